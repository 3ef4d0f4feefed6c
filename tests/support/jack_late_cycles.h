#pragma once
// For tests whose every message, or whose timing to the cycle, only JACK can promise:
// a client the machine woke too late for its cycle loses what was written in it, and
// reads what comes later a cycle or more late, before any code of ours sees it. The
// test server's log (with_jack_server.sh) names every such cycle, so an attempt that
// fails can be told apart: while the server reported no late cycle, a failure is ours
// and stands; in an attempt during which it did, the attempt is made again (at most
// five in all) and the test output says why.
//
// PipeWire (0.3.65 here) moves and loses MIDI by itself, more often than it reports a
// late cycle: between two JACK example clients alone (jack_midiseq → jack_midi_dump,
// 1,000 notes in 20 s) 5 to 25 notes arrived a cycle or more off their frame, some
// never, while the server named 2 to 5 late cycles; jackd on the same machine moved
// none. Under PipeWire every failed attempt is therefore made again; a fault of ours
// fails every attempt there, and jackd runs the same tests by the strict rule.
#include "jack_server_log.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

// Runs attempt (whose gtest assertions are caught and held back) until it passes, fails
// in an attempt without late cycles (under jackd), or has failed maxAttempts times; the
// failures of the last attempt that counts are reported as they were.
inline void retryWhileJackRanLate(const std::function<void()> &attempt)
{
    constexpr int maxAttempts = 5;
    const char *server = std::getenv("TONOSCOPE_TEST_SERVER");
    const bool pipewire = server && std::string_view(server) == "pipewire";
    for (int round = 1;; ++round) {
        testing::TestPartResultArray failures;
        const long lateBefore = jackLateCyclesSoFar();
        {
            testing::ScopedFakeTestPartResultReporter hold(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            attempt();
        }
        const long late = jackLateCyclesSoFar() - lateBefore;
        bool failed = false;
        for (int i = 0; i < failures.size(); ++i)
            failed = failed || failures.GetTestPartResult(i).failed();
        if (failed && (late > 0 || pipewire) && round < maxAttempts) {
            std::printf("[ JACK     ] attempt %d failed while the server reported %ld late cycles%s; trying again\n",
                        round, late, pipewire ? " (PipeWire moves MIDI unreported too)" : "");
            std::fflush(stdout);
            continue;
        }
        for (int i = 0; i < failures.size(); ++i) {
            const testing::TestPartResult &failure = failures.GetTestPartResult(i);
            if (failure.failed())
                ADD_FAILURE_AT(failure.file_name() ? failure.file_name() : "?", failure.line_number())
                    << failure.message();
        }
        if (failed && late > 0)
            std::printf("[ JACK     ] the server reported %ld late cycles during the last attempt\n", late);
        return;
    }
}
