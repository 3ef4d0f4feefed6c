/*
 * Keeps the one list of subcommands and hands it out by reference. Each entry ties together a
 * name, a one-line summary, the full --help text and the function that runs the command. The run
 * functions are only declared here and are stored in the table as plain function pointers.
 * Adjacent string literals in an entry are joined by the compiler into one literal, and every
 * usage text ends in a newline, so it can be printed as it stands.
 */
#include "command.h"

// Each declaration must match Command::run's parameter list exactly, because the table takes its
// address as an int(*)(span, ostream&). A definition with different parameters would be a separate
// overload, and the program would fail to link.
int runDescribe(std::span<const std::string_view> args, std::ostream &out);
int runLogToCsv(std::span<const std::string_view> args, std::ostream &out);
int runPorts(std::span<const std::string_view> args, std::ostream &out);
int runDump(std::span<const std::string_view> args, std::ostream &out);
int runRecord(std::span<const std::string_view> args, std::ostream &out);
int runPlay(std::span<const std::string_view> args, std::ostream &out);
int runLogToMidi(std::span<const std::string_view> args, std::ostream &out);
int runSend(std::span<const std::string_view> args, std::ostream &out);
int runRoute(std::span<const std::string_view> args, std::ostream &out);
int runLoopback(std::span<const std::string_view> args, std::ostream &out);
int runPublish(std::span<const std::string_view> args, std::ostream &out);

// Returns a view over all eleven entries, never a copy. A new command takes one declaration above
// and one brace entry below, with no other registration step.
std::span<const Command> commandTable()
{
    // Because the array is static constexpr, it is built at compile time, needs no run-time
    // initialisation and lives for the whole program. Its string_view members point at string
    // literals, which also live that long, so every view handed out stays valid. The entries are
    // not sorted, and callers walking the span see them in the order written here.
    static constexpr Command commands[] = {
        {"ports", "list the MIDI inputs and outputs",
         "usage: tonoscope-cli ports\n"
         "\n"
         "One line per port: \"in\" or \"out\", the port id, the name, and for the ports\n"
         "this program created what they are: \"virtual source\" or \"loopback\". The MIDI\n"
         "system follows TONOSCOPE_MIDI_BACKEND\n"
         "(alsa, jack or builtin; unset: ALSA, else JACK, else built-in).\n",
         runPorts},
        {"dump", "print incoming MIDI messages as they arrive",
         "usage: tonoscope-cli dump [--count N] [--seconds S] [PORT-ID...]\n"
         "\n"
         "Connects the given inputs (default: every input but this program's own) and prints\n"
         "one tab-separated line per message: time, source, destination, channel, type,\n"
         "description, hex bytes and what the message meant in the light of the ones\n"
         "before it (\"NRPN 0x0102 (1:2) = 8,192 (14-bit)\", \"MTC 01:02:03:04 @ 25 fps\";\n"
         "empty when nothing more). Stops after N messages, after S seconds, or on Ctrl+C.\n",
         runDump},
        {"record", "record incoming MIDI messages to a .midilog file",
         "usage: tonoscope-cli record OUT.midilog [--count N] [--seconds S] [PORT-ID...]\n"
         "\n"
         "Connects the given inputs (default: every input not named Tonoscope) and records\n"
         "what arrives until N messages, S seconds, Ctrl+C or SIGTERM. The file is the\n"
         "monitor's log format, newest first, with port names as sources and arrival\n"
         "times; it replaces OUT.midilog in one step when the recording ends, so it is\n"
         "whole also after Ctrl+C. Messages go to disk as they come (a hidden spool file\n"
         "beside OUT.midilog), so memory stays flat however long it runs.\n"
         "Prints \"OUT.midilog: N events, D dropped, S s\" on standard error at the end,\n"
         "and a running count there while standard error is a terminal.\n",
         runRecord},
        {"play", "send a .midilog file's messages to an output with their timing",
         "usage: tonoscope-cli play IN.midilog PORT-ID [--speed X] [--loop]\n"
         "\n"
         "Connects the output and sends the log's messages oldest first, spaced as they\n"
         "arrived (by their arrival times, else by their deltaMs), SysEx whole.\n"
         "  --speed X  play X times as fast (0.5: half speed)\n"
         "  --loop     start again after the last message, until Ctrl+C\n"
         "Ctrl+C or SIGTERM stops and sends Note Off for every note left sounding.\n"
         "Messages that are not whole (a damaged log) are skipped and counted.\n",
         runPlay},
        {"send", "send one MIDI message given as hex bytes, or a .syx file",
         "usage: tonoscope-cli send PORT-ID HEX...\n"
         "       tonoscope-cli send PORT-ID --file FILE.syx [--gap-ms N]\n"
         "\n"
         "Connects the output and sends the bytes as one message:\n"
         "  tonoscope-cli send OUT-ID 90 3c 64\n"
         "  tonoscope-cli send OUT-ID \"F0 7E 7F 06 01 F7\"\n"
         "Commas and 0x prefixes are allowed.\n"
         "\n"
         "With --file, sends each SysEx message of the file (F0 ... F7, one after\n"
         "another; \"-\" reads standard input) whole, and waits N milliseconds after\n"
         "each (0-1000, default 20) so that slow devices keep up. A file holding\n"
         "anything else is refused with the offset of the first bad byte. Progress\n"
         "shows on standard error while it is a terminal; Ctrl+C stops.\n",
         runSend},
        {"route", "forward messages from one port to another while running",
         "usage: tonoscope-cli route SOURCE-ID TARGET-ID [--types T,...] [--channels C]\n"
         "                           [--to-channel N] [--transpose N] [--velocity N|N%]\n"
         "                           [--seconds S]\n"
         "\n"
         "Prints the route's id and keeps it until S seconds have passed or Ctrl+C.\n"
         "Without options everything is forwarded as it comes; the options shape it:\n"
         "  --types T,...     pass only these types: note, cc, program, pitchbend,\n"
         "                    aftertouch, sysex, clock (with active sensing), system\n"
         "  --channels C      pass only channel messages of these channels: 1-4,10\n"
         "                    (messages without a channel are left to --types)\n"
         "  --to-channel N    move every passed channel message to channel N (1-16)\n"
         "  --transpose N     move notes by N semitones (-48 to 48); a note pushed\n"
         "                    outside 0-127 is dropped\n"
         "  --velocity N      give every Note On velocity N (1-127)\n"
         "  --velocity N%     scale Note On velocities by N percent (1-200), kept 1-127\n"
         "Note Off keeps its velocity. Example:\n"
         "  tonoscope-cli route IN-ID OUT-ID --channels 1-4 --to-channel 10 --types note\n",
         runRoute},
        {"loopback", "keep a loopback port pair named Tonoscope",
         "usage: tonoscope-cli loopback [--seconds S]\n"
         "\n"
         "Prints the pair's input and output ids and keeps the pair until S seconds\n"
         "have passed or Ctrl+C.\n",
         runLoopback},
        {"publish", "publish the virtual MIDI source Tonoscope",
         "usage: tonoscope-cli publish [--seconds S]\n"
         "\n"
         "Prints the source's port id and keeps it until S seconds have passed or Ctrl+C.\n",
         runPublish},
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
        {"log2mid", "convert a .midilog file to a Standard MIDI File",
         "usage: tonoscope-cli log2mid IN.midilog OUT.mid [--ppq N] [--tempo BPM]\n"
         "\n"
         "Writes a MIDI file of format 0 (one track) with the log's channel messages and\n"
         "SysEx at their times (arrival times, else deltaMs), oldest first.\n"
         "  --ppq N        ticks per quarter note, 1-32767 (default 480)\n"
         "  --tempo BPM    the tempo written into the file (default 120)\n"
         "Realtime and system common messages (clock, start, song position...) have no\n"
         "place in a MIDI file: they are left out and counted on standard error.\n",
         runLogToMidi},
    };
    // The array converts to a span of its full length. This is sound only because the array is
    // static; a plain local array would leave the returned span dangling.
    return commands;
}
