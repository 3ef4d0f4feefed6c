/*
 * RealWindowService turns each window request into a call on the method channel through _invoke.
 * Every call writes one log line under the "window" tag: "ok" with the printed arguments when the
 * call succeeds, or "FAILED" with the error text before the error is rethrown to the caller.
 * Requests without arguments print as "{}".
 */
#include "core/channel/window_service.h"

#include "core/channel/method_channel.h"
#include "core/diagnostics/app_log.h"

RealWindowService::RealWindowService(MethodChannel &channel, AppLog &log) : _channel(channel), _log(log) {}

QCoro::Task<> RealWindowService::openKeyboard()
{
    return _invoke(QStringLiteral("openKeyboard"));
}

QCoro::Task<> RealWindowService::setAlwaysOnTop(bool on)
{
    return _invoke(QStringLiteral("setAlwaysOnTop"), QVariantMap{{QStringLiteral("on"), on}});
}

QCoro::Task<> RealWindowService::activateApp()
{
    return _invoke(QStringLiteral("activateApp"));
}

QCoro::Task<> RealWindowService::_invoke(QString method, QVariant arguments)
{
    const QString tag = QStringLiteral("window");
    // The arguments are printed before they are moved into invokeMethod, so the success line can
    // still show them.
    const QString printed = arguments.isNull() ? QStringLiteral("{}") : formatMethodValue(arguments);
    try {
        co_await _channel.invokeMethod(method, std::move(arguments));
    } catch (const std::exception &error) {
        _log.add(tag, method + QStringLiteral(" FAILED: ") + QString::fromUtf8(error.what()));
        throw;
    }
    _log.add(tag, method + QStringLiteral(" ok ") + printed);
}
