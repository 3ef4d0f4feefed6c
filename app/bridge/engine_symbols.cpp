#include "engine_symbols.h"

#include <dlfcn.h>

namespace {
template <typename Fn>
Fn find(const char *name, QStringList &missing)
{
    void *symbol = dlsym(RTLD_DEFAULT, name);
    if (symbol == nullptr)
        missing.append(QString::fromLatin1(name));
    return reinterpret_cast<Fn>(symbol);
}
} // namespace

EngineSymbols EngineSymbols::lookUp(QStringList &missing)
{
    EngineSymbols symbols;
    symbols.interfaceHash = find<InterfaceHashFn>("tonoscope_engine_interface_hash", missing);
    symbols.setReplyHook = find<SetReplyHookFn>("tonoscope_engine_set_reply_hook", missing);
    symbols.bufferAlloc = find<BufferAllocFn>("tonoscope_engine_buffer_alloc", missing);
    symbols.bufferFree = find<BufferFreeFn>("tonoscope_engine_buffer_free", missing);
    symbols.dispatch = find<DispatchFn>("tonoscope_engine_dispatch", missing);
    return symbols;
}
