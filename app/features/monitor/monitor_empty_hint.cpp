#include "features/monitor/monitor_empty_hint.h"

#include "theme/app_theme.h"
#include "theme/icon_view.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QVBoxLayout>

MonitorEmptyHint::MonitorEmptyHint(QWidget *parent)
    : QWidget(parent), _label(new ThemedLabel(QString(), TextLook{.size = 13, .tone = TextTone::muted}, this))
{
    setObjectName(QStringLiteral("monitor-empty"));
    auto *icon = new IconView(Icon::eventList, 32, TextTone::muted, this);
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    // Full width, so a long text wraps at the panel's width, not at its own hint.
    layout->addWidget(_label);
    layout->addStretch(1);
    auto restyle = [layout] { layout->setSpacing(AppTheme::current().px(12)); };
    followTheme(this, restyle);
    restyle();
}

void MonitorEmptyHint::setText(const QString &text)
{
    _label->setText(text);
}

QString MonitorEmptyHint::text() const
{
    return _label->text();
}
