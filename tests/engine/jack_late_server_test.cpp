// The engine told to use JACK before any server runs (a user who starts the server after
// Tonoscope). Its own runner: the engine starts once per process, and here it must start
// while the runner's server is stopped.
#include "jack_fixture.h"

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using namespace std::chrono_literals;

TEST_F(JackEngine, AnEngineStartedBeforeTheServerWaitsAndAttachesWhenOneStarts)
{
    controlJackServer("--stop");
    const std::string id = "jack:seqLate:out";
    const std::string refused = errorOf(callWithPort(FunctionId::ConnectInput, id));
    EXPECT_NE(refused.find("no JACK server runs"), std::string::npos) << refused;
    EXPECT_TRUE(listInputs().empty());

    controlJackServer("--start");
    PeerProcess seq(seqArgs("seqLate", "66"));
    ASSERT_TRUE(waitForPort(true, id, true, 15s)) << "the engine did not attach to the server that started";
    expectOk(callWithPort(FunctionId::ConnectInput, id));
    const auto events = waitForEvents(newestSeq(), 4);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front().source, id);
    EXPECT_EQ(events.front().note, 66);
    expectOk(callWithPort(FunctionId::DisconnectInput, id));
}
