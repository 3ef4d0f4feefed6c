#pragma once
// The two row builders the preference tabs share: a 0.8 … 2.0 slider with its
// percentage, and a labelled on/off switch.
#include <QString>
#include <QWidget>

#include <functional>

class FormRow;
class QSlider;
class ThemedLabel;

// A slider from 0.8 to 2.0 in 24 steps of 0.05 and, in a 48-point box to its
// right, the value as a percentage. Each step the user moves it to reports the
// new value, during a drag as well; setting a value from outside reports nothing.
class SliderRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minimum = 0.8;
    static constexpr double maximum = 2.0;
    static constexpr int steps = 24;

    SliderRow(std::function<void(double)> onChanged, const QString &key, const QString &tooltip,
              const QString &valueKey, double value, QWidget *parent = nullptr);

    // Shows `value` limited to the slider's range; a value outside it sits at
    // the nearest end and is reported only once the user moves the slider.
    void setValue(double value);
    double value() const { return _value; }
    QSlider *slider() const { return _slider; }
    ThemedLabel *valueText() const { return _valueText; }

    // 100 × value to the nearest whole number, halves away from zero, and "%".
    static QString percentText(double value);

private:
    void _onStep(int step);
    void _showDragLabel();
    void _restyle();

    std::function<void(double)> _onChanged;
    QSlider *_slider;
    ThemedLabel *_valueText;
    double _value = 1.0;
};

namespace PreferenceRows {
SliderRow *sliderRow(std::function<void(double)> onChanged, const QString &key, const QString &tooltip,
                     const QString &valueKey, double value);
// A form row with unbounded label width whose control is a switch (objectName
// `key`); the whole row carries the tooltip. Only the user's toggles are reported.
FormRow *switchRow(const QString &key, const QString &label, const QString &tooltip, bool value,
                   std::function<void(bool)> onChanged);
} // namespace PreferenceRows
