#include "engine_binding.h"

#include "core/midi/engine_errors.h"
#include "engine_symbols.h"
#include "tonoscope_engine.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {
// Process-wide: the engine has one reply hook and one log hook for all UI
// engines, so the owner of every reply port and the bindings that hear the
// engine's lines live in one registry guarded by one mutex.
struct ReplyRegistry {
    std::mutex mutex;
    std::unordered_map<std::int64_t, EngineBinding *> owners;
    std::vector<EngineBinding *> bound;
    std::atomic<std::int64_t> nextPort{1};
    // Calls still waiting when their UI engine shut down. They never complete;
    // keeping their frames reachable lets leak checkers tell them from real leaks.
    std::vector<std::coroutine_handle<>> abandoned;

    std::once_flag lookUpOnce;
    EngineSymbols symbols;
    QStringList missing;
};

ReplyRegistry &registry()
{
    // Never destroyed: the engine may still post replies while the process
    // exits, and abandoned calls stay reachable to the very end.
    static ReplyRegistry *instance = new ReplyRegistry;
    return *instance;
}

QString hex(std::int32_t value)
{
    return QStringLiteral("0x%1").arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0'));
}

EngineLogLevel logLevel(std::int32_t level)
{
    switch (level) {
    case TONOSCOPE_ENGINE_LOG_ERROR:
        return EngineLogLevel::error;
    case TONOSCOPE_ENGINE_LOG_WARNING:
        return EngineLogLevel::warning;
    default:
        return EngineLogLevel::info;
    }
}
} // namespace

// Suspends the calling coroutine until the reply for its port has arrived.
class EngineBinding::ReplyAwaiter
{
public:
    ReplyAwaiter(EngineBinding &binding, std::int32_t function, std::vector<std::uint8_t> arguments)
        : _binding(binding), _function(function), _arguments(std::move(arguments))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        ReplyRegistry &reg = registry();
        const std::int64_t port = reg.nextPort.fetch_add(1);
        // Registered before dispatching, so even an instant reply finds its owner.
        _binding._pending.insert(port, Pending{waiter, &_reply});
        {
            std::lock_guard lock(reg.mutex);
            reg.owners.emplace(port, &_binding);
        }
        _binding._dispatch(_function, port, _arguments);
    }

    QByteArray await_resume() { return std::move(_reply); }

private:
    EngineBinding &_binding;
    std::int32_t _function;
    std::vector<std::uint8_t> _arguments;
    QByteArray _reply;
};

std::int32_t EngineBinding::builtInterfaceHash()
{
    return static_cast<std::int32_t>(TONOSCOPE_ENGINE_INTERFACE_HASH);
}

EngineBinding::EngineBinding(QObject *parent) : QObject(parent) {}

EngineBinding::~EngineBinding()
{
    ReplyRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    std::erase(reg.bound, this);
    for (auto it = _pending.cbegin(); it != _pending.cend(); ++it) {
        reg.owners.erase(it.key());
        reg.abandoned.push_back(it.value().waiter);
    }
}

void EngineBinding::bind(std::int32_t expectedHash)
{
    if (_bound)
        throw StateError(QStringLiteral("the MIDI engine is already bound in this UI engine"));
    ReplyRegistry &reg = registry();
    std::call_once(reg.lookUpOnce, [&reg] {
        reg.symbols = EngineSymbols::lookUp(reg.missing);
        if (reg.missing.isEmpty()) {
            reg.symbols.setReplyHook(&EngineBinding::_postReply);
            reg.symbols.setLogHook(&EngineBinding::_postLogLine);
        }
    });
    if (!reg.missing.isEmpty())
        throw StateError(QStringLiteral("the MIDI engine library is not loaded (missing ") +
                         reg.missing.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const std::int32_t engineHash = reg.symbols.interfaceHash();
    if (engineHash != expectedHash)
        throw StateError(QStringLiteral("engine interface hash mismatch: the UI library expects %1, the engine "
                                        "reports %2; the two sides are out of sync and must be built together")
                             .arg(hex(expectedHash), hex(engineHash)));
    _bound = true;
    std::lock_guard lock(reg.mutex);
    reg.bound.push_back(this);
}

QCoro::Task<QByteArray> EngineBinding::request(tonoscope::wire::FunctionId function, std::vector<std::uint8_t> arguments)
{
    if (!_bound)
        throw StateError(QStringLiteral("binding not initialised"));
    co_return co_await ReplyAwaiter(*this, static_cast<std::int32_t>(function), std::move(arguments));
}

void EngineBinding::_dispatch(std::int32_t function, std::int64_t port, const std::vector<std::uint8_t> &arguments)
{
    const EngineSymbols &symbols = registry().symbols;
    const auto length = static_cast<std::int32_t>(arguments.size());
    std::uint8_t *buffer = symbols.bufferAlloc(length);
    if (buffer == nullptr) {
        // The engine could not even take the arguments; answer as it would.
        const char error[] = "\x01";
        QByteArray reply(error, 1);
        const QByteArray text = QByteArrayLiteral("the engine could not allocate the argument buffer");
        const qint32 size = static_cast<qint32>(text.size());
        reply.append(reinterpret_cast<const char *>(&size), 4).append(text);
        _postReply(port, reinterpret_cast<const std::uint8_t *>(reply.constData()), static_cast<std::int32_t>(reply.size()));
        return;
    }
    if (length > 0)
        std::memcpy(buffer, arguments.data(), arguments.size());
    symbols.dispatch(function, port, buffer, length, length);
}

void EngineBinding::_postReply(std::int64_t port, const std::uint8_t *reply, std::int32_t length)
{
    QByteArray bytes(reinterpret_cast<const char *>(reply), length > 0 ? length : 0);
    ReplyRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto owner = reg.owners.find(port);
    if (owner == reg.owners.end())
        return; // the UI engine that asked has shut down
    EngineBinding *binding = owner->second;
    reg.owners.erase(owner);
    // Posted under the lock: the binding's destructor takes the same lock, so it
    // cannot go away in between, and Qt discards events of a binding deleted later.
    QMetaObject::invokeMethod(
        binding, [binding, port, bytes = std::move(bytes)]() mutable { binding->_complete(port, std::move(bytes)); },
        Qt::QueuedConnection);
}

void EngineBinding::_postLogLine(std::int32_t level, const char *line)
{
    const QString text = QString::fromUtf8(line);
    const EngineLogLevel weight = logLevel(level);
    ReplyRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    // Posted under the lock, as replies are: no binding goes away in between.
    for (EngineBinding *binding : reg.bound)
        QMetaObject::invokeMethod(
            binding, [binding, weight, text] { emit binding->engineLine(weight, text); }, Qt::QueuedConnection);
}

void EngineBinding::_complete(std::int64_t port, QByteArray reply)
{
    const auto pending = _pending.constFind(port);
    if (pending == _pending.cend())
        return;
    const Pending call = pending.value();
    _pending.erase(pending);
    *call.reply = std::move(reply);
    call.waiter.resume();
}
