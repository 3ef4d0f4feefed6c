/*
 * Resolves each engine entry point by name among the symbols already loaded into the process and
 * stores the function pointers in an EngineSymbols. Every lookup runs even after one fails, so the
 * caller gets the full list of missing names in one pass. A field is null exactly when its name
 * was appended to `missing`.
 */
#include "engine_symbols.h"

#include "tonoscope_engine.h"

#include <dlfcn.h>

#include <type_traits>

// Declared here as the engine's header declares them, so the two cannot drift apart.
static_assert(std::is_same_v<EngineSymbols::InterfaceHashFn, decltype(&tonoscope_engine_interface_hash)>);
static_assert(std::is_same_v<EngineSymbols::SetReplyHookFn, decltype(&tonoscope_engine_set_reply_hook)>);
static_assert(std::is_same_v<EngineSymbols::SetLogHookFn, decltype(&tonoscope_engine_set_log_hook)>);
static_assert(std::is_same_v<EngineSymbols::BufferAllocFn, decltype(&tonoscope_engine_buffer_alloc)>);
static_assert(std::is_same_v<EngineSymbols::BufferFreeFn, decltype(&tonoscope_engine_buffer_free)>);
static_assert(std::is_same_v<EngineSymbols::DispatchFn, decltype(&tonoscope_engine_dispatch)>);

namespace {
template <typename Fn>
Fn find(const char *name, QStringList &missing)
{
    // RTLD_DEFAULT searches the process's global symbol scope, so no library handle is opened or
    // has to be closed.
    void *symbol = dlsym(RTLD_DEFAULT, name);
    if (symbol == nullptr)
        missing.append(QString::fromLatin1(name));
    // A null symbol becomes a null function pointer, so a caller must check `missing` before
    // calling any field.
    return reinterpret_cast<Fn>(symbol);
}
} // namespace

EngineSymbols EngineSymbols::lookUp(QStringList &missing)
{
    EngineSymbols symbols;
    symbols.interfaceHash = find<InterfaceHashFn>("tonoscope_engine_interface_hash", missing);
    symbols.setReplyHook = find<SetReplyHookFn>("tonoscope_engine_set_reply_hook", missing);
    symbols.setLogHook = find<SetLogHookFn>("tonoscope_engine_set_log_hook", missing);
    symbols.bufferAlloc = find<BufferAllocFn>("tonoscope_engine_buffer_alloc", missing);
    symbols.bufferFree = find<BufferFreeFn>("tonoscope_engine_buffer_free", missing);
    symbols.dispatch = find<DispatchFn>("tonoscope_engine_dispatch", missing);
    return symbols;
}
