#pragma once
// A MIDI program no one here wrote, run as a real peer of the engine: started with
// posix_spawn, its standard output captured to a file, stopped when the test ends.
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tonoscope::test {

class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> argv);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Sends SIGTERM and waits; returns the exit status as waitpid reports it.
    int stop();
    // Waits for the program to end by itself (up to timeoutMs); -1 on time-out.
    int wait(int timeoutMs);
    std::string output() const;

private:
    pid_t _pid = -1;
    std::string _outputPath;
};

// A peer that runs until stopped (a jack_midiseq), started again when it ends at once: a
// JACK client may fail to open while the server is busy with other clients coming and
// going ("JACK server not running?"), which says nothing about the code under test.
std::unique_ptr<PeerProcess> startLastingPeer(const std::vector<std::string> &argv);

// Fails with a clear message when a program the jack tests need is not installed.
std::string requireProgram(const std::string &name);

} // namespace tonoscope::test
