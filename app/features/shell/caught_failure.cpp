#include "features/shell/caught_failure.h"

#include "core/channel/method_channel.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/stack_trace.h"
#include "core/midi/engine_errors.h"

void logCaughtFailure(AppLog &log, const QString &tag, const QString &action)
{
    const QString failed = action + QStringLiteral(" FAILED: ");
    const auto unexpected = [&](const QString &text) {
        log.error(tag, failed + text + QLatin1Char('\n') + stackTrace());
    };
    try {
        throw;
    } catch (const EnginePanicError &error) {
        // The engine broke while serving the call: no refusal but a fault.
        unexpected(error.text());
    } catch (const EngineError &error) {
        log.add(tag, failed + error.text());
    } catch (const PlatformException &error) {
        log.add(tag, failed + QString::fromUtf8(error.what()));
    } catch (const MissingPluginException &error) {
        log.add(tag, failed + QString::fromUtf8(error.what()));
    } catch (const std::exception &error) {
        unexpected(QString::fromUtf8(error.what()));
    } catch (...) {
        unexpected(QStringLiteral("unknown error"));
    }
}
