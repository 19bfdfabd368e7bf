#pragma once
// qzappserver started for a test on a free loopback port, with the registry (and database) it is
// given; stopped with SIGTERM. A database given gets the user kDaemonUser first (with qzjobs beside
// the daemon), so that clients can sign in.
#include "doubles/DaemonUsers.h"

#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz::test {

class AppServerDaemon {
public:
    // program: the daemon's path; database: QZ_TINSLEY_DB for it ("" leaves it unset); port 0: a free one.
    // options: further arguments of the daemon.
    AppServerDaemon(const std::string& program, const std::string& registry,
                    const std::string& database = "", int port = 0,
                    const std::vector<std::string>& options = {}) {
        if (!database.empty()) {
            const std::string folder = program.substr(0, program.rfind('/') + 1);
            AddDaemonUser(folder + "qzjobs", database, kDaemonUser, kDaemonPassword);
        }
        const std::string portText = std::to_string(port);
        std::vector<const char*> argv = {"qzappserver", "--port", portText.c_str(), "--bind", "127.0.0.1"};
        for (const std::string& o : options) argv.push_back(o.c_str());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close_range(3, ~0U, 0); // nothing of the test's: a daemon left behind holds none of its pipes
            setenv("QZ_REGISTRY", registry.c_str(), 1);
            if (!database.empty()) setenv("QZ_TINSLEY_DB", database.c_str(), 1);
            execv(program.c_str(), const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
        char line[200] = {0};
        if (stdout_ && std::fgets(line, sizeof line, stdout_))
            std::sscanf(line, "qzappserver listening on port %d", &port_);
    }
    ~AppServerDaemon() {
        if (pid_ > 0 && !stopped_) Stop();
        if (stdout_) std::fclose(stdout_);
    }
    AppServerDaemon(const AppServerDaemon&) = delete;
    AppServerDaemon& operator=(const AppServerDaemon&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // SIGKILL: the server stops as in a crash, with nothing finished.
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        stopped_ = true;
    }
    // SIGTERM; returns the exit status and the last line printed.
    int Stop(std::string* lastLine = nullptr) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        stopped_ = true;
        char line[200] = {0};
        if (stdout_ && std::fgets(line, sizeof line, stdout_) && lastLine) *lastLine = line;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    int port_ = 0;
    bool stopped_ = false;
};

} // namespace qz::test
