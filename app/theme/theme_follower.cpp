#include "theme/theme_follower.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QMap>
#include <QTimer>

namespace {
class ThemeFollower;

// Followers whose widget was hidden at the last change: looks first, then
// components, each in the order they were made (parents before their
// children, as when they were first styled).
QMap<quint64, ThemeFollower *> &pending()
{
    static QMap<quint64, ThemeFollower *> followers;
    return followers;
}

QTimer &catchUpTimer();

class ThemeFollower final : public QObject {
public:
    ThemeFollower(QWidget *widget, std::function<void()> restyle, ThemePhase phase)
        : QObject(widget)
        , _widget(widget)
        , _restyle(std::move(restyle))
        , _serial(nextSerial++ | (phase == ThemePhase::components ? componentsBit : 0))
    {
        connect(AppTheme::notifier(), phase == ThemePhase::looks ? &ThemeNotifier::looksChanged : &ThemeNotifier::changed,
                this, &ThemeFollower::themeChanged);
        widget->installEventFilter(this);
    }
    ~ThemeFollower() override { pending().remove(_serial); }

    void catchUp()
    {
        pending().remove(_serial);
        _restyle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == _widget && pending().contains(_serial))
            catchUp();
        return false;
    }

private:
    void themeChanged()
    {
        if (_widget->isVisible()) {
            catchUp();
            return;
        }
        pending().insert(_serial, this);
        catchUpTimer().start();
    }

    static constexpr quint64 componentsBit = quint64(1) << 62;
    static inline quint64 nextSerial = 0;
    QWidget *_widget;
    std::function<void()> _restyle;
    quint64 _serial;
};

QTimer &catchUpTimer()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(AppTheme::notifier());
        t->setSingleShot(true);
        t->setInterval(catchUpDelay);
        QObject::connect(t, &QTimer::timeout, t, [] {
            // A restyle may make or drop followers; take them one at a time.
            while (!pending().isEmpty())
                pending().first()->catchUp();
        });
        return t;
    }();
    return *timer;
}
} // namespace

void followTheme(QWidget *widget, std::function<void()> restyle, ThemePhase phase)
{
    new ThemeFollower(widget, std::move(restyle), phase);
}
