#pragma once
// What the test server (with_jack_server.sh, with_pipewire_server.sh) has logged so far.
#include <cstdlib>
#include <fstream>
#include <string>

// Cycles the server has reported a client late in so far; 0 outside the test server scripts.
// What a client late for its cycle should have read in it is lost before any code of
// ours sees it. jackd logs each such cycle as an XRun of its engine; PipeWire, at the
// info level its test server runs with, as a client too slow for its driver.
inline long jackLateCyclesSoFar()
{
    const char *path = std::getenv("TONOSCOPE_JACK_LOG");
    if (!path)
        return 0;
    std::ifstream log(path);
    long late = 0;
    for (std::string line; std::getline(log, line);) {
        late += line.find("JackEngine::XRun") != std::string::npos;
        late += line.find("client too slow!") != std::string::npos;
    }
    return late;
}
