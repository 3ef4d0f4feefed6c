#include "theme/style_parts.h"

#include "theme/app_theme.h"
#include "theme/style_properties.h"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace StyleParts {
namespace {
// Logical sizes of fields: label padding, the drop-down of a combo box and the
// step buttons of a spin box.
constexpr double padV = 5;
constexpr double padH = 8;
constexpr double radius = 6;
constexpr double dropDownWidth = 26;
constexpr double stepButtonWidth = 18;

bool showsError(const QWidget *widget)
{
    return widget && widget->property(StyleProperty::error).toBool();
}

bool isBareCombo(const QWidget *widget)
{
    return widget && widget->property(StyleProperty::bareCombo).toBool();
}

// A bare combo box's text keeps this much room on each side.
constexpr double barePadH = 2;
} // namespace

int fieldBorder()
{
    return 1;
}

QMargins fieldPadding()
{
    const AppTheme &theme = AppTheme::current();
    return {theme.px(padH), theme.px(padV), theme.px(padH), theme.px(padV)};
}

void drawFieldFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool focused = (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled);
    // The focused border is wider, visibly so at every scale; it grows inwards
    // so the text does not move.
    const qreal width = focused ? std::max(fieldBorder() + 1, theme.px(1.4)) : fieldBorder();
    const QColor border = focused ? p.accent : showsError(widget) ? p.error : p.border;
    paintBox(painter, option->rect, theme.px(radius), p.surface, border, width);
}

QRect lineEditContents(const QStyleOption *option)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (frame && frame->lineWidth <= 0)
        return option->rect;
    const int b = fieldBorder();
    return option->rect.marginsRemoved(fieldPadding() + QMargins(b, b, b, b));
}

QSize lineEditSize(const QStyleOption *option, const QSize &contents)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (frame && frame->lineWidth <= 0)
        return contents;
    const QMargins m = fieldPadding();
    const int b = fieldBorder();
    return contents + QSize(m.left() + m.right() + 2 * b, m.top() + m.bottom() + 2 * b);
}

void drawSpinBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget)
{
    const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
    if (!spin)
        return;
    if (spin->frame)
        drawFieldFrame(option, painter, widget);
    if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
        return;
    const bool enabled = option->state & QStyle::State_Enabled;
    // A step that cannot be taken shows no arrow at all.
    if (enabled && (spin->stepEnabled & QAbstractSpinBox::StepUpEnabled)) {
        QStyleOption arrow(*option);
        arrow.rect = spinBoxRect(option, QStyle::SC_SpinBoxUp);
        drawChevron(&arrow, painter, Qt::UpArrow);
    }
    if (enabled && (spin->stepEnabled & QAbstractSpinBox::StepDownEnabled)) {
        QStyleOption arrow(*option);
        arrow.rect = spinBoxRect(option, QStyle::SC_SpinBoxDown);
        drawChevron(&arrow, painter, Qt::DownArrow);
    }
}

QRect spinBoxRect(const QStyleOptionComplex *option, QStyle::SubControl control)
{
    const AppTheme &theme = AppTheme::current();
    const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
    const bool buttons = !spin || spin->buttonSymbols != QAbstractSpinBox::NoButtons;
    const int b = fieldBorder();
    const int buttonWidth = buttons ? theme.px(stepButtonWidth) : 0;
    const QRect inner = option->rect.adjusted(b, b, -b, -b);
    const int half = inner.height() / 2;
    switch (control) {
    case QStyle::SC_SpinBoxFrame:
        return option->rect;
    case QStyle::SC_SpinBoxEditField:
        return inner.adjusted(fieldPadding().left(), 0, -(buttons ? buttonWidth : fieldPadding().right()), 0);
    case QStyle::SC_SpinBoxUp:
        return buttons ? QRect(inner.right() - buttonWidth + 1, inner.top(), buttonWidth, half) : QRect();
    case QStyle::SC_SpinBoxDown:
        return buttons ? QRect(inner.right() - buttonWidth + 1, inner.top() + half, buttonWidth, inner.height() - half)
                       : QRect();
    default:
        return {};
    }
}

QSize spinBoxSize(const QSize &contents)
{
    const AppTheme &theme = AppTheme::current();
    const QMargins m = fieldPadding();
    const int b = fieldBorder();
    return contents + QSize(m.left() + m.right() + theme.px(stepButtonWidth) + 2 * b, m.top() + m.bottom() + 2 * b);
}

void drawComboBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget)
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo || isBareCombo(widget))
        return;
    if (combo->frame)
        drawFieldFrame(option, painter, widget);
    QStyleOption arrow(*option);
    arrow.rect = comboBoxRect(option, QStyle::SC_ComboBoxArrow, widget);
    const int size = AppTheme::current().px(12);
    arrow.rect = QRect(arrow.rect.center() - QPoint(size / 2, size / 2), QSize(size, size));
    drawChevron(&arrow, painter, Qt::DownArrow);
}

QRect comboBoxRect(const QStyleOptionComplex *option, QStyle::SubControl control, const QWidget *widget)
{
    const AppTheme &theme = AppTheme::current();
    if (isBareCombo(widget)) {
        switch (control) {
        case QStyle::SC_ComboBoxEditField:
            return option->rect.adjusted(theme.px(barePadH), 0, -theme.px(barePadH), 0);
        case QStyle::SC_ComboBoxArrow:
            return {};
        case QStyle::SC_ComboBoxFrame:
        case QStyle::SC_ComboBoxListBoxPopup:
            return option->rect;
        default:
            return {};
        }
    }
    const int b = fieldBorder();
    const int dropWidth = theme.px(dropDownWidth);
    const QRect inner = option->rect.adjusted(b, b, -b, -b);
    switch (control) {
    case QStyle::SC_ComboBoxFrame:
        return option->rect;
    case QStyle::SC_ComboBoxEditField:
        return inner.adjusted(fieldPadding().left(), 0, -dropWidth, 0);
    case QStyle::SC_ComboBoxArrow:
        return QRect(inner.right() - dropWidth + 1, inner.top(), dropWidth, inner.height());
    case QStyle::SC_ComboBoxListBoxPopup:
        return option->rect;
    default:
        return {};
    }
}

QSize comboBoxSize(const QSize &contents, const QWidget *widget)
{
    const AppTheme &theme = AppTheme::current();
    if (isBareCombo(widget))
        return contents + QSize(2 * theme.px(barePadH), 0);
    const QMargins m = fieldPadding();
    const int b = fieldBorder();
    return contents + QSize(m.left() + m.right() + theme.px(dropDownWidth) + 2 * b, m.top() + m.bottom() + 2 * b);
}
} // namespace StyleParts
