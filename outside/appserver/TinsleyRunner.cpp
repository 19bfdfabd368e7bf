/*
 * Runs stored jobs on a background thread. Each tick does the following in order: records the
 * workers that have ended and reads the server clock; marks as failed the runs of owners that are
 * gone; then claims due runs and launches a worker process for each while fewer than Workers are
 * active. Finish records a run and notifies its recipients. On shutdown, workers that outlast
 * StopWaitSeconds are killed. Runs are claimed under the name computer:pid:process start, so a
 * restarted server can tell its old runs from live ones.
 */
#include "outside/appserver/TinsleyRunner.h"

#include "outside/appserver/TinsleyClock.h"
#include "outside/appserver/TinsleyNotify.h"
#include "outside/appserver/TinsleyRequest.h"
#include "outside/appserver/TinsleyRunParams.h"
#include "outside/appserver/TinsleySchedule.h"
#include "outside/appserver/TinsleyWorker.h"
#include "outside/reportlib/ReportFolder.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/Library.h"
#include "platform/os/System.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qz {

namespace {

// Planned moments of a periodic schedule are looked at up to this many.
constexpr int kMaxPlanned = 1 << 20;

void Log(const AnsiString& text) {
    std::fprintf(stderr, "job runner: %s\n", text.c_str());
}

// Field 22 of /proc/PID/stat: the process's start, in clock ticks after boot; "" when it is gone.
AnsiString ProcessStart(const AnsiString& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(in, text)) return "";
    // The command name in parentheses may contain spaces or ')', so fields are split after the
    // last ')'. The first token there is field 3, and counting on to 22 gives the start.
    size_t at = text.rfind(')');
    if (at == std::string::npos) return "";
    std::istringstream fields(text.substr(at + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return field;
    return "";
}

// The runs of a job due at now.
DueRuns Due(const JobRecord& job, TDateTime now) {
    DueRuns due;
    if (job.Schedule.empty()) {
        // The queue's and immediate jobs are due when their turn comes; timed ones at their start.
        if (job.RunMode != 2 || job.StartTime <= now) due.Moments.push_back(job.StartTime);
        return due;
    }
    try {
        TJobSchedule schedule = DecodeJobSchedule(job.Schedule);
        std::vector<TDateTime> planned;
        // Asks for 16 moments, then 64, 256 and so on up to kMaxPlanned. It stops when the
        // schedule ends short of the count, the last moment lies after now, or the cap is reached.
        for (int count = 16;; count = std::min(count * 4, kMaxPlanned)) {
            planned = PlannedRuns(schedule, job.StartTime, count);
            if (static_cast<int>(planned.size()) < count || planned.back() > now || count == kMaxPlanned) break;
        }
        // Finished stays true only when every planned moment has passed and the schedule ended
        // short of the cap. At the cap with every moment passed, more may follow, so it is cleared
        // below.
        due.Finished = true;
        for (TDateTime moment : planned) {
            if (moment <= now) due.Moments.push_back(moment);
            else due.Finished = false;
        }
        if (static_cast<int>(planned.size()) == kMaxPlanned && planned.back() <= now) due.Finished = false;
    } catch (const std::exception& e) {
        due.Error = AnsiString("The schedule cannot be read: ") + e.what();
    }
    return due;
}

} // namespace

// Holds copies of the claimed run and its job, so the result can be recorded and notified later;
// the worker is owned here.
struct TJobRunner::TActive {
    RunRecord Run;
    JobRecord Job;
    AnsiString Report; // the report file the run is to write
    std::unique_ptr<TJobWorker> Worker;
};

TJobRunner::TJobRunner(TinsleyStore& store, TRunnerSettings settings)
    : store_(store), settings_(std::move(settings)), owner_(OwnerName()), workerProgram_(FindWorkerProgram()) {
    if (workerProgram_.empty()) Log("no worker program qzjobrun was found: runs will fail");
    // The thread starts last, once every member the loop uses is set. A missing worker program
    // does not stop the runner; each launch then fails.
    thread_ = std::thread([this] { Loop(); });
}

// Joining waits for Loop's final StopWorkers, so destruction can block for StopWaitSeconds plus
// the time needed to record the runs.
TJobRunner::~TJobRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TJobRunner::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

std::unique_ptr<TJobRunner> TJobRunner::StartFor(TinsleyStore& store) {
    TRunnerSettings settings = ReadRunnerSettings();
    if (!settings.Installed || !settings.Enabled) return nullptr;
    return std::make_unique<TJobRunner>(store, std::move(settings));
}

AnsiString TJobRunner::OwnerName() {
    const AnsiString pid = IntToStr(getpid());
    return GetComputerName() + ":" + pid + ":" + ProcessStart(pid);
}

// The name is split at its last two colons, so a computer name may contain colons: "srv:4321:9876"
// gives srv, 4321 and 9876. A name with fewer colons counts as gone and another machine's as
// alive. On this machine the process must exist with the recorded start, so a reused process id
// counts as gone.
bool TJobRunner::OwnerAlive(const AnsiString& owner) {
    size_t second = owner.rfind(':');
    size_t first = second == AnsiString::npos || second == 0 ? AnsiString::npos : owner.rfind(':', second - 1);
    if (first == AnsiString::npos) return false;
    if (owner.substr(0, first) != GetComputerName()) return true; // another machine's: cannot tell
    const AnsiString start = ProcessStart(owner.substr(first + 1, second - first - 1));
    return !start.empty() && start == owner.substr(second + 1);
}

void TJobRunner::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The lock is released during Tick, so Wake and the destructor never wait for a tick to
        // end.
        lock.unlock();
        try {
            Tick();
        } catch (const std::exception& e) {
            Log(AnsiString("the store could not be used: ") + e.what());
        }
        lock.lock();
        // Waits at most IntervalMs; the predicate also catches a wake or a stop that arrived
        // during the tick.
        wake_.wait_for(lock, std::chrono::milliseconds(settings_.IntervalMs), [this] { return stopping_ || woken_; });
        // A job stored just before the runner was stopped is still started (and then waited for).
        if (woken_) {
            woken_ = false;
            continue;
        }
        if (stopping_) break;
    }
    lock.unlock();
    StopWorkers();
}

void TJobRunner::Tick() {
    // Ended workers are recorded first, so their slots are free for the claims below.
    for (size_t i = 0; i < active_.size();) {
        TActive& a = *active_[i];
        if (a.Worker->Poll()) {
            Finish(a, a.Worker->Succeeded(), a.Worker->Message());
            active_.erase(active_.begin() + i);
        } else {
            ++i;
        }
    }
    std::optional<TDateTime> now = ServerNow();
    if (!now) {
        // The message is logged once per process. Ended workers are still recorded, but
        // interrupted runs are not failed and nothing new is claimed.
        static bool told = false;
        if (!told) Log("the clock file of QZ_SERVER_CLOCK cannot be read: nothing is started");
        told = true;
        return;
    }
    if (int failed = store_.FailInterrupted(*now, OwnerAlive))
        Log(IntToStr(failed) + " run(s) left running by a stopped server marked failed");
    while (static_cast<int>(active_.size()) < settings_.Workers) {
        const TDateTime at = *now;
        std::optional<RunRecord> run = store_.ClaimRun(*now, owner_, [at](const JobRecord& job) { return Due(job, at); });
        if (!run) break;
        Launch(*run);
    }
}

AnsiString TJobRunner::FindLibrary(const AnsiString& programme) const {
    for (const AnsiString& folder : settings_.WorkLibraryFolders) {
        // Each folder is joined to the name as it stands, and the folders are searched in order;
        // the first existing file wins.
        AnsiString file = ResolveLibraryName(folder + UpperCase(programme) + "S.DLL");
        if (FileExists(file)) return file;
    }
    return "";
}

void TJobRunner::Launch(const RunRecord& run) {
    auto active = std::make_unique<TActive>();
    active->Run = run;
    std::optional<JobRecord> job = store_.Job(run.JobNo);
    // A job that has disappeared fails its run directly through the store, without Finish or any
    // notification.
    if (!job) {
        store_.FinishRun(run.Id, kRunFailed, ServerNow().value_or(Now()), "", "the job is gone", "");
        return;
    }
    active->Job = *job;
    try {
        TRunParams params = MakeRunParams(*job, run);
        const AnsiString programme = UpperCase(job->Programme);
        const AnsiString name = ReportName(programme, IntToStr(job->JobNo), params.ReportJobNo, params.ExtName);
        // A report path is set only when a report folder is configured and the name is accepted as
        // a report name.
        if (!ReportFolder().empty() && IsReportName(name)) active->Report = ReportFolder() + name + ".pdf";
        const AnsiString library = FindLibrary(programme);
        if (library.empty())
            throw Exception("The server library " + programme + "S.DLL is in no work-library folder of the server settings");
        if (workerProgram_.empty()) throw Exception("No worker program qzjobrun was found");
        active->Worker = std::make_unique<TJobWorker>(workerProgram_, library, params.Params,
                                                      std::chrono::seconds(settings_.TimeLimitSeconds));
    } catch (const std::exception& e) {
        // Errors before the worker exists go through Finish, so the run is failed and its
        // recipients are told.
        Finish(*active, false, e.what());
        return;
    }
    active_.push_back(std::move(active));
}

void TJobRunner::Finish(TActive& a, bool succeeded, const AnsiString& message) {
    const TDateTime ended = ServerNow().value_or(Now());
    a.Run.State = succeeded ? kRunDone : kRunFailed;
    // A report is recorded only for a successful run whose file exists.
    a.Run.Report = succeeded && !a.Report.empty() && FileExists(a.Report) ? a.Report : AnsiString();
    a.Run.Message = message;
    // One-time jobs take Done or Failed; periodic jobs pass an empty state.
    const AnsiString jobState = a.Job.Schedule.empty() ? (succeeded ? kStateDone : kStateFailed) : "";
    store_.FinishRun(a.Run.Id, a.Run.State, ended, a.Run.Report, a.Run.Message, jobState);
    if (!succeeded) Log("job " + IntToStr(a.Job.JobNo) + " run " + IntToStr(a.Run.Seq) + " failed: " + message);
    for (const AnsiString& note : NotifyRun(store_, a.Job, a.Run, settings_.Mail, ended)) {
        Log("job " + IntToStr(a.Job.JobNo) + " run " + IntToStr(a.Run.Seq) + ": " + note);
        // Notes go to the log in UTF-8 and to the run's record in the job's code page.
        store_.AddRunNote(a.Run.Id, Utf8ToAnsi(note, a.Job.CodePage));
    }
}

void TJobRunner::StopWorkers() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(settings_.StopWaitSeconds);
    while (!active_.empty()) {
        for (size_t i = 0; i < active_.size();) {
            TActive& a = *active_[i];
            bool ended = a.Worker->Poll();
            // Workers still running at the deadline are killed, with the interruption text passed
            // to Kill.
            if (!ended && std::chrono::steady_clock::now() >= until) {
                a.Worker->Kill("interrupted: the server stopped during the run");
                ended = true;
            }
            if (ended) {
                try {
                    Finish(a, a.Worker->Succeeded(), a.Worker->Message());
                } catch (const std::exception& e) {
                    // A recording failure is only logged, so the remaining workers are still
                    // finished and removed.
                    Log(AnsiString("a run could not be recorded: ") + e.what());
                }
                active_.erase(active_.begin() + i);
            } else {
                ++i;
            }
        }
        if (!active_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace qz
