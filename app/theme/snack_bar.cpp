#include "theme/snack_bar.h"

#include "theme/app_theme.h"
#include "theme/style_properties.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr double margin = 16;
constexpr double maxWidth = 560;
constexpr double minWidth = 240;
constexpr double radius = 8;
const char *const objectKey = "snack-bar";
} // namespace

SnackBar::SnackBar(QWidget *window, const QString &message, int durationMs, const Action &action)
    : QWidget(window)
    , _message(new ThemedLabel(message, TextLook{.size = 13}, this))
    , _timer(new QTimer(this))
{
    setObjectName(QString::fromLatin1(objectKey));
    setAttribute(Qt::WA_DeleteOnClose);
    _message->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(_message, 1);
    if (action.onPressed) {
        _action = new QPushButton(action.label, this);
        _action->setProperty(StyleProperty::buttonStyle, QStringLiteral("text"));
        _action->setCursor(Qt::PointingHandCursor);
        connect(_action, &QPushButton::clicked, this, [this, onPressed = action.onPressed] {
            dismiss();
            onPressed();
        });
        layout->addWidget(_action);
    }
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    if (durationMs > 0)
        _timer->start(durationMs);
    window->installEventFilter(this);
    followTheme(this, &SnackBar::restyle);
    restyle();
}

SnackBar *SnackBar::showMessage(QWidget *host, const QString &message, int durationMs, const Action &action)
{
    QWidget *window = host->window();
    if (SnackBar *old = current(window))
        old->dismiss();
    auto *bar = new SnackBar(window, message, durationMs, action);
    bar->show();
    bar->raise();
    return bar;
}

SnackBar *SnackBar::current(QWidget *host)
{
    const auto bars = host->window()->findChildren<SnackBar *>(QString::fromLatin1(objectKey), Qt::FindDirectChildrenOnly);
    for (SnackBar *bar : bars) {
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

QString SnackBar::message() const
{
    return _message->text();
}

void SnackBar::dismiss()
{
    hide();
    deleteLater();
}

void SnackBar::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.palette().borderStrong, 1));
    painter.setBrush(theme.palette().surfaceRaised);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.dp(radius), theme.dp(radius));
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::place()
{
    const AppTheme &theme = AppTheme::current();
    const QWidget *window = parentWidget();
    const int side = theme.px(margin);
    const int available = std::max(0, window->width() - 2 * side);
    const int width = std::min(available, std::max(theme.px(minWidth), std::min(theme.px(maxWidth), sizeHint().width())));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - side - height, width, height);
}

void SnackBar::restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setContentsMargins(theme.px(14), theme.px(8), theme.px(8), theme.px(8));
    layout()->setSpacing(theme.px(12));
    place();
    update();
}
