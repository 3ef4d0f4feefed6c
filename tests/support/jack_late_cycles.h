#pragma once
// For tests whose every message, or whose timing to the cycle, only JACK can promise:
// a client the machine woke too late for its cycle loses what was written in it, and
// reads what comes later a cycle or more late, before any code of ours sees it. The
// test server's log (with_jack_server.sh) names every such cycle, so an attempt that
// fails can be told apart: while the server reported no late cycle, a failure is ours
// and stands; in an attempt during which it did, the attempt is made again (at most
// five in all) and the test output says why. PipeWire's JACK library on a small machine
// leaves a plain reader such as jack_midi_dump a cycle late about once in five seconds
// (seen with two JACK example clients alone), so a run of several seconds needs a few
// tries to meet none.
#include "jack_server_log.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

// Runs attempt (whose gtest assertions are caught and held back) until it passes, fails
// in an attempt without late cycles, or has failed maxAttempts times; the failures of
// the last attempt that counts are reported as they were.
inline void retryWhileJackRanLate(const std::function<void()> &attempt)
{
    constexpr int maxAttempts = 5;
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
        if (failed && late > 0 && round < maxAttempts) {
            std::printf("[ JACK     ] attempt %d failed while the server reported %ld late cycles; trying again\n",
                        round, late);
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
