/*
 * Builds the controls the preference tabs share. SliderRow maps a floating value to integer slider
 * steps and back through stepOf and valueOf, keeps the current value in _value and mirrors it as a
 * percentage label. User moves go through _onStep to the callback, while setValue updates without
 * reporting. _restyle rescales widths and spacing on theme changes. The PreferenceRows builders
 * wrap construction: sliderRow forwards its arguments, and switchRow wires a ToggleSwitch's clicks
 * to the callback inside a FormRow.
 */
#include "features/preferences/preference_rows.h"

#include "theme/app_theme.h"
#include "theme/form_row.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// (2.0 − 0.8) / 24 gives 0.05 per step.
constexpr double stepSize = (SliderRow::maximum - SliderRow::minimum) / SliderRow::steps;
constexpr double valueBoxWidth = 48;

// Clamps first, so an out-of-range value lands on step 0 or 24. For example, 1.1 becomes (1.1 −
// 0.8) / 0.05 ≈ 6, so step 6, and 0.5 is clamped to 0.8, so step 0.
int stepOf(double value)
{
    const double limited = std::clamp(value, SliderRow::minimum, SliderRow::maximum);
    return static_cast<int>(std::lround((limited - SliderRow::minimum) / stepSize));
}

// The inverse of stepOf: step 6 gives 0.8 + 6 × 0.05 = 1.1 after rounding to two decimals.
double valueOf(int step)
{
    // Rounded to the step's decimal so that 1.1 is stored as 1.1, not 1.1000000000000001.
    return std::round((SliderRow::minimum + step * stepSize) * 100.0) / 100.0;
}
} // namespace

SliderRow::SliderRow(std::function<void(double)> onChanged, const QString &key, const QString &tooltip,
                     const QString &valueKey, double value, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _slider(new QSlider(Qt::Horizontal, this)),
      _valueText(new ThemedLabel(QString(), TextLook{.size = 13, .weight = fontWeightSemibold}, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _slider->setObjectName(key);
    _slider->setToolTip(tooltip);
    // The slider works in integer step indices 0…24, not in values; stepOf and valueOf convert
    // between them.
    _slider->setRange(0, steps);
    _slider->setSingleStep(1);
    _slider->setPageStep(4);
    _slider->setTracking(true);
    _valueText->setObjectName(valueKey);
    _valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_slider, 1);
    layout->addWidget(_valueText);
    // This runs before the valueChanged connection, so the initial value is not reported to
    // onChanged.
    setValue(value);
    connect(_slider, &QSlider::valueChanged, this, &SliderRow::_onStep);
    connect(_slider, &QSlider::sliderPressed, this, &SliderRow::_showDragLabel);
    // Hides the tooltip that _showDragLabel shows while the handle is held.
    connect(_slider, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
    followTheme(this, &SliderRow::_restyle);
    _restyle();
}

QString SliderRow::percentText(double value)
{
    // For example, 1.1 × 100 = 110.00000000000001, which lround makes 110, giving "110%".
    return QString::number(std::lround(value * 100.0)) + QLatin1Char('%');
}

void SliderRow::setValue(double value)
{
    _value = std::clamp(value, minimum, maximum);
    // While the user drags, the slider shows where the mouse is, not where the
    // store has got to.
    if (!_slider->isSliderDown()) {
        // The blocker suppresses valueChanged, so an outside set does not come back through
        // _onStep as a user change. It is released at the end of the scope.
        const QSignalBlocker blocker(_slider);
        _slider->setValue(stepOf(_value));
    }
    // The label follows the stored value even during a drag, so it can differ from the handle
    // until the drag ends.
    _valueText->setText(percentText(_value));
}

void SliderRow::_onStep(int step)
{
    // After a user move, _value is always a two-decimal multiple of 0.05 within the range.
    _value = valueOf(step);
    _valueText->setText(percentText(_value));
    // Re-shows the tooltip so it follows the handle. Keyboard steps, which do not hold the handle
    // down, show no tooltip.
    if (_slider->isSliderDown())
        _showDragLabel();
    if (_onChanged)
        _onChanged(_value);
}

void SliderRow::_showDragLabel()
{
    // The value above the handle while it is held.
    QStyleOptionSlider option;
    option.initFrom(_slider);
    option.orientation = Qt::Horizontal;
    option.minimum = _slider->minimum();
    option.maximum = _slider->maximum();
    option.sliderPosition = _slider->sliderPosition();
    option.sliderValue = _slider->value();
    // The handle rectangle comes from the style, so the text is centred over the drawn handle, 36
    // scaled pixels above its top.
    const QRect handle = _slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, _slider);
    const QString text = percentText(valueOf(_slider->sliderPosition()));
    QToolTip::showText(_slider->mapToGlobal(QPoint(handle.center().x(), handle.top() - AppTheme::current().px(36))),
                       text, _slider);
}

void SliderRow::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    // A fixed width keeps the slider from shifting when the label changes between, for example,
    // "80%" and "200%".
    _valueText->setFixedWidth(theme.px(valueBoxWidth));
    _slider->setMinimumWidth(theme.px(120));
    layout()->setSpacing(theme.px(8));
}

namespace PreferenceRows {

SliderRow *sliderRow(std::function<void(double)> onChanged, const QString &key, const QString &tooltip,
                     const QString &valueKey, double value)
{
    return new SliderRow(std::move(onChanged), key, tooltip, valueKey, value);
}

FormRow *switchRow(const QString &key, const QString &label, const QString &tooltip, bool value,
                   std::function<void(bool)> onChanged)
{
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(key);
    toggle->setChecked(value);
    // QAbstractButton::clicked is not emitted by setChecked, so the initial value set above is not
    // reported. Using the toggle as context ends the connection when the toggle is destroyed.
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [onChanged = std::move(onChanged)](bool on) {
        if (onChanged)
            onChanged(on);
    });
    auto *row = new FormRow(label, toggle);
    row->setToolTip(tooltip);
    return row;
}

} // namespace PreferenceRows
