#include "features/sender/slider_send_trigger.h"

#include <QKeyEvent>
#include <QSlider>
#include <QTimer>

SliderSendTrigger::SliderSendTrigger(QSlider *slider) : QObject(slider), _slider(slider), _settle(new QTimer(this))
{
    _settle->setSingleShot(true);
    _settle->setInterval(settleMs);
    connect(_settle, &QTimer::timeout, this, &SliderSendTrigger::_fire);
    connect(slider, &QAbstractSlider::actionTriggered, this, &SliderSendTrigger::_onAction);
    // A drag (or a press that jumps the handle) ends in one release: that sends, and
    // whatever step was still settling goes with it.
    connect(slider, &QAbstractSlider::sliderReleased, this, [this] {
        _settle->stop();
        _stepped = false;
        emit sendRequested();
    });
    slider->installEventFilter(this);
}

bool SliderSendTrigger::isPending() const
{
    return _stepped;
}

void SliderSendTrigger::cancel()
{
    _settle->stop();
    _stepped = false;
}

void SliderSendTrigger::_onAction(int action)
{
    // Moves while the handle is held belong to the drag.
    if (action == QAbstractSlider::SliderNoAction || _slider->isSliderDown())
        return;
    _stepped = true;
    if (!_keyHeld)
        _settle->start();
}

bool SliderSendTrigger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _slider && event->type() == QEvent::FocusOut && _keyHeld) {
        // The key's release goes to another widget now.
        _keyHeld = false;
        if (_stepped)
            _settle->start();
    }
    if (watched == _slider && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat()) {
            // While a key is down its steps keep coming; the value settles when it is let go.
            _keyHeld = event->type() == QEvent::KeyPress;
            if (_keyHeld)
                _settle->stop();
            else if (_stepped)
                _settle->start();
        }
    }
    return QObject::eventFilter(watched, event);
}

void SliderSendTrigger::_fire()
{
    _stepped = false;
    emit sendRequested();
}
