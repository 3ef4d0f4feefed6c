#include "command.h"

int runDescribe(std::span<const std::string_view> args, std::ostream &out);
int runLogToCsv(std::span<const std::string_view> args, std::ostream &out);

std::span<const Command> commandTable()
{
    static constexpr Command commands[] = {
        {"describe", "name and describe one MIDI message given as hex bytes",
         "usage: tonoscope-cli describe [--middle-c3] [--program-from-zero] HEX...\n"
         "\n"
         "Prints the message's type, a tab and its description, as the monitor shows them.\n"
         "Bytes are hex pairs separated by spaces or commas, with or without 0x:\n"
         "  tonoscope-cli describe 90 3c 64\n"
         "  tonoscope-cli describe \"F0 7E 7F 06 01 F7\"\n"
         "\n"
         "  --middle-c3          call note 60 C3 instead of C4\n"
         "  --program-from-zero  number programs 0-127 instead of 1-128\n",
         runDescribe},
        {"log2csv", "convert a .midilog file to a CSV table",
         "usage: tonoscope-cli log2csv IN.midilog [OUT.csv]\n"
         "\n"
         "Writes the log's events as a CSV table, oldest first, to OUT.csv or to\n"
         "standard output. A file that is not a readable log fails with the reason.\n",
         runLogToCsv},
    };
    return commands;
}
