#include "control_thread.h"

#include "backend_factory.h"
#include "engine.h"
#include "engine_error.h"
#include "engine_log.h"
#include "operations.h"

#include <tonoscope/wire/reply.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace tonoscope::engine {

void ArgumentBuffer::operator()(std::uint8_t *p) const noexcept
{
    std::free(p);
}

namespace {

std::atomic<ReplyHook> replyHook{nullptr};

struct Call {
    std::int32_t functionId;
    std::int64_t port;
    OwnedBuffer buffer;
    std::int32_t length;
    std::string refusal;
    std::int64_t dispatchedNs = 0;
};

thread_local std::int64_t runningDispatchedNs = 0;

class ControlThread {
public:
    static ControlThread &instance()
    {
        // Never destroyed: replies may still be posted while the process exits, and
        // the engine's threads must not be joined from a static destructor.
        static ControlThread *thread = [] {
            auto *t = new ControlThread;
            std::atexit([] { instance().shutDown(); });
            return t;
        }();
        return *thread;
    }

    // Closes every port and system client before the process ends: a JACK client that
    // vanishes without closing leaves the server writing to a dead socket, and one still
    // closing while the process tears JACK's library down crashes it. A server in
    // synchronous mode that waits on a late client holds each close for a while.
    void shutDown()
    {
        std::unique_lock lock(_mutex);
        _shutDownRequested = true;
        _ready.notify_one();
        _shutDownDone.wait_for(lock, std::chrono::seconds(10), [this] { return _engineClosed; });
    }

    void enqueue(Call call)
    {
        {
            std::lock_guard lock(_mutex);
            _calls.push_back(std::move(call));
        }
        _ready.notify_one();
    }

private:
    ControlThread() : _thread([this] { run(); }) { _thread.detach(); }

    void run()
    {
        std::unique_ptr<Engine> engine;
        std::string startError;
        try {
            engine = startEngine();
        } catch (const std::exception &e) {
            startError = e.what();
            say(LogLevel::error, std::string("no MIDI backend: ") + e.what());
        }
        auto nextUpkeep = std::chrono::steady_clock::now();
        for (;;) {
            // Between calls, and at least every upkeepInterval even under a steady stream of
            // calls, the engine looks after ports that left, returned or lost their system.
            if (std::chrono::steady_clock::now() >= nextUpkeep) {
                if (engine)
                    runUpkeep(*engine);
                nextUpkeep = std::chrono::steady_clock::now() + upkeepInterval;
            }
            Call call;
            {
                std::unique_lock lock(_mutex);
                const bool woken = _ready.wait_until(lock, nextUpkeep, [this] {
                    return !_calls.empty() || (_shutDownRequested && !_engineClosed);
                });
                if (!woken)
                    continue;
                if (_shutDownRequested && !_engineClosed) {
                    lock.unlock();
                    engine.reset();
                    startError = "the engine has shut down";
                    lock.lock();
                    _engineClosed = true;
                    _shutDownDone.notify_all();
                    continue;
                }
                call = std::move(_calls.front());
                _calls.pop_front();
            }
            const std::span<const std::uint8_t> args(call.buffer.get(), static_cast<std::size_t>(call.length));
            std::vector<std::uint8_t> reply;
            if (!call.refusal.empty())
                reply = wire::textReply(wire::ReplyAction::Error, call.refusal);
            else if (engine) {
                runningDispatchedNs = call.dispatchedNs;
                reply = runOperation(engine.get(), call.functionId, args);
                runningDispatchedNs = 0;
            }
            else
                reply = wire::textReply(wire::ReplyAction::Panic, "the MIDI engine is not running: " + startError);
            call.buffer.reset();
            if (const ReplyHook hook = replyHook.load())
                hook(call.port, reply.data(), static_cast<std::int32_t>(reply.size()));
        }
    }

    static std::unique_ptr<Engine> startEngine()
    {
        std::unique_ptr<MidiBackend> backend;
        try {
            backend = makeBackend();
        } catch (const EngineError &e) {
            // JACK asked for by name may simply not run yet (started after Tonoscope);
            // the engine then waits for it like for a server that stopped.
            if (requestedBackend() != "jack")
                throw;
            say(LogLevel::warning, std::string("MIDI backend jack, waiting for a JACK server (") + e.what() + ")");
            return std::make_unique<Engine>("jack", reattachFactory("jack"));
        }
        const std::string name = backend->name();
        say(LogLevel::info, "MIDI backend " + name);
        return std::make_unique<Engine>(std::move(backend), reattachFactory(name));
    }

    static constexpr auto upkeepInterval = std::chrono::milliseconds(100);

    static void runUpkeep(Engine &engine)
    {
        try {
            engine.upkeep();
        } catch (const std::exception &e) {
            say(LogLevel::error, std::string("port upkeep failed: ") + e.what());
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Call> _calls;
    std::condition_variable _shutDownDone;
    bool _shutDownRequested = false;
    bool _engineClosed = false;
    std::thread _thread;
};

} // namespace

std::int64_t runningCallDispatchedNs() noexcept
{
    return runningDispatchedNs;
}

void setReplyHook(ReplyHook hook) noexcept
{
    replyHook.store(hook);
}

void enqueueCall(std::int32_t functionId, std::int64_t port, OwnedBuffer buffer, std::int32_t length)
{
    ControlThread::instance().enqueue({functionId, port, std::move(buffer), length, {}, steadyNowNs()});
}

void enqueueRefusal(std::int64_t port, std::string error)
{
    ControlThread::instance().enqueue({0, port, nullptr, 0, std::move(error)});
}

} // namespace tonoscope::engine
