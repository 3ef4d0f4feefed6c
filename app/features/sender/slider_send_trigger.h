#pragma once
// Decides when a slider's value is meant to be sent. A drag sends once, when the
// handle is let go; a click on the track, a wheel step or a key sends the value
// once it has settled (no further step for a short pause, and no key still held),
// so an arrow key held down sends the last value rather than every step.
//
// Threading: UI thread.
#include <QObject>

class QSlider;
class QTimer;

class SliderSendTrigger : public QObject
{
    Q_OBJECT
public:
    static constexpr int settleMs = 250;

    // Owned by the slider.
    explicit SliderSendTrigger(QSlider *slider);

    // A step is waiting to settle.
    bool isPending() const;
    // A pending step sends no more (its value went out another way).
    void cancel();

signals:
    void sendRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onAction(int action);
    void _fire();

    QSlider *_slider;
    QTimer *_settle;
    bool _keyHeld = false;
    bool _stepped = false; // a step since the last send
};
