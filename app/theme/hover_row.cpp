#include "theme/hover_row.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

HoverRow::HoverRow(QWidget *content, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , _content(content)
    , _onTap(std::move(onTap))
    , _animation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    _animation->setDuration(hoverAnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _background = value.value<QColor>();
        update();
    });
    followTheme(this, &HoverRow::restyle);
}

void HoverRow::setOnTap(std::function<void()> onTap)
{
    _onTap = std::move(onTap);
}

QColor HoverRow::targetBackground() const
{
    if (!_hovered)
        return QColor(Qt::transparent);
    return AppTheme::current().palette().surfaceHover;
}

void HoverRow::paintEvent(QPaintEvent *)
{
    if (_background.alpha() == 0)
        return;
    QPainter(this).fillRect(rect(), _background);
}

void HoverRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void HoverRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    _pressed = false;
    QWidget::leaveEvent(event);
}

void HoverRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    event->accept();
}

void HoverRow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (!tapped) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (_onTap)
        _onTap();
}

void HoverRow::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HoverRow::setHovered(bool hovered)
{
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    _animation->stop();
    // Start from the colour on screen so a quick in-and-out never jumps.
    QColor from = _background;
    QColor to = targetBackground();
    if (from.alpha() == 0)
        from = QColor(to.red(), to.green(), to.blue(), 0);
    if (to.alpha() == 0)
        to = QColor(from.red(), from.green(), from.blue(), 0);
    _animation->setStartValue(from);
    _animation->setEndValue(to);
    _animation->start();
}

void HoverRow::restyle()
{
    _animation->stop();
    _background = targetBackground();
    update();
}
