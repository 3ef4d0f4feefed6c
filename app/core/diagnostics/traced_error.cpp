#include "core/diagnostics/traced_error.h"

#include "core/diagnostics/stack_trace.h"

#include <execinfo.h>

#include <exception>

TracedError::TracedError()
{
    // Only the addresses: naming the frames costs more, and most errors are handled
    // without anyone asking where they came from.
    _count = backtrace(_frames.data(), static_cast<int>(_frames.size()));
}

QString TracedError::trace() const
{
    // Frame 0 is the constructor.
    return stackFramesText(_frames.data() + 1, _count - 1);
}

QString handledErrorTrace()
{
    if (const std::exception_ptr handled = std::current_exception()) {
        try {
            std::rethrow_exception(handled);
        } catch (const TracedError &error) {
            return error.trace();
        } catch (...) {
            // Not one of ours: it does not know where it was thrown.
            return stackTrace();
        }
    }
    return stackTrace();
}
