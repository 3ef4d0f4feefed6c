/*
 * Starts the built tonoscope-cli with the given arguments and waits up to 20 s for it. A run that
 * does not finish or does not exit normally adds a test failure and returns exit code -1 with
 * empty texts; otherwise the exit code and both outputs come back.
 */
#pragma once
// Runs the built tonoscope-cli and collects what it printed and its exit code.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline CliResult runCli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(TONOSCOPE_CLI_PATH), args);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "tonoscope-cli did not finish: " << process.errorString().toStdString();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}
