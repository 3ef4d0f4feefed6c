#include "features/monitor/monitor_columns.h"

#include <algorithm>

QString columnKeyName(ColumnKey key)
{
    switch (key) {
    case ColumnKey::time: return QStringLiteral("time");
    case ColumnKey::seq: return QStringLiteral("seq");
    case ColumnKey::kind: return QStringLiteral("kind");
    case ColumnKey::source: return QStringLiteral("source");
    case ColumnKey::dest: return QStringLiteral("dest");
    case ColumnKey::hex: return QStringLiteral("hex");
    case ColumnKey::delta: return QStringLiteral("delta");
    }
    return {};
}

ColumnWidths::ColumnWidths()
{
    set(ColumnKey::time, 92);
    set(ColumnKey::seq, 44);
    set(ColumnKey::kind, 128);
    set(ColumnKey::source, 130);
    set(ColumnKey::dest, 130);
    set(ColumnKey::hex, 150);
    set(ColumnKey::delta, 88);
}

bool ColumnWidths::isInitial(ColumnKey key) const
{
    static const ColumnWidths initial;
    return get(key) == initial.get(key);
}

void ColumnWidths::drag(ColumnKey key, double delta)
{
    set(key, std::clamp(get(key).value_or(dragFallback) + delta, minWidth, maxWidth));
}

ColumnSet::ColumnSet(std::initializer_list<ColumnKey> keys)
{
    for (ColumnKey key : keys)
        insert(key);
}

double textScale(double fontSize)
{
    // A value that is not a number counts as the normal size.
    if (!(fontSize == fontSize))
        return 1.0;
    return std::clamp(fontSize, 0.8, 2.0);
}

double channelWidth(double fontSize)
{
    return textScale(fontSize) * 22 + 16;
}

ColumnSet visibleColumnsFor(double width, const MonitorPrefs &prefs, const ColumnWidths &widths)
{
    double used = channelWidth(prefs.fontSize) + rowMarginLeft + rowMarginRight + cellGap +
                  widths.layoutWidth(ColumnKey::kind) + cellGap + detailsReserve;
    ColumnSet visible;
    for (ColumnKey key :
         {ColumnKey::source, ColumnKey::hex, ColumnKey::time, ColumnKey::dest, ColumnKey::seq, ColumnKey::delta}) {
        if ((key == ColumnKey::time && !prefs.showTime) || (key == ColumnKey::seq && !prefs.showSeq) ||
            (key == ColumnKey::hex && !prefs.showHex) || (key == ColumnKey::delta && !prefs.showDelta))
            continue;
        const double w = widths.layoutWidth(key);
        if (used + w + cellGap <= width) {
            visible.insert(key);
            used += w + cellGap;
        }
    }
    return visible;
}
