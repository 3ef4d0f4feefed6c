/*
 * Turns an engine failure text into a message in the user's language. The text is read as a wire
 * refusal; a known kind is written with its fields, port ids going through the namer. Text that is
 * not a refusal, or a kind not handled, comes back unchanged. The exception overload gets its text
 * from failureText first, and isNoServerRefusal uses the same reading to test for one kind.
 */
#include "features/shell/engine_refusal_text.h"

#include "features/shell/caught_failure.h"
#include "l10n/app_localizations.h"

#include <tonoscope/wire/refusals.h>

namespace wire = tonoscope::wire;

QString engineRefusalText(const QString &engineText, const PortNamer &nameOf, const AppLocalizations &texts)
{
    const std::optional<wire::Refusal> refusal = wire::readRefusal(engineText.toStdString());
    if (!refusal)
        return engineText;
    const auto port = [&](const char *name) {
        const QString id = QString::fromStdString(refusal->value(name));
        // Without a namer the raw port id is shown.
        return nameOf ? nameOf(id) : id;
    };
    // A field that does not read as a number gives 0.
    const auto number = [&](const char *name) { return QString::fromStdString(refusal->value(name)).toLongLong(); };
    switch (refusal->kind) {
    case wire::RefusalKind::routeExists:
        return texts.refusalRouteExists(port("from"), port("to"));
    case wire::RefusalKind::routeLoop:
        return texts.refusalRouteLoop(port("from"), port("to"));
    case wire::RefusalKind::unknownInput:
    // Unknown inputs and unknown outputs share one text.
    case wire::RefusalKind::unknownOutput:
        return texts.refusalPortUnknown(port("port"));
    case wire::RefusalKind::portGone:
        return texts.refusalPortGone(port("port"));
    case wire::RefusalKind::noServer:
        return texts.refusalNoServer();
    case wire::RefusalKind::tooLong:
        return texts.refusalTooLong(number("size"), number("limit"));
    }
    // Reached only for a kind value outside the cases above.
    return engineText;
}

QString engineRefusalText(const std::exception_ptr &failure, const PortNamer &nameOf, const AppLocalizations &texts)
{
    return engineRefusalText(failureText(failure), nameOf, texts);
}

bool isNoServerRefusal(const QString &engineText)
{
    const std::optional<wire::Refusal> refusal = wire::readRefusal(engineText.toStdString());
    return refusal && refusal->kind == wire::RefusalKind::noServer;
}
