#pragma once
// A refused operation: its text goes back to the caller as the error reply.
#include <stdexcept>
#include <string>

namespace tonoscope::engine {

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace tonoscope::engine
