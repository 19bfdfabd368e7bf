#pragma once
// The job runner of a store: a thread that looks at the store at each tick and runs what is due, each
// run in a worker process (TJobWorker), a bounded number at once: the queue's jobs one after the
// other in job-number order, immediate jobs at once, timed jobs at their start, periodic jobs at each
// planned run, extra runs asked for with "qzjobs run-now". Jobs the client registered to run itself
// are never run. Several runners may share a database file: each run is claimed once.
#include "outside/appserver/TinsleySettings.h"
#include "outside/appserver/TinsleyStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qz {

class TJobWorker;

class TJobRunner {
public:
    TJobRunner(TinsleyStore& store, TRunnerSettings settings);
    // Stops: no new runs; runs under way are given the settings' StopWait, then killed and failed.
    ~TJobRunner();
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;

    // Looks at the store now rather than at the next tick.
    void Wake();
    // A runner for the store when the server installation has settings and the runner is not switched
    // off (QZ_JOB_RUNNER=0, or Enabled=0 in [JobRunner]); nullptr otherwise.
    static std::unique_ptr<TJobRunner> StartFor(TinsleyStore& store);
    // This process's name as the owner of the runs it claims: host, process id and start time.
    static AnsiString OwnerName();
    // False for an owner of this machine whose process is gone.
    static bool OwnerAlive(const AnsiString& owner);

private:
    struct TActive;
    void Loop();
    void Tick();
    void Launch(const RunRecord& run);
    void Finish(TActive& active, bool succeeded, const AnsiString& message);
    AnsiString FindLibrary(const AnsiString& programme) const;
    void StopWorkers();

    TinsleyStore& store_;
    TRunnerSettings settings_;
    AnsiString owner_;
    AnsiString workerProgram_;
    std::vector<std::unique_ptr<TActive>> active_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;
};

} // namespace qz
