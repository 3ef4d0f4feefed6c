#include "log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string readWholeFile(const std::string &path)
{
    const auto fail = [&] { return std::runtime_error("cannot read " + path + ": " + std::strerror(errno)); };
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw fail();
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(EISDIR));
    const std::streamoff size = in.tellg();
    if (size < 0) { // a pipe: read until it ends
        in.clear();
        std::string text{std::istreambuf_iterator<char>(in), {}};
        if (in.bad())
            throw fail();
        return text;
    }
    // One buffer of the file's size: a large log is held once, not regrown.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), std::streamsize(text.size())))
        throw fail();
    return text;
}

} // namespace

MidiLog readLogFile(const std::string &path)
{
    try {
        return MidiLog::fromJsonString(readWholeFile(path));
    } catch (const MidiLogFormatError &error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}
