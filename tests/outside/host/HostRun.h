#pragma once
// Runs the reference host as a user does, from a folder, with what it prints on standard output and its
// exit status.
#include "doubles/XServer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace qz::test {

struct HostRun {
    std::string output;
    int status = -1; // the exit status; -1 when the host did not exit normally
};

// Runs a command line of the shell, with what it prints on standard output and its exit status.
inline HostRun RunProgram(const std::string& command) {
    HostRun run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) run.output += buf.data();
    int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// With QZ_TEST_ON_X set, sessions meant to run headless run on an X server of the test's own (Xvfb) with
// the SDL display instead, so that every scripted session is shown on a real display too.
inline std::string SessionDisplay(std::string environment) {
    const char* onX = std::getenv("QZ_TEST_ON_X");
    const std::string headless = "QZ_DISPLAY=headless";
    size_t at = environment.find(headless);
    if (!onX || !*onX || at == std::string::npos) return environment;
    static std::unique_ptr<TestXServer> server;
    if (!server) {
        server = std::make_unique<TestXServer>();
        if (!server->Start()) {
            ADD_FAILURE() << "QZ_TEST_ON_X is set, but Xvfb did not start";
            return environment;
        }
    }
    return environment.replace(at, headless.size(), "DISPLAY=" + server->Display() + " QZ_DISPLAY=sdl");
}

// environment: "NAME=value ..." put before the command; arguments are given to qzhost as they stand.
inline HostRun RunHost(const std::string& dir, const std::string& environment, const std::string& args) {
    return RunProgram("cd '" + dir + "' && " + SessionDisplay(environment) + " timeout 120 " QZ_BIN_DIR "/qzhost " +
                      args);
}

} // namespace qz::test
