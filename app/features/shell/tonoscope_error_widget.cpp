#include "tonoscope_error_widget.h"

#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QLabel>
#include <QVBoxLayout>

TonoscopeErrorWidget::TonoscopeErrorWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("error-screen"));
    const AppTheme &theme = AppTheme::current();
    const AppLocalizations &texts = l10n(parent ? parent : this);
    QColor iconColor = theme.palette().text;
    iconColor.setAlphaF(0.6f);
    QColor bodyColor = theme.palette().text;
    bodyColor.setAlphaF(0.7f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme.px(24), theme.px(24), theme.px(24), theme.px(24));
    layout->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::error, theme.px(36), iconColor, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(theme.px(10));
    auto *title = new QLabel(texts.errorTitle(), this);
    title->setObjectName(QStringLiteral("error-title"));
    title->setFont(theme.font(15, 600));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(theme.px(4));
    auto *body = new QLabel(texts.errorBody(), this);
    body->setObjectName(QStringLiteral("error-body"));
    body->setFont(theme.font(12.5));
    body->setStyleSheet(QStringLiteral("color: %1;").arg(bodyColor.name(QColor::HexArgb)));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
}
