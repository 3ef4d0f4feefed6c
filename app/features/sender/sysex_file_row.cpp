/*
 * Builds the sender's file line: a send button, a gap spin box, a progress label with a Cancel
 * button, and an error label below them. A click runs sendFile without awaiting it; sendFile asks
 * the dialog service for a .syx file and passes its name and bytes to sendBytes. sendBytes parses
 * the bytes, rejects a file with a problem, and otherwise paces the messages to the target port
 * while its hooks report progress and poll the cancel flag. _sending blocks a second send and
 * drives _refresh, which decides which controls are enabled or shown.
 */
#include "features/sender/sysex_file_row.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/engine_errors.h"
#include "core/midi/paced_sysex_sender.h"
#include "core/midi/sysex_file.h"
#include "core/prefs/preferences_controller.h"
#include "l10n/app_localizations.h"
#include "platform/file_dialog_service.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString rowTag = QStringLiteral("sender");
} // namespace

SysexFileRow::SysexFileRow(Services services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)), _send(new QPushButton), _gap(new QSpinBox),
      _progress(new ThemedLabel(QString(), TextStyle::bodySmall)), _cancel(new QPushButton),
      _error(new ThemedLabel(QString(), TextStyle::bodySmall))
{
    // The catalogue is looked up through the parent when one is given, otherwise through the row
    // itself.
    const AppLocalizations &texts = l10n(parent ? static_cast<const QObject *>(parent) : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    column->addLayout(line);

    _send->setObjectName(QStringLiteral("sender-send-file"));
    _send->setText(texts.senderSendFile());
    _send->setToolTip(texts.senderSendFileTooltip());
    _send->setEnabled(_services.fileDialogs != nullptr);
    // The task is not awaited; a failure it does not catch goes to the log through the handler.
    connect(_send, &QPushButton::clicked, this, [this] { runDetached(sendFile(), uncaughtErrorLogger(_services.log)); });
    line->addWidget(_send);

    auto *gapLabel = new ThemedLabel(texts.senderFileGap(), TextStyle::bodySmall);
    gapLabel->setObjectName(QStringLiteral("sender-file-gap-label"));
    gapLabel->setToolTip(texts.senderFileGapTooltip());
    line->addWidget(gapLabel);
    _gap->setObjectName(QStringLiteral("sender-file-gap"));
    _gap->setToolTip(texts.senderFileGapTooltip());
    _gap->setAccessibleName(texts.senderFileGap());
    _gap->setRange(0, maxSysexGapMs);
    _gap->setValue(_services.preferences ? _services.preferences->prefs().sysexGapMs : defaultSysexGapMs);
    connect(_gap, &QSpinBox::valueChanged, this, [this](int value) {
        // A value equal to the stored one writes nothing, so only real changes reach the
        // preferences.
        if (_services.preferences && _services.preferences->prefs().sysexGapMs != value)
            runDetached(_services.preferences->update(
                            [value](const AppPreferences &p) { return p.copyWith({.sysexGapMs = value}); }),
                        uncaughtErrorLogger(_services.log));
    });
    line->addWidget(_gap);

    _progress->setObjectName(QStringLiteral("sender-file-progress"));
    // Stretch factor 1 gives the progress label the spare width and pushes Cancel to the right.
    line->addWidget(_progress, 1);
    _cancel->setObjectName(QStringLiteral("sender-file-cancel"));
    _cancel->setText(texts.senderFileCancel());
    connect(_cancel, &QPushButton::clicked, this, &SysexFileRow::cancel);
    line->addWidget(_cancel);
    line->addStretch(0);

    _error->setObjectName(QStringLiteral("sender-file-error"));
    _error->setWordWrap(true);
    column->addWidget(_error);

    followTheme(this, &SysexFileRow::_restyle);
    _restyle();
    // Sets the starting state: Cancel hidden, and the empty progress and error labels hidden.
    _refresh();
}

QCoro::Task<> SysexFileRow::sendFile()
{
    // A click while a file is sending, or with no dialog service, does nothing.
    if (_sending || !_services.fileDialogs)
        co_return;
    // The row may be deleted while the dialog is open; each step after an await checks alive
    // first.
    const QPointer<SysexFileRow> alive(this);
    std::optional<OpenedBytes> opened;
    try {
        const QStringList extensions{QStringLiteral("syx")};
        opened = co_await _services.fileDialogs->openBytes(extensions);
    } catch (const FileFailure &failure) {
        if (alive)
            _showError(l10n(this).senderFileUnreadable(failure.shortText()));
        co_return;
    }
    // A dialog closed without choosing a file yields no bytes and ends quietly.
    if (!alive || !opened)
        co_return;
    co_await sendBytes(opened->name, opened->bytes);
}

QString SysexFileRow::_problemText(const SysexFile &file) const
{
    const AppLocalizations &texts = l10n(this);
    switch (file.error) {
    case SysexFile::Error::none:
        return {};
    case SysexFile::Error::empty:
        return texts.senderFileEmpty();
    case SysexFile::Error::outsideMessage:
        // The file's offsets go into the text, so the message says where in the file the problem
        // lies.
        return texts.senderFileOutside(file.offset);
    case SysexFile::Error::interrupted:
        return texts.senderFileInterrupted(file.messageStart, file.offset);
    case SysexFile::Error::truncated:
        return texts.senderFileTruncated(file.offset);
    }
    // Reached only when error holds a value outside the listed cases.
    return {};
}

QCoro::Task<> SysexFileRow::sendBytes(QString name, QByteArray bytes)
{
    if (_sending)
        co_return;
    const std::optional<PortInfo> target = _services.target();
    const SysexFile parsed = parseSysexFile(bytes);
    if (!parsed.ok()) {
        // The log keeps the parser's own text; the user sees the localized one.
        _services.log.add(rowTag, name + QStringLiteral(" not sent: ") + parsed.problem());
        _showError(name + QStringLiteral(": ") + _problemText(parsed));
        co_return;
    }
    // With no target port, a valid file sends nothing and shows nothing.
    if (!target)
        co_return;
    const QPointer<SysexFileRow> alive(this);
    // Set before the first await, so a call that overlaps this one returns at the check above; the
    // cancel flag is reset so an earlier Cancel cannot stop this send.
    _sending = true;
    _cancelled = false;
    _showError(QString());
    const int total = int(parsed.messages.size());
    // A file of 40 messages shows 0 of 40 at first, then the progress hook updates the count.
    _progress->setText(l10n(this).senderFileProgress(0, total));
    _refresh();
    _services.log.add(rowTag, QStringLiteral("sending %1 (%2 messages) to %3").arg(name).arg(total).arg(target->name));
    PacedSysexSend hooks;
    // The row may go away with its panel; sending stops then.
    hooks.cancelled = [alive] { return !alive || alive->_cancelled; };
    hooks.progress = [alive](int sent, int all) {
        if (alive)
            alive->_progress->setText(l10n(alive.data()).senderFileProgress(sent, all));
    };
    MIDIClient &client = _services.client;
    try {
        // The gap is read once; the box stays disabled until the send ends. The result can be
        // lower than total, e.g. 12 of 40 after Cancel.
        const int sent = co_await sendSysexPaced(client, target->id, parsed.messages,
                                                 std::chrono::milliseconds(_gap->value()), std::move(hooks));
        if (alive)
            _services.log.add(rowTag, QStringLiteral("%1: %2 of %3 messages sent").arg(name).arg(sent).arg(total));
    } catch (const std::exception &error) {
        // A send failure is shown under the line; this function does not log it.
        if (alive)
            _showError(::errorText(error));
    }
    // Once the row is gone nothing is touched. Otherwise the controls come back, and the last
    // progress text stays in view.
    if (!alive)
        co_return;
    _sending = false;
    _refresh();
}

void SysexFileRow::_showError(const QString &text)
{
    _error->setText(text);
    // Empty text hides the label, so passing an empty string clears the error.
    _error->setVisible(!text.isEmpty());
}

void SysexFileRow::_refresh()
{
    _send->setEnabled(_services.fileDialogs != nullptr && !_sending);
    _gap->setEnabled(!_sending);
    _cancel->setVisible(_sending);
    _progress->setVisible(!_progress->text().isEmpty());
    _error->setVisible(!_error->text().isEmpty());
}

void SysexFileRow::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setSpacing(theme.px(4));
    // Item 0 is the horizontal line, the first layout the constructor adds to the column.
    layout()->itemAt(0)->layout()->setSpacing(theme.px(8));
    _error->setColorOverride(theme.palette().error);
}
