#pragma once
// The last values of four common controllers (Modulation, Volume, Pan,
// Expression) as small horizontal meters. A controller not seen yet shows an
// empty bar and "—" in the muted colour. The whole row is painted in one
// pass and only when a value changed.
#include <QRectF>
#include <QWidget>

#include <array>
#include <map>
#include <optional>

class CcMeters : public QWidget
{
    Q_OBJECT
public:
    struct Meter {
        int controller;
        const char *label;
    };
    static constexpr std::array<Meter, 4> meters{{{1, "Mod"}, {7, "Vol"}, {10, "Pan"}, {11, "Expr"}}};
    static constexpr double rowHeight = 28;
    static constexpr double sideSpace = 4;
    static constexpr double labelWidth = 30;
    static constexpr double gap = 4;
    static constexpr double barHeight = 8;
    static constexpr double valueWidth = 24;

    explicit CcMeters(QWidget *parent = nullptr);

    // Controller number → last value; only the four meters' numbers are read.
    void setValues(const std::map<int, int> &values);
    std::optional<int> value(int meter) const { return _values[std::size_t(meter)]; }
    QString valueText(int meter) const;

    // Share of the bar filled by a value: value / 127, within 0..1.
    static double fillFraction(int value);

    // Where one meter's parts are painted, in this widget's pixels.
    struct Geometry {
        QRectF cell, label, track, fill, value;
    };
    Geometry meterGeometry(int meter) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::array<std::optional<int>, meters.size()> _values;
};
