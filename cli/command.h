#pragma once
// A subcommand of tonoscope-cli. Each lives in its own <name>_command.cpp and
// is listed once in command_table.cpp; main() finds it by name, answers
// --help from its usage text and turns its exceptions into exit codes.
#include "core/diagnostics/traced_error.h"

#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>

enum ExitCode { exitSuccess = 0, exitFailure = 1, exitUsage = 2 };

// Arguments that do not fit the command's usage: exit code 2.
class UsageError : public std::runtime_error, public TracedError
{
public:
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string_view name;
    std::string_view summary; // one line in the overview
    std::string_view usage;   // the text of "tonoscope-cli <name> --help"
    // Throws UsageError for bad arguments and any std::exception for a failure
    // (exit code 1, its text on standard error).
    int (*run)(std::span<const std::string_view> args, std::ostream &out);
};

std::span<const Command> commandTable();
