// tonoscope-cli log2csv: the CSV table of a .midilog, as the monitor exports it.
#include "command.h"

#include "core/atomic_file.h"
#include "core/midi_log.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

int runLogToCsv(std::span<const std::string_view> args, std::ostream &out)
{
    for (const std::string_view arg : args)
        if (arg.starts_with("-") && arg != "-")
            throw UsageError("unknown option " + std::string(arg));
    if (args.empty())
        throw UsageError("no log file given");
    if (args.size() > 2)
        throw UsageError("too many arguments");

    const std::string inPath(args[0]);
    MidiLog log;
    try {
        log = MidiLog::fromJsonString(readWholeFile(inPath));
    } catch (const MidiLogFormatError &error) {
        throw std::runtime_error(inPath + ": " + error.what());
    }
    const std::string csv = log.toCsv();
    if (args.size() == 2) {
        // Written whole or not at all: a failed conversion never leaves half a table.
        writeFileAtomically(QFile::decodeName(QByteArray(args[1].data(), qsizetype(args[1].size()))),
                            QByteArray::fromStdString(csv));
    } else {
        out.write(csv.data(), std::streamsize(csv.size()));
    }
    return exitSuccess;
}
