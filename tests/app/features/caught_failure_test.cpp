// What a caught failure leaves in the real log file: a refusal by the engine
// or the host is one warning line, anything else an error followed by its stack.
#include "core/channel/method_channel.h"
#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"
#include "features/shell/caught_failure.h"
#include "file_contents.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Each case throws one kind of value and logs it from inside catch(...). logCaughtFailure receives
// no exception argument, so it works from the exception being handled. expected true marks a
// refusal (an engine error, a host exception or a missing handler) that must be a single warning
// line. false marks anything else: it is logged with "ERROR: " and followed by stack lines, and a
// thrown non-exception is named "unknown error".
TEST(CaughtFailure, ARefusalIsAWarningAndAnythingElseAnErrorWithItsStack)
{
    struct Case {
        const char *what;
        std::function<void()> raise;
        QString text; // the error's text, as the line names it
        bool expected;
    };
    const Case cases[] = {
        {"a port gone", [] { throw EngineError(QStringLiteral("unknown port jack:7")); }, "unknown port jack:7", true},
        {"a host declining", [] { throw PlatformException("busy", "not now", QVariant()); }, "not now", true},
        {"no host", [] { throw MissingPluginException("no handler for activateApp"); }, "no handler for activateApp",
         true},
        {"an engine panic", [] { throw EnginePanicError(QStringLiteral("index out of range")); }, "index out of range",
         false},
        {"no binding", [] { throw StateError(QStringLiteral("binding not initialised")); }, "binding not initialised",
         false},
        {"not an exception", [] { throw 42; }, "unknown error", false},
    };
    for (const Case &c : cases) {
        // A fresh temporary home and log for each case keep the cases' lines apart, so lines[0] is
        // this case's own line.
        TempHome home;
        AppLog log{home.path()};
        try {
            c.raise();
        } catch (...) {
            logCaughtFailure(log, QStringLiteral("panel"), QStringLiteral("act"));
        }
        const QStringList lines = fileLines(log.path());
        ASSERT_FALSE(lines.isEmpty()) << c.what;
        // The head reads "[panel] act FAILED: " for a warning and "[panel] ERROR: act FAILED: "
        // for an error; contains allows whatever prefix the log adds before it.
        const QString head = QStringLiteral("[panel] ") + (c.expected ? QString() : QStringLiteral("ERROR: ")) +
                             QStringLiteral("act FAILED: ");
        EXPECT_TRUE(lines[0].contains(head)) << c.what << ": " << lines[0].toStdString();
        // The text is looked for only after the head, so a match earlier in the line does not
        // count.
        EXPECT_TRUE(lines[0].mid(lines[0].indexOf(head)).contains(c.text)) << c.what;
        if (c.expected) {
            EXPECT_EQ(lines.size(), 1) << c.what << ": a warning carries no trace";
        } else {
            ASSERT_GT(lines.size(), 1) << c.what;
            EXPECT_TRUE(lines[1].startsWith("#0 ")) << c.what << ": " << lines[1].toStdString();
        }
    }
}

// isNews is true for the first failure of a run and for a text that differs from the last one, and
// false for a repeat. succeeded() forgets the last failure, so the same text after it is news
// again.
TEST(CaughtFailure, OfARepeatedFailureTheFirstADifferentOneAndTheFirstAfterASuccessAreNews)
{
    const struct {
        std::optional<QString> failure; // none: the work succeeded
        bool news;
    } steps[] = {
        {QStringLiteral("engine gone"), true},  {QStringLiteral("engine gone"), false},
        {QStringLiteral("engine gone"), false}, {QStringLiteral("port gone"), true},
        {QStringLiteral("port gone"), false},   {std::nullopt, false},
        {QStringLiteral("port gone"), true},    {QStringLiteral("engine gone"), true},
    };
    RepeatedFailure repeated;
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        if (steps[step].failure)
            EXPECT_EQ(repeated.isNews(*steps[step].failure), steps[step].news) << "step " << step;
        else
            repeated.succeeded();
    }
}
