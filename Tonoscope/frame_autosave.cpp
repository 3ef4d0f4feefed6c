/*
 * Keeps a window's geometry in QSettings under a key built from its name. The object is a child of
 * the window and filters the window's events. It saves at once on close or hide, and 300 ms after
 * the last move or resize. restore applies the stored bytes.
 */
#include "frame_autosave.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace {
QString keyFor(const QString &name)
{
    return QStringLiteral("NSWindow Frame ") + name;
}
} // namespace

FrameAutosave::FrameAutosave(QWidget &window, QString name) : QObject(&window), _window(window), _name(std::move(name))
{
    _debounce.setSingleShot(true);
    // Each move or resize restarts this single-shot timer, so a whole drag leads to one save, 300
    // ms after the drag stops.
    _debounce.setInterval(300);
    connect(&_debounce, &QTimer::timeout, this, &FrameAutosave::save);
    _window.installEventFilter(this);
}

bool FrameAutosave::hasSavedFrame(const QString &name)
{
    return QSettings().contains(keyFor(name));
}

bool FrameAutosave::restore()
{
    const QByteArray geometry = QSettings().value(keyFor(_name)).toByteArray();
    return !geometry.isEmpty() && _window.restoreGeometry(geometry);
}

void FrameAutosave::save()
{
    if (_window.isVisible())
        QSettings().setValue(keyFor(_name), _window.saveGeometry());
}

bool FrameAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            _debounce.start();
            break;
        case QEvent::Close:
        case QEvent::Hide:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
