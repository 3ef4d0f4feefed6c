/*
 * Reports a failed send to the log and in a snack bar over the host widget. The host is held
 * through a QPointer, so once it is gone a report is only logged.
 */
#include "features/shell/send_failure_notice.h"

#include "features/shell/engine_refusal_text.h"
#include "l10n/app_localizations.h"
#include "theme/snack_bar.h"

SendFailureNotice::SendFailureNotice(QWidget &host, AppLog &log, QString tag)
    : _host(&host), _log(log), _tag(std::move(tag))
{
}

void SendFailureNotice::report(const PortNamer &nameOf, const std::exception_ptr &failure)
{
    const QString engineText = failureText(failure);
    if (_logged.isNews(engineText))
        logCaughtFailure(_log, _tag, QStringLiteral("send"), failure);
    if (!_host)
        return;
    const AppLocalizations &texts = l10n(_host);
    const QString message = texts.senderSendFailed(engineRefusalText(engineText, nameOf, texts));
    const SnackBar *shown = SnackBar::current(_host);
    // The same message already showing is not shown again, so a run of identical failures does not
    // restart it.
    if (!shown || shown->message() != message)
        SnackBar::showMessage(_host, message);
}
