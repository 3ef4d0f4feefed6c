// tonoscope-cli log2csv: the CSV table of a .midilog, as the monitor exports it.
#include "command.h"
#include "log_file.h"

#include "core/atomic_file.h"

#include <QFile>

#include <string>

int runLogToCsv(std::span<const std::string_view> args, std::ostream &out)
{
    for (const std::string_view arg : args)
        if (arg.starts_with("-") && arg != "-")
            throw UsageError("unknown option " + std::string(arg));
    if (args.empty())
        throw UsageError("no log file given");
    if (args.size() > 2)
        throw UsageError("too many arguments");

    const std::string csv = readLogFile(std::string(args[0])).toCsv();
    if (args.size() == 2) {
        // Written whole or not at all: a failed conversion never leaves half a table.
        writeFileAtomically(QFile::decodeName(QByteArray(args[1].data(), qsizetype(args[1].size()))),
                            QByteArray::fromStdString(csv));
    } else {
        out.write(csv.data(), std::streamsize(csv.size()));
    }
    return exitSuccess;
}
