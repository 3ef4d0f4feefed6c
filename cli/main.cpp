// tonoscope-cli: Tonoscope's headless companion. Exit codes: 0 success,
// 1 failure (the reason on standard error), 2 usage error.
#include "command.h"

#include "core/diagnostics/app_version.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printOverview(std::ostream &out)
{
    out << "usage: tonoscope-cli COMMAND [ARGS...]\n\ncommands:\n";
    for (const Command &command : commandTable()) {
        std::string name(command.name);
        name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
        out << "  " << name << command.summary << '\n';
    }
    out << "\n\"tonoscope-cli COMMAND --help\" shows a command's options.\n"
           "--verbose (anywhere) lets the JACK library's own messages through.\n";
}

int runCommand(const Command &command, std::span<const std::string_view> args)
{
    if (std::find_if(args.begin(), args.end(), [](std::string_view arg) { return arg == "--help" || arg == "-h"; }) !=
        args.end()) {
        std::cout << command.usage;
        return exitSuccess;
    }
    try {
        const int code = command.run(args, std::cout);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "tonoscope-cli " << command.name << ": cannot write standard output\n";
            return exitFailure;
        }
        return code;
    } catch (const UsageError &error) {
        std::cerr << "tonoscope-cli " << command.name << ": " << error.what() << "\n"
                  << "Try \"tonoscope-cli " << command.name << " --help\".\n";
        return exitUsage;
    } catch (const std::exception &error) {
        std::cerr << "tonoscope-cli " << command.name << ": " << error.what() << '\n';
        return exitFailure;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Commands that talk to the engine await replies on this application's event loop.
    QCoreApplication app(argc, argv);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // JACK's library prints what it could not do (lock memory, schedule in real
    // time) on every start; that is noise in a command's output unless asked for.
    const auto verbose = std::remove(args.begin(), args.end(), std::string_view("--verbose"));
    const bool jackMessages = verbose != args.end();
    args.erase(verbose, args.end());
    if (!jackMessages && !qEnvironmentVariableIsSet("TONOSCOPE_JACK_MESSAGES"))
        qputenv("TONOSCOPE_JACK_MESSAGES", "quiet");
    if (args.empty()) {
        printOverview(std::cerr);
        return exitUsage;
    }
    const std::string_view name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        printOverview(std::cout);
        return exitSuccess;
    }
    if (name == "--version") {
        std::cout << "tonoscope-cli " << appVersion << '\n';
        return exitSuccess;
    }
    for (const Command &command : commandTable())
        if (command.name == name)
            return runCommand(command, std::span(args).subspan(1));
    std::cerr << "tonoscope-cli: unknown command \"" << name << "\"\n";
    printOverview(std::cerr);
    return exitUsage;
}
