#pragma once
// The SysEx group's file line: "Send file…" opens a .syx file and sends its
// messages whole, one after another, with the chosen gap after each (remembered in
// the preferences), showing "12 / 40 messages" and a Cancel button while it runs.
// A file that does not parse sends nothing and says why under the line.
//
// Threading: UI thread. One file at a time; the send checks after every message
// that the row still exists.
#include "core/midi/midi_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppLog;
class FileDialogService;
class MIDIClient;
class PreferencesController;
class QPushButton;
class QSpinBox;
class ThemedLabel;
struct SysexFile;

class SysexFileRow : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        MIDIClient &client;
        AppLog &log;
        FileDialogService *fileDialogs;       // none: the button is disabled
        PreferencesController *preferences;   // none: the gap starts at its default and is not kept
        std::function<std::optional<PortInfo>()> target;
    };

    explicit SysexFileRow(Services services, QWidget *parent = nullptr);

    // Opens a file through the dialog service and sends it.
    QCoro::Task<> sendFile();
    // Sends bytes read from a file named `name` (what sendFile does after the dialog).
    QCoro::Task<> sendBytes(QString name, QByteArray bytes);
    void cancel() { _cancelled = true; }
    bool isSending() const { return _sending; }

    QPushButton *sendButton() const { return _send; }
    QSpinBox *gapBox() const { return _gap; }
    ThemedLabel *progressLabel() const { return _progress; }
    QPushButton *cancelButton() const { return _cancel; }
    ThemedLabel *errorLabel() const { return _error; }

private:
    QString _problemText(const SysexFile &file) const;
    void _showError(const QString &text);
    void _refresh();
    void _restyle();

    Services _services;
    QPushButton *_send;
    QSpinBox *_gap;
    ThemedLabel *_progress;
    QPushButton *_cancel;
    ThemedLabel *_error;
    bool _sending = false;
    bool _cancelled = false;
};
