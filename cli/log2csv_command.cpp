// tonoscope-cli log2csv: the CSV table of a .midilog, as the monitor exports it.
//
// The table lists events oldest first, the file newest first. Each event's
// line is formatted as soon as it is read and kept in one text, which is then
// written from its last line to its first: memory holds the table (about a
// third of the log's size), never the log's text or its events.
#include "command.h"
#include "log_file.h"

#include "core/files/atomic_file.h"

#include <QFile>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class CsvLines : public MidiLogEventSink
{
public:
    void clear() override { _blocks = {}; }
    void add(LoggedEvent &&event) override
    {
        if (_blocks.empty() || _blocks.back().text.size() >= blockSize) {
            _blocks.emplace_back();
            _blocks.back().text.reserve(blockSize + blockSize / 8);
        }
        Block &block = _blocks.back();
        _lines.append(block.text, event);
        block.ends.push_back(std::uint32_t(block.text.size()));
    }

    // The header, then the lines in the reverse of the order they came in.
    template <typename Put>
    void writeOldestFirst(Put &&put) const
    {
        std::string piece(MidiLog::csvHeader());
        for (auto block = _blocks.crbegin(); block != _blocks.crend(); ++block) {
            for (std::size_t i = block->ends.size(); i > 0; --i) {
                const std::size_t start = i > 1 ? block->ends[i - 2] : 0;
                piece.append(block->text, start, block->ends[i - 1] - start);
            }
            if (piece.size() >= blockSize) {
                put(piece);
                piece.clear();
            }
        }
        put(piece);
    }

private:
    // Lines are kept in blocks of about this size, none split between two,
    // so the text never has to grow by copying.
    static constexpr std::size_t blockSize = 1 << 20;
    struct Block {
        std::string text;
        std::vector<std::uint32_t> ends; // where each line ends in text
    };
    MidiLogCsvLines _lines;
    std::vector<Block> _blocks;
};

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

    CsvLines lines;
    readLogFile(std::string(args[0]), lines);
    if (args.size() == 2) {
        // Written whole or not at all: a failed conversion never leaves half a table.
        writeFileAtomically(QFile::decodeName(QByteArray(args[1].data(), qsizetype(args[1].size()))),
                            [&lines](const PutBytes &put) { lines.writeOldestFirst(put); });
    } else {
        lines.writeOldestFirst(
            [&out](std::string_view piece) { out.write(piece.data(), std::streamsize(piece.size())); });
    }
    return exitSuccess;
}
