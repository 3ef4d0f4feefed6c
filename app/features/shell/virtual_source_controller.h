#pragma once
// Switches the app's own virtual MIDI source "Tonoscope" on and off and keeps
// the choice in the preferences. The Devices and Sender panels show a switch
// bound to one shared controller; `changed` tells them to rebuild.
//
// Threading: UI thread only. While a switch-over runs (`busy`), further
// requests are dropped, so the two switches cannot race each other.
#include "core/midi/midi_records.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppLog;
class MIDIClient;
class PreferencesController;

class VirtualSourceController : public QObject
{
    Q_OBJECT
public:
    static inline const QString sourceName = QStringLiteral("Tonoscope");

    VirtualSourceController(MIDIClient &client, PreferencesController &preferences, AppLog &log,
                            QObject *parent = nullptr);

    std::optional<PortId> port() const { return _port; }
    bool isActive() const { return _port.has_value(); }
    bool busy() const { return _busy; }
    std::optional<QString> lastError() const { return _lastError; }

    // persist = false leaves the preferences untouched (used when restoring).
    QCoro::Task<> setActive(bool on, bool persist = true);
    // Publishes the source again when the stored choice says so; writes nothing.
    QCoro::Task<> restore();

signals:
    void changed();

private:
    MIDIClient &_client;
    PreferencesController &_preferences;
    AppLog &_log;
    std::optional<PortId> _port;
    bool _busy = false;
    std::optional<QString> _lastError;
};
