/*
 * Classifies a caught exception by rethrowing it and matching its type, giving a text and whether
 * it was expected. failureText returns only the text; logCaughtFailure writes an expected failure
 * as a plain entry and any other as an error with the stack trace. RepeatedFailure keeps the last
 * text so a repeat is not news until succeeded clears it.
 */
#include "features/shell/caught_failure.h"

#include "core/channel/method_channel.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/stack_trace.h"
#include "core/midi/engine_errors.h"

namespace {
struct Examined {
    QString text;
    bool expected = false;
};

Examined examine(const std::exception_ptr &failure)
{
    try {
        // The panic type is tried before EngineError, and std::exception only after the engine and
        // channel types.
        std::rethrow_exception(failure);
    } catch (const EnginePanicError &error) {
        // The engine broke while serving the call: no refusal but a fault.
        return {error.text(), false};
    } catch (const EngineError &error) {
        return {error.text(), true};
    } catch (const PlatformException &error) {
        return {QString::fromUtf8(error.what()), true};
    } catch (const MissingPluginException &error) {
        return {QString::fromUtf8(error.what()), true};
    } catch (const std::exception &error) {
        return {QString::fromUtf8(error.what()), false};
    } catch (...) {
        return {QStringLiteral("unknown error"), false};
    }
}
} // namespace

QString failureText(const std::exception_ptr &failure)
{
    return examine(failure).text;
}

void logCaughtFailure(AppLog &log, const QString &tag, const QString &action, const std::exception_ptr &failure)
{
    const Examined examined = examine(failure);
    const QString line = action + QStringLiteral(" FAILED: ") + examined.text;
    if (examined.expected)
        log.add(tag, line);
    else
        log.error(tag, line + QLatin1Char('\n') + stackTrace());
}

bool RepeatedFailure::isNews(const QString &text)
{
    // The same text twice gives true, then false.
    if (_last == text)
        return false;
    _last = text;
    return true;
}
