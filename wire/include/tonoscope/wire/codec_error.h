#pragma once
// The one failure of the engine call encoding: a buffer that does not decode.
#include <stdexcept>
#include <string>

namespace tonoscope::wire {

class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace tonoscope::wire
