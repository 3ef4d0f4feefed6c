#include "theme/style_parts.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>

namespace StyleParts {
namespace {
// Logical sizes.
constexpr double menuRadius = 8;
constexpr double menuItemRadius = 6;
constexpr double menuItemPadV = 6;
constexpr double menuItemPadH = 12;
constexpr double menuSeparatorMargin = 4;
constexpr double menuGap = 8;
constexpr double menuShortcutGap = 24;
constexpr double menuBarPadV = 4;
constexpr double menuBarPadH = 8;
constexpr double tipRadius = 6;
constexpr double tabPadV = 6;
constexpr double tabPadH = 2;
constexpr double tabIndicator = 2;
constexpr double tabGap = 18;
constexpr double headerPadV = 3;
constexpr double headerPadH = 8;
constexpr double cardRadius = 10;
} // namespace

QRegion roundedMask(const QRect &rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void drawMenuPanel(const QStyleOption *option, QPainter *painter)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    paintBox(painter, option->rect, theme.px(menuRadius), p.surfaceRaised, p.border, 1);
}

void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    Q_UNUSED(widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const QRect rect = option->rect;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = rect.center().y();
        painter->fillRect(QRect(rect.left(), y, rect.width(), 1), p.border);
        return;
    }
    if (item->menuItemType == QStyleOptionMenuItem::EmptyArea)
        return;
    const bool enabled = item->state & QStyle::State_Enabled;
    if (enabled && (item->state & QStyle::State_Selected))
        paintBox(painter, rect, theme.px(menuItemRadius), p.surfaceHover);

    const QColor text = enabled ? p.text : p.textMuted;
    QRect content = rect.adjusted(theme.px(menuItemPadH), 0, -theme.px(menuItemPadH), 0);
    if (item->menuHasCheckableItems) {
        const int size = theme.px(16);
        if (item->checked) {
            QStyleOptionButton check;
            check.state = (item->state & QStyle::State_Enabled) | QStyle::State_On;
            check.rect = QRect(content.left(), rect.center().y() - size / 2, size, size);
            if (item->checkType == QStyleOptionMenuItem::Exclusive)
                drawRadioIndicator(&check, painter);
            else
                drawCheckIndicator(&check, painter);
        }
        content.setLeft(content.left() + size + theme.px(menuGap));
    }
    if (item->maxIconWidth > 0) {
        const int size = theme.px(18);
        if (!item->icon.isNull()) {
            const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
            const QRect iconRect(content.left(), rect.center().y() - size / 2, size, size);
            item->icon.paint(painter, iconRect, Qt::AlignCenter, mode);
        }
        content.setLeft(content.left() + size + theme.px(menuGap));
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        const int size = theme.px(12);
        QStyleOption arrow(*option);
        arrow.rect = QRect(content.right() - size + 1, rect.center().y() - size / 2, size, size);
        drawChevron(&arrow, painter, option->direction == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
        content.setRight(content.right() - size - theme.px(menuGap));
    }

    QString label = item->text;
    QString shortcut;
    if (const qsizetype tab = label.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = label.mid(tab + 1);
        label = label.left(tab);
    }
    painter->save();
    painter->setFont(item->font);
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (!shortcut.isEmpty()) {
        painter->setPen(enabled ? p.textSecondary : p.textMuted);
        painter->drawText(content, flags | Qt::AlignRight, shortcut);
    }
    painter->setPen(text);
    const QFontMetrics metrics(item->font);
    painter->drawText(content, flags | Qt::AlignLeft, metrics.elidedText(label, Qt::ElideRight, content.width(), Qt::TextShowMnemonic));
    painter->restore();
}

QSize menuItemSize(const QStyleOption *option, const QSize &contents)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const AppTheme &theme = AppTheme::current();
    if (!item)
        return contents;
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {contents.width(), 1 + 2 * theme.px(menuSeparatorMargin)};
    int width = contents.width() + 2 * theme.px(menuItemPadH);
    if (item->menuHasCheckableItems)
        width += theme.px(16) + theme.px(menuGap);
    if (item->maxIconWidth > 0)
        width += theme.px(18) + theme.px(menuGap);
    if (item->reservedShortcutWidth > 0)
        width += item->reservedShortcutWidth + theme.px(menuShortcutGap);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += theme.px(12) + theme.px(menuGap);
    const int height = std::max(contents.height(), QFontMetrics(item->font).height()) + 2 * theme.px(menuItemPadV);
    return {width, height};
}

void drawMenuBarItem(const QStyleOption *option, QPainter *painter)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    painter->fillRect(option->rect, p.background);
    const bool enabled = option->state & QStyle::State_Enabled;
    if (enabled && (option->state & (QStyle::State_Selected | QStyle::State_Sunken)))
        paintBox(painter, option->rect, theme.px(6), p.surfaceHover);
    painter->save();
    painter->setPen(enabled ? p.text : p.textMuted);
    painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
    painter->restore();
}

QSize menuBarItemSize(const QSize &contents)
{
    const AppTheme &theme = AppTheme::current();
    return contents + QSize(2 * theme.px(menuBarPadH), 2 * theme.px(menuBarPadV));
}

void drawToolTipPanel(const QStyleOption *option, QPainter *painter)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    painter->fillRect(option->rect, p.surfaceRaised);
    paintBox(painter, option->rect, theme.px(tipRadius), p.surfaceRaised, p.borderStrong, 1);
}

void drawTabShape(const QStyleOption *option, QPainter *painter)
{
    // The indicator runs under the label and its padding, not the gap after it.
    if (!(option->state & QStyle::State_Selected))
        return;
    const AppTheme &theme = AppTheme::current();
    const int height = theme.px(tabIndicator);
    const QRect rect = option->rect;
    painter->fillRect(QRect(rect.left(), rect.bottom() - height + 1, rect.width() - theme.px(tabGap), height),
                      theme.palette().accent);
}

void drawTabLabel(const QStyleOption *option, QPainter *painter)
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool lit = option->state & (QStyle::State_Selected | QStyle::State_MouseOver);
    const QRect rect = option->rect.adjusted(theme.px(tabPadH), theme.px(tabPadV), -(theme.px(tabPadH) + theme.px(tabGap)),
                                             -(theme.px(tabPadV) + theme.px(tabIndicator)));
    painter->save();
    painter->setPen(!enabled ? p.textMuted : lit ? p.text : p.textSecondary);
    const QString text = option->fontMetrics.elidedText(tab->text, Qt::ElideRight, rect.width(), Qt::TextShowMnemonic);
    painter->drawText(rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
    painter->restore();
}

QSize tabSize(const QSize &contents)
{
    return contents + QSize(AppTheme::current().px(tabGap), 0);
}

int tabHorizontalSpace()
{
    return 2 * AppTheme::current().px(tabPadH);
}

int tabVerticalSpace()
{
    const AppTheme &theme = AppTheme::current();
    return 2 * theme.px(tabPadV) + theme.px(tabIndicator);
}

void drawHeaderSection(const QStyleOption *option, QPainter *painter)
{
    const Palette &p = AppTheme::current().palette();
    painter->fillRect(option->rect, p.surface);
    const QRect rect = option->rect;
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), p.border);
}

void drawHeaderLabel(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (!header)
        return;
    const AppTheme &theme = AppTheme::current();
    QStyleOptionHeader label(*header);
    label.rect = option->rect.adjusted(theme.px(headerPadH), 0, -theme.px(headerPadH), -1);
    label.palette.setColor(QPalette::ButtonText, theme.palette().textMuted);
    base->drawControl(QStyle::CE_HeaderLabel, &label, painter, widget);
}

QSize headerSectionSize(const QStyleOption *option)
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (!header)
        return {};
    const AppTheme &theme = AppTheme::current();
    const QSize text = option->fontMetrics.size(Qt::TextShowMnemonic, header->text);
    return {text.width() + 2 * theme.px(headerPadH), text.height() + 2 * theme.px(headerPadV) + 1};
}

void drawCard(const QStyleOption *option, QPainter *painter)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    paintBox(painter, option->rect, theme.px(cardRadius), p.surfaceRaised, p.border, 1);
}
} // namespace StyleParts
