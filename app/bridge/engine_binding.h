#pragma once
// The UI engine's binding to the MIDI engine library: the engine's C entry points
// found among the process's symbols (the host links the engine), one reply port
// per call, and the hand-over of replies and diagnostics lines from the engine's
// threads to the Qt thread.
//
// Threading: bind() and request() run on the Qt thread that owns the binding.
// The engine posts replies from its control thread; they are queued to this
// object's thread and complete the waiting call there. Replies that arrive after
// the binding is gone are dropped. Diagnostics lines go the same way to every
// bound binding; lines from before the first bind or after the last binding is
// gone are left to standard error.
#include <tonoscope/wire/function_ids.h>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <coroutine>
#include <cstdint>
#include <vector>

// How much a diagnostics line of the engine weighs: news, an expected failure (a
// port gone, a send refused), or a failure the engine did not expect.
enum class EngineLogLevel { info, warning, error };

class EngineBinding : public QObject
{
    Q_OBJECT
public:
    // The interface hash this UI library was built with.
    static std::int32_t builtInterfaceHash();

    explicit EngineBinding(QObject *parent = nullptr);
    ~EngineBinding() override;

    // Looks the engine up and checks its interface hash against `expectedHash`.
    // Throws StateError when already bound, when the engine's entry points are
    // missing, or when the two sides were built with different hashes.
    void bind(std::int32_t expectedHash = builtInterfaceHash());
    bool isBound() const { return _bound; }

    // One engine call: the whole reply (action byte and payload). Throws
    // StateError "binding not initialised" before bind().
    QCoro::Task<QByteArray> request(tonoscope::wire::FunctionId function, std::vector<std::uint8_t> arguments);

signals:
    // A diagnostics line of the engine, once bound; on this binding's thread.
    void engineLine(EngineLogLevel level, const QString &line);

private:
    class ReplyAwaiter;
    friend class ReplyAwaiter;

    // The engine's reply hook; runs on the engine's control thread.
    static void _postReply(std::int64_t port, const std::uint8_t *reply, std::int32_t length);
    // The engine's log hook; runs on one of the engine's threads.
    static void _postLogLine(std::int32_t level, const char *line);
    void _dispatch(std::int32_t function, std::int64_t port, const std::vector<std::uint8_t> &arguments);
    void _complete(std::int64_t port, QByteArray reply);

    struct Pending {
        std::coroutine_handle<> waiter;
        QByteArray *reply = nullptr;
    };

    bool _bound = false;
    QHash<std::int64_t, Pending> _pending;
};
