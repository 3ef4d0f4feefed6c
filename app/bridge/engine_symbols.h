#pragma once
// The engine's exported entry points, resolved once per process among the
// symbols already loaded (the engine is linked into the host, not opened by path).
#include <QStringList>

#include <cstdint>

struct EngineSymbols {
    using InterfaceHashFn = std::int32_t (*)();
    using PostReplyFn = void (*)(std::int64_t, const std::uint8_t *, std::int32_t);
    using SetReplyHookFn = void (*)(PostReplyFn);
    using LogFn = void (*)(std::int32_t, const char *);
    using SetLogHookFn = void (*)(LogFn);
    using BufferAllocFn = std::uint8_t *(*)(std::int32_t);
    using BufferFreeFn = void (*)(std::uint8_t *);
    using DispatchFn = void (*)(std::int32_t, std::int64_t, std::uint8_t *, std::int32_t, std::int32_t);

    InterfaceHashFn interfaceHash = nullptr;
    SetReplyHookFn setReplyHook = nullptr;
    SetLogHookFn setLogHook = nullptr;
    BufferAllocFn bufferAlloc = nullptr;
    BufferFreeFn bufferFree = nullptr;
    DispatchFn dispatch = nullptr;

    // The names of entry points that could not be found, empty when all are there.
    static EngineSymbols lookUp(QStringList &missing);
};
