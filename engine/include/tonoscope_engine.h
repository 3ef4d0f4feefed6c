/*
 * Tonoscope MIDI engine — C ABI.
 *
 * Threading contract
 * ------------------
 * - Any thread may call these functions. tonoscope_engine_dispatch never blocks on MIDI
 *   work: it queues the call and returns.
 * - One control thread runs dispatched operations one at a time, in the order
 *   dispatch was called, and posts exactly one reply per dispatch through the hook,
 *   from that control thread. The hook must copy the reply; the bytes are valid only
 *   during the call. The hook must not call tonoscope_engine_dispatch synchronously
 *   for work it then waits for (the control thread is the one calling it).
 * - MIDI callbacks (JACK's realtime thread, ALSA's or CoreMIDI's input thread) only
 *   stamp the time and copy the bytes into a lock-free single-producer queue per
 *   input; they never lock, allocate, log or touch the control thread's state.
 * - One recorder thread drains those queues: it assigns sequence numbers, keeps the
 *   history and statistics, and forwards messages along enabled routes at once,
 *   without waiting for the control thread.
 * - Sends to one output are serialised (control thread and route forwarding share a
 *   per-output lock); different outputs send independently.
 * - Between calls (and at least every 100 ms under a steady stream of calls) the control
 *   thread also looks after ports, never in the middle of an operation: it closes the
 *   handles of remembered ports that went away, opens them again when a port of the same
 *   id returns, and when the JACK server stops it closes every port and attaches to a new
 *   server once one answers. Calls keep their order and answer meanwhile (with a text
 *   while no server runs). JACK's notification thread only sets atomics for this (and,
 *   once the server is gone, quiets JACK's own complaints about the dead clients).
 * - tonoscope_engine_set_reply_hook is process-wide; set it before the first
 *   dispatch. A dispatch without a hook is run, and its reply is discarded.
 * - The engine's diagnostics lines (the backend it runs, a port gone or back, a failure
 *   it survived) go to standard error as "tonoscope engine: <line>" and, when a log hook
 *   is set (process-wide, like the reply hook), to the hook as well, without the prefix.
 *   The hook runs on the control or recorder thread, never on a MIDI callback thread.
 *
 * Buffers: tonoscope_engine_buffer_alloc/resize/free manage argument buffers in
 * the engine's own heap; dispatch takes the buffer over and frees it.
 */
#ifndef TONOSCOPE_ENGINE_H
#define TONOSCOPE_ENGINE_H

#include <stdint.h>

#if defined(_WIN32)
#define TONOSCOPE_ENGINE_EXPORT __declspec(dllexport)
#else
#define TONOSCOPE_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tonoscope_post_reply_fn)(int64_t port, const uint8_t *reply, int32_t length);

/* The value the engine was built with; the app refuses an engine with another one. */
TONOSCOPE_ENGINE_EXPORT int32_t tonoscope_engine_interface_hash(void);

/* Process-wide; set before dispatching. NULL drops later replies. */
TONOSCOPE_ENGINE_EXPORT void tonoscope_engine_set_reply_hook(tonoscope_post_reply_fn hook);

/* The level of a diagnostics line: news, an expected failure (a port gone, a send
 * refused), or a failure the engine did not expect. */
#define TONOSCOPE_ENGINE_LOG_INFO 0
#define TONOSCOPE_ENGINE_LOG_WARNING 1
#define TONOSCOPE_ENGINE_LOG_ERROR 2

/* `line` is UTF-8 text, valid only during the call. */
typedef void (*tonoscope_log_fn)(int32_t level, const char *line);

/* Process-wide; set before dispatching. NULL leaves the lines to standard error alone. */
TONOSCOPE_ENGINE_EXPORT void tonoscope_engine_set_log_hook(tonoscope_log_fn hook);

/* Returns NULL for a negative capacity or when memory runs out. A capacity of 0
 * gives a valid buffer that can be resized or handed to dispatch. */
TONOSCOPE_ENGINE_EXPORT uint8_t *tonoscope_engine_buffer_alloc(int32_t capacity);
/* Keeps the contents up to the smaller capacity; NULL on failure (the old buffer stays valid). */
TONOSCOPE_ENGINE_EXPORT uint8_t *tonoscope_engine_buffer_resize(uint8_t *buffer, int32_t capacity);
TONOSCOPE_ENGINE_EXPORT void tonoscope_engine_buffer_free(uint8_t *buffer);

/* Takes the buffer over (it may be NULL when length is 0) and answers later, once,
 * on the reply hook for `port`. The reply is one action byte (0 success, 1 error with
 * a text, 3 engine panic with a text) followed by the payload. */
TONOSCOPE_ENGINE_EXPORT void tonoscope_engine_dispatch(int32_t function_id, int64_t port, uint8_t *buffer,
                                                       int32_t capacity, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
