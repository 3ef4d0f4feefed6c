#include "theme/panel_header.h"

#include "theme/app_theme.h"
#include "theme/header_action.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>

namespace {
constexpr double barHeight = 32;
constexpr double titleGap = 12;
constexpr double extraGap = 4;
constexpr double actionGap = 6;
constexpr double compactActionGap = 4;
} // namespace

PanelHeader::PanelHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , _title(new ThemedLabel(title, TextLook{.size = 15, .weight = fontWeightSemibold, .letterSpacing = -0.1}, this))
    , _summarySlot(new QWidget(this))
    , _layout(new QHBoxLayout(this))
{
    _title->setToolTip(subtitle);
    _title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _summarySlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *slotLayout = new QHBoxLayout(_summarySlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    followTheme(this, &PanelHeader::restyle);
    restyle();
}

void PanelHeader::setTitle(const QString &title)
{
    _title->setText(title);
}

QString PanelHeader::title() const
{
    return _title->text();
}

QString PanelHeader::subtitle() const
{
    return _title->toolTip();
}

void PanelHeader::setSubtitle(const QString &subtitle)
{
    _title->setToolTip(subtitle);
}

void PanelHeader::setSummary(QWidget *summary)
{
    delete _summary;
    _summary = summary;
    if (summary)
        _summarySlot->layout()->addWidget(summary);
    applyWidth();
}

void PanelHeader::setSummaryText(const QString &text)
{
    auto *label = new ThemedLabel(text, TextLook{.size = 12, .tone = TextTone::secondary});
    label->setElided(true);
    setSummary(label);
}

void PanelHeader::addExtra(QWidget *extra)
{
    extra->setParent(this);
    _extras << extra;
    restyle();
}

void PanelHeader::addAction(HeaderAction *action)
{
    action->setParent(this);
    _actions << action;
    restyle();
}

void PanelHeader::setCompactWidth(double logicalWidth)
{
    _compactWidth = logicalWidth;
    applyWidth();
}

bool PanelHeader::isSummaryShown() const
{
    return _summary && !_summary->isHidden();
}

void PanelHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void PanelHeader::applyWidth()
{
    const double width = AppTheme::current().logical(this->width());
    if (_summary)
        _summary->setHidden(width < summaryMinWidth);
    const bool compact = width < _compactWidth;
    if (compact != _compact) {
        _compact = compact;
        restyle();
    }
}

void PanelHeader::restyle()
{
    const AppTheme &theme = AppTheme::current();
    setFixedHeight(theme.px(barHeight));
    while (QLayoutItem *item = _layout->takeAt(0))
        delete item;
    _layout->addWidget(_title);
    _layout->addSpacing(theme.px(titleGap));
    _layout->addWidget(_summarySlot, 1);
    for (QWidget *extra : std::as_const(_extras)) {
        _layout->addSpacing(theme.px(extraGap));
        _layout->addWidget(extra);
        extra->show();
    }
    for (HeaderAction *action : std::as_const(_actions)) {
        _layout->addSpacing(theme.px(_compact ? compactActionGap : actionGap));
        _layout->addWidget(action);
        action->setCompact(_compact);
        action->show();
    }
    // Lay out now rather than on the next event-loop turn, so that a width
    // change never leaves the actions in the size of their previous form.
    _layout->activate();
    applyWidth();
}
