#pragma once
// The event table's column model: which optional columns fit a width, the
// widths the user drags, and the sizes that follow the text scale. Pure
// functions, shared by the header row, the table and its tests.
#include "core/prefs/preferences.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <optional>

// The columns whose width the user can change, under their keys in the width map.
enum class ColumnKey { time, seq, kind, source, dest, hex, delta };

inline constexpr std::array<ColumnKey, 7> allColumnKeys = {ColumnKey::time, ColumnKey::seq,  ColumnKey::kind,
                                                           ColumnKey::source, ColumnKey::dest, ColumnKey::hex,
                                                           ColumnKey::delta};

// "time", "seq", "kind", "source", "dest", "hex", "delta".
QString columnKeyName(ColumnKey key);

class ColumnWidths
{
public:
    static constexpr double minWidth = 50;
    static constexpr double maxWidth = 400;
    // What a column without an entry counts as: in the layout, and when dragged.
    static constexpr double layoutFallback = 100;
    static constexpr double dragFallback = 80;

    // time 92, seq 44, kind 128, source 130, dest 130, hex 150, delta 88.
    ColumnWidths();

    std::optional<double> get(ColumnKey key) const { return _widths[std::size_t(key)]; }
    double layoutWidth(ColumnKey key) const { return get(key).value_or(layoutFallback); }
    void set(ColumnKey key, std::optional<double> width) { _widths[std::size_t(key)] = width; }
    // The column still has the width it started with.
    bool isInitial(ColumnKey key) const;
    // A drag of `delta` logical pixels: added to the width, kept within 50..400.
    void drag(ColumnKey key, double delta);

private:
    std::array<std::optional<double>, allColumnKeys.size()> _widths;
};

// A set of the optional columns (time, delta, seq, source, dest, hex).
class ColumnSet
{
public:
    ColumnSet() = default;
    ColumnSet(std::initializer_list<ColumnKey> keys);
    bool contains(ColumnKey key) const { return _bits & (1u << unsigned(key)); }
    void insert(ColumnKey key) { _bits |= 1u << unsigned(key); }
    bool operator==(const ColumnSet &) const = default;

private:
    unsigned _bits = 0;
};

// fontSize kept within 0.8..2.0.
double textScale(double fontSize);
// The channel column: scale × 22 + 16.
double channelWidth(double fontSize);

// Layout constants of a row, in logical pixels.
inline constexpr double rowMarginLeft = 12;
inline constexpr double rowMarginRight = 8;
inline constexpr double cellGap = 6;
inline constexpr double detailsReserve = 160;

// The optional columns that fit a row `width` logical pixels wide, tried in
// the priority order source, hex, time, dest, seq, delta; a column that does not fit
// is skipped and a narrower one after it may still fit.
ColumnSet visibleColumnsFor(double width, const MonitorPrefs &prefs, const ColumnWidths &widths);
