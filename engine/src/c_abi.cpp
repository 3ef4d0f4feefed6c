// The exported entry points. They only validate and hand over; the work happens on
// the control thread (see tonoscope_engine.h for the threading contract).
#include "tonoscope_engine.h"

#include "control_thread.h"
#include "engine_log.h"

#include <tonoscope/wire/reply.h>

#include <cstdlib>
#include <string>

using namespace tonoscope::engine;

extern "C" {

int32_t tonoscope_engine_interface_hash(void)
{
    return static_cast<int32_t>(TONOSCOPE_ENGINE_INTERFACE_HASH);
}

void tonoscope_engine_set_reply_hook(tonoscope_post_reply_fn hook)
{
    setReplyHook(hook);
}

void tonoscope_engine_set_log_hook(tonoscope_log_fn hook)
{
    setLogHook(hook);
}

uint8_t *tonoscope_engine_buffer_alloc(int32_t capacity)
{
    if (capacity < 0)
        return nullptr;
    // malloc(0) may give NULL; one byte keeps "0 capacity" a valid, freeable buffer.
    return static_cast<uint8_t *>(std::malloc(capacity > 0 ? static_cast<size_t>(capacity) : 1));
}

uint8_t *tonoscope_engine_buffer_resize(uint8_t *buffer, int32_t capacity)
{
    if (capacity < 0)
        return nullptr;
    return static_cast<uint8_t *>(std::realloc(buffer, capacity > 0 ? static_cast<size_t>(capacity) : 1));
}

void tonoscope_engine_buffer_free(uint8_t *buffer)
{
    std::free(buffer);
}

void tonoscope_engine_dispatch(int32_t function_id, int64_t port, uint8_t *buffer, int32_t capacity, int32_t length)
{
    OwnedBuffer owned(buffer);
    // A length the buffer cannot hold would make the decoder read foreign memory; the
    // call is answered with an error instead, still exactly once.
    if (length < 0 || length > capacity || (buffer == nullptr && length > 0)) {
        owned.reset();
        enqueueRefusal(port, "call " + std::to_string(function_id) + ": argument length " + std::to_string(length)
                                 + " does not fit the buffer (capacity " + std::to_string(capacity) + ")");
        return;
    }
    enqueueCall(function_id, port, std::move(owned), length);
}

} // extern "C"
