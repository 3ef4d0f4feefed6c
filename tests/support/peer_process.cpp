/*
 * Spawns the peer with its standard output redirected to a fresh temporary file, and tracks its
 * pid until the process is reaped. The file is deleted on destruction. A _pid of -1 marks a peer
 * that failed to start or was already reaped, and then stop() and wait() return -1.
 */
#include "peer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace tonoscope::test {

PeerProcess::PeerProcess(std::vector<std::string> argv)
{
    // mkstemp replaces the trailing XXXXXX in place, so pattern then holds the real path kept in
    // _outputPath.
    char pattern[] = "/tmp/tonoscope-peer-XXXXXX";
    const int fd = mkstemp(pattern);
    _outputPath = pattern;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    // The child gets the file as fd 1 and drops its extra copy of the descriptor.
    posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char *> args;
    for (auto &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) {
        _pid = -1;
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
    }
}

PeerProcess::~PeerProcess()
{
    if (_pid > 0)
        stop();
    std::remove(_outputPath.c_str());
}

int PeerProcess::stop()
{
    if (_pid <= 0)
        return -1;
    kill(_pid, SIGTERM);
    // A -1 here means the peer outlived SIGTERM for five seconds, so it is killed and reaped
    // without a time limit.
    int status = wait(5000);
    if (status == -1) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
    return status;
}

int PeerProcess::wait(int timeoutMs)
{
    if (_pid <= 0)
        return -1;
    // Polls every 10 ms: a timeout of 0 still makes one check, and 500 makes 51.
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string PeerProcess::output() const
{
    std::ifstream in(_outputPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<PeerProcess> startLastingPeer(const std::vector<std::string> &argv)
{
    for (int attempt = 1;; ++attempt) {
        auto peer = std::make_unique<PeerProcess>(argv);
        // A peer still running after 500 ms is kept. One that ended is started again, and the
        // third attempt is returned whatever happened to it.
        if (peer->wait(500) == -1 || attempt == 3)
            return peer;
        std::fprintf(stderr, "peer %s ended at once (%s); starting it again\n", argv.front().c_str(),
                     peer->output().c_str());
    }
}

std::string requireProgram(const std::string &name)
{
    const std::string command = "command -v " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << name << " is not installed; the jack tests need it (run ./dev.sh test to install packages)";
    // The failure is non-fatal, so the name is returned even when the program is missing.
    return name;
}

} // namespace tonoscope::test
