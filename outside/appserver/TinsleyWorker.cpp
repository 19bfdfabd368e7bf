/*
 * Runs one job in a child process started with posix_spawn. The constructor writes the parameter
 * Variant, wire-encoded, to a temporary file and passes the library, the parameter file, the
 * result file and this process's id as arguments. The caller then calls Poll until it returns
 * true, and only then reads Succeeded and Message. Poll reaps the child without blocking and kills
 * it once the steady-clock deadline passes; Ended turns the exit status and the result file into
 * the outcome. Kill and the destructor both kill and reap a child still running, and the
 * destructor also deletes the two files.
 */
#include "outside/appserver/TinsleyWorker.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"
#include "platform/os/System.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qz {

namespace {

AnsiString ReadFile(const AnsiString& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

AnsiString FindWorkerProgram() {
    const char* env = std::getenv("QZ_JOBRUN");
    if (env && *env) return env;
    // The library folder is the folder of the module that contains this function itself.
    const AnsiString library = ExtractFilePath(GetModuleFileName(reinterpret_cast<const void*>(&FindWorkerProgram)));
    const AnsiString candidates[] = {ExtractFilePath(GetHostFileName()) + "qzjobrun", library + "qzjobrun",
                                     library + "../bin/qzjobrun"};
    // The first executable candidate found is used.
    for (const AnsiString& c : candidates)
        if (access(c.c_str(), X_OK) == 0) return c;
    return "";
}

TJobWorker::TJobWorker(const AnsiString& program, const AnsiString& library, const Variant& params,
                       std::chrono::seconds timeLimit)
    : timeLimit_(timeLimit) {
    paramsFile_ = CreateTempFile("qzrun");
    resultFile_ = CreateTempFile("qzrun");
    WireWriter w;
    w.Var(params);
    std::ofstream(paramsFile_, std::ios::binary | std::ios::trunc) << w.Data();
    // The worker compares this id with its parent's and quits when they differ.
    const AnsiString parent = IntToStr(getpid());
    const char* argv[] = {"qzjobrun", library.c_str(), paramsFile_.c_str(), resultFile_.c_str(), parent.c_str(),
                          nullptr};
    // posix_spawn returns its error number and does not set errno, which is why strerror takes rc.
    int rc = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (rc != 0) {
        pid_ = -1;
        // A constructor that throws gets no destructor call, so both files are removed here.
        std::remove(paramsFile_.c_str());
        std::remove(resultFile_.c_str());
        throw Exception("Cannot start the worker " + program + ": " + std::strerror(rc));
    }
    deadline_ = std::chrono::steady_clock::now() + timeLimit;
}

TJobWorker::~TJobWorker() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(paramsFile_.c_str());
    std::remove(resultFile_.c_str());
}

bool TJobWorker::Poll() {
    if (pid_ <= 0) return true;
    int status = 0;
    // With WNOHANG the call returns 0 while the child is still running.
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        Ended(status);
        return true;
    }
    // EINTR counts as still running and falls through to the deadline check.
    if (done < 0 && errno != EINTR) {
        pid_ = -1;
        message_ = "The worker was lost";
        return true;
    }
    if (std::chrono::steady_clock::now() >= deadline_) {
        Kill("The run took longer than its limit of " + IntToStr(timeLimit_.count()) + " seconds and was stopped");
        return true;
    }
    return false;
}

void TJobWorker::Kill(const AnsiString& reason) {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // The wait reaps the killed child so that no zombie is left behind.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    succeeded_ = false;
    message_ = reason;
}

void TJobWorker::Ended(int status) {
    pid_ = -1;
    // The worker writes its failure reason to this file, so it is read whatever the status.
    message_ = ReadFile(resultFile_);
    if (WIFEXITED(status)) {
        succeeded_ = WEXITSTATUS(status) == 0;
        if (!succeeded_ && message_.empty())
            message_ = "The worker ended with status " + IntToStr(WEXITSTATUS(status));
    } else {
        succeeded_ = false;
        int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        message_ = "The run crashed (" + AnsiString(strsignal(signal)) + ")";
    }
}

} // namespace qz
