/*
 * Places a label column and an optional control by hand, without a layout. layoutFor computes the
 * row height and both rectangles for a given width, and heightForWidth, resizeEvent and the
 * LayoutRequest handler all rely on it. Rows narrower than stackWidth logical pixels put the
 * control under the label; wider rows put it beside the label, either sharing the free width or
 * with a set label width. The label and description get their parent when the column layout adds
 * them.
 */
#include "theme/form_row.h"

#include "theme/app_theme.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
constexpr double paddingH = 14;
constexpr double paddingV = 8;
constexpr double besideGap = 12;
constexpr double stackedGap = 6;
constexpr double descriptionGap = 2;
} // namespace

FormRow::FormRow(const QString &label, QWidget *control, const QString &description,
                 std::optional<double> labelWidth, QWidget *parent)
    : QWidget(parent)
    , _label(new ThemedLabel(label, TextLook{.size = 13}))
    , _labelColumn(new QWidget(this))
    , _control(control)
    , _labelWidth(labelWidth)
{
    auto *column = new QVBoxLayout(_labelColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _label->setWordWrap(true);
    column->addWidget(_label);
    if (!description.isEmpty()) {
        _description = new ThemedLabel(description, TextLook{.size = 11, .tone = TextTone::muted});
        _description->setWordWrap(true);
        column->addWidget(_description);
    }
    // The row takes ownership of the control and positions it itself with setGeometry.
    if (_control)
        _control->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    followTheme(this, &FormRow::restyle);
    restyle();
}

bool FormRow::isStacked() const
{
    // The width is compared in logical units, so the switch point does not move with display
    // scaling. For example, at scale 2 a row 800 device pixels wide is 400 logical pixels wide and
    // stacks.
    return AppTheme::current().logical(width()) < stackWidth;
}

QSize FormRow::controlSize(int availableWidth, bool stretched) const
{
    if (!_control)
        return {};
    // The control's preferred size is its hint, raised to its minimum hints and then capped at its
    // maximum size.
    const QSize hint = _control->sizeHint()
                           .expandedTo(_control->minimumSizeHint())
                           .expandedTo(_control->minimumSize())
                           .boundedTo(_control->maximumSize());
    // A stretched control takes the whole width; others keep their natural width but shrink to
    // fit. When the control supports height-for-width, its height is asked for at that width, so a
    // control whose text wraps gets taller.
    const int w = stretched ? availableWidth : std::min(hint.width(), availableWidth);
    const int h = _control->hasHeightForWidth() ? _control->heightForWidth(w) : hint.height();
    return {w, h};
}

FormRow::Geometry FormRow::layoutFor(int width) const
{
    const AppTheme &theme = AppTheme::current();
    const int padH = theme.px(paddingH);
    const int padV = theme.px(paddingV);
    // inner is clamped at zero, so a very narrow row never produces negative widths.
    const int inner = std::max(0, width - 2 * padH);
    const bool stacked = theme.logical(width) < stackWidth;
    const bool fixedLabel = _labelWidth.has_value();
    const auto columnHeight = [this](int w) {
        return _labelColumn->hasHeightForWidth() ? _labelColumn->heightForWidth(w)
                                                 : _labelColumn->sizeHint().height();
    };

    Geometry g;
    // In stacked mode the label spans the full inner width. The control is stretched only when a
    // label width is set, and the label and control together are centred vertically.
    if (stacked) {
        const int labelH = columnHeight(inner);
        const QSize control = controlSize(inner, fixedLabel);
        const int gap = _control ? theme.px(stackedGap) : 0;
        const int content = labelH + gap + control.height();
        // For example, at scale 1 a label 18 px high, a 6 px gap and a control 24 px high give
        // content 48. Adding 16 px of padding gives a height of 64, which is above the 44 minimum,
        // and the content starts at top 8.
        g.height = std::max(theme.px(minHeight), content + 2 * padV);
        const int top = (g.height - content) / 2;
        g.labelColumn = QRect(padH, top, inner, labelH);
        g.control = QRect(padH, top + labelH + gap, control.width(), control.height());
        return g;
    }

    const int gap = _control ? theme.px(besideGap) : 0;
    int labelW = 0;
    QSize control;
    if (fixedLabel) {
        // The label width is capped at inner, and the control stretches over whatever is left
        // after the gap.
        labelW = std::min(inner, theme.px(*_labelWidth));
        control = controlSize(std::max(0, inner - labelW - gap), true);
    } else {
        control = controlSize(inner, false);
        // For example, inner 500 with a control 120 wide and a 12 px gap leaves a label column 368
        // wide.
        labelW = std::max(0, inner - control.width() - gap);
    }
    const int labelH = columnHeight(labelW);
    // The height is the taller of label and control plus padding, and each of them is centred
    // vertically within it.
    g.height = std::max(theme.px(minHeight), std::max(labelH, control.height()) + 2 * padV);
    g.labelColumn = QRect(padH, (g.height - labelH) / 2, labelW, labelH);
    g.control = QRect(padH + labelW + gap, (g.height - control.height()) / 2, control.width(), control.height());
    return g;
}

bool FormRow::hasHeightForWidth() const
{
    return true;
}

int FormRow::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QSize FormRow::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    // The preferred width is stackWidth, the narrowest width at which the control still sits
    // beside the label.
    const int width = theme.px(stackWidth);
    return {width, heightForWidth(width)};
}

QSize FormRow::minimumSizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    return {theme.px(120), theme.px(minHeight)};
}

void FormRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Geometry g = layoutFor(width());
    _labelColumn->setGeometry(g.labelColumn);
    if (_control)
        _control->setGeometry(g.control);
}

bool FormRow::event(QEvent *event)
{
    // A control that changes its size hint (new text, new font) needs new room.
    if (event->type() == QEvent::LayoutRequest) {
        // updateGeometry tells the parent layout that the height may have changed. The children
        // are then placed again at the current width, because no resize event comes if the row
        // keeps the same size.
        updateGeometry();
        const Geometry g = layoutFor(width());
        _labelColumn->setGeometry(g.labelColumn);
        if (_control)
            _control->setGeometry(g.control);
    }
    return QWidget::event(event);
}

void FormRow::restyle()
{
    // The description's top margin is the gap between it and the label above.
    if (_description)
        _description->setContentsMargins(0, AppTheme::current().px(descriptionGap), 0, 0);
    updateGeometry();
}
