#pragma once
// The store of the module's server object: plans (per user, program and name), jobs, the users' rights
// and passwords, in one SQLite database. Every write runs in its own transaction; values are bound,
// never spliced into SQL. Texts are kept as the bytes the client sent. One store may be used by several
// threads; several stores (and processes) may share one database file.
#include "platform/core/Types.h"

#include <functional>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace qz {

struct PlanKey {
    AnsiString Name;
    AnsiString Creator;
    AnsiString Programme;
};

struct PlanRecord {
    PlanKey Key;
    AnsiString CreateDate; // YYYYMMDD
    AnsiString SCondition;
    AnsiString VCondition;
    int CodePage = 0; // of the texts; the server's code page when stored
};

struct JobRecord {
    long long JobNo = 0; // YYYYMMDD followed by the day's four-digit sequence
    AnsiString Programme;
    AnsiString Creator;
    AnsiString JobKind;
    int RunMode = 0;
    std::string Request;  // the request Variant, wire-encoded
    std::string Schedule; // a periodic job's schedule Variant, wire-encoded; empty otherwise
    AnsiString Computer;
    AnsiString State;
    TDateTime Submitted = 0;
    TDateTime StartTime = 0;
    TDateTime Updated = 0;
    AnsiString Message;
    int CodePage = 0; // of the request's texts; the server's code page when stored
};

// What a user may do in a program: the rights string (one "Y" or "N" a right) and the data limits,
// a limit kind and its entries. "*" as user or program stands for every one.
struct RightsRecord {
    AnsiString User;
    AnsiString Programme;
    AnsiString Rights;
    AnsiString LimitKind;
    std::vector<AnsiString> Limits;
};

// The states of a run of a job.
inline constexpr const char* kRunQueued = "queued";   // an extra run asked for, not yet started
inline constexpr const char* kRunRunning = "running";
inline constexpr const char* kRunDone = "done";
inline constexpr const char* kRunFailed = "failed";
inline constexpr const char* kRunMissed = "missed";   // planned while no server ran; a later one ran

// One run of a job: a planned moment of its schedule (its start for a one-time job), or an extra run.
struct RunRecord {
    long long Id = 0;
    long long JobNo = 0;
    TDateTime Planned = 0;
    int Seq = 0; // 1, 2, ... within the job
    bool Extra = false;
    AnsiString State;
    TDateTime Started = 0, Ended = 0;
    AnsiString Report;  // the report file, "" when none was written
    AnsiString Message; // the run's message and notes, in the job's code page
    AnsiString Owner;   // the runner that claimed it
};

// What is due of a job at a moment: its planned moments up to then, oldest first; Finished when
// none is planned after; Error when the job cannot be planned at all.
struct DueRuns {
    std::vector<TDateTime> Moments;
    bool Finished = false;
    AnsiString Error;
};
using DuePlanner = std::function<DueRuns(const JobRecord&)>;

struct MessageRecord {
    AnsiString User;
    long long JobNo = 0;
    int Seq = 0;
    TDateTime Sent = 0;
    AnsiString Text;
    int CodePage = 0;
};

struct OutboxRecord {
    AnsiString Mobile;
    long long JobNo = 0;
    int Seq = 0;
    TDateTime Queued = 0;
    AnsiString Text;
    int CodePage = 0;
};

// Jobs a day can number.
inline constexpr int kJobsPerDay = 9999;

class TinsleyStore {
public:
    enum class TOpen { Create, ReadOnly };
    // Opens the database, creating it when needed unless read-only (an existing store only); raises
    // EOleError with the reason.
    explicit TinsleyStore(const AnsiString& fileName, TOpen open = TOpen::Create);
    ~TinsleyStore();
    TinsleyStore(const TinsleyStore&) = delete;
    TinsleyStore& operator=(const TinsleyStore&) = delete;

    // QZ_TINSLEY_DB, else tinsley.db in the server installation's folder (ServerPath of the registry),
    // else in the user's data folder.
    static AnsiString DefaultFileName();
    // "$XDG_DATA_HOME/rovanc/", else "~/.local/share/rovanc/".
    static AnsiString UserDataFolder();
    const AnsiString& FileName() const { return fileName_; }

    // Plans of one user and program, by name.
    std::vector<PlanRecord> Plans(const AnsiString& creator, const AnsiString& programme);
    // Every plan, by user, program and name.
    std::vector<PlanRecord> AllPlans();
    bool PlanExists(const PlanKey& key);
    // These answer "" on success, else the reason.
    AnsiString InsertPlan(const PlanRecord& plan, bool replace);
    AnsiString DeletePlan(const PlanKey& key);
    AnsiString RenamePlan(const PlanKey& from, const PlanKey& to);

    // Called after a job is stored (the runner looks at the store at once); set before other threads
    // use the store.
    void OnJobAdded(std::function<void()> handler) { jobAdded_ = std::move(handler); }
    // Stores a new job and returns its number: the date of its submission as YYYYMMDD followed by
    // the next sequence number of that day (from 0001). Raises EOleError when the day has none left.
    long long AddJob(const JobRecord& job);
    // False when there is no such job.
    bool UpdateJob(long long jobNo, const AnsiString& state, const AnsiString& message, TDateTime when);
    std::optional<JobRecord> Job(long long jobNo);
    // Every job, oldest first.
    std::vector<JobRecord> Jobs();

    // Runs. Claims the next run due at now for the runner owner, in one transaction: an extra run
    // asked for, else the first job due (the queue's first job only while no queued job runs; the
    // latest planned moment of a periodic job, earlier unrecorded ones recorded as missed). A job
    // with a run under way is not claimed again; (job, planned moment) is claimed once only.
    std::optional<RunRecord> ClaimRun(TDateTime now, const AnsiString& owner, const DuePlanner& due);
    // Ends a run; a one-time job takes jobState ("" leaves the job as it is).
    void FinishRun(long long runId, const AnsiString& state, TDateTime ended, const AnsiString& report,
                   const AnsiString& message, const AnsiString& jobState);
    // Adds a line to the message of a run.
    void AddRunNote(long long runId, const AnsiString& note);
    // Runs left running by runners no longer alive become failed, and so do their one-time jobs.
    // Answers the number of runs failed.
    int FailInterrupted(TDateTime now, const std::function<bool(const AnsiString& owner)>& alive);
    // Asks for an extra run of a job; "" on success, else the reason.
    AnsiString AddExtraRun(long long jobNo, TDateTime now);
    std::vector<RunRecord> Runs(long long jobNo);

    // Notifications: server messages of users and the SMS outbox.
    void AddMessage(const MessageRecord& message);
    void AddOutbox(const OutboxRecord& sms);
    // The messages of a user, compared in UTF-8; oldest first.
    std::vector<MessageRecord> Messages(const AnsiString& userUtf8);
    std::vector<OutboxRecord> Outbox();

    // The rights of a user in a program: the user's own for the program, else the user's for every
    // program, else every user's for the program, else every user's for every program.
    std::optional<RightsRecord> Rights(const AnsiString& user, const AnsiString& programme);
    // Stores the rights of a user and program, replacing what was stored for them.
    void SetRights(const RightsRecord& rights);

    // The users who may sign in to the daemon: a password hash (libsodium's crypto_pwhash_str form) by
    // user code, compared as bytes.
    std::optional<AnsiString> PasswordHash(const AnsiString& user);
    void SetPasswordHash(const AnsiString& user, const AnsiString& hash);

private:
    class Statement;
    class Transaction;
    void Exec(const char* sql);
    void AddColumn(const char* table, const char* column, const char* declaration);
    bool HasColumn(const char* table, const char* column);
    AnsiString Columns(const char* columns) const;
    std::optional<RightsRecord> StoredRights(const AnsiString& user, const AnsiString& programme);
    std::vector<PlanRecord> ReadPlans(Statement& s);
    std::vector<JobRecord> ReadJobs(Statement& s);
    std::vector<RunRecord> ReadRuns(Statement& s);
    RunRecord InsertRun(long long jobNo, TDateTime planned, bool extra, const AnsiString& state,
                        TDateTime started, const AnsiString& owner, const AnsiString& message);
    std::optional<RunRecord> ClaimExtraRun(TDateTime now, const AnsiString& owner);
    bool HasRunningRun(long long jobNo);

    AnsiString fileName_;
    std::function<void()> jobAdded_;
    sqlite3* db_ = nullptr;
    bool codePageColumns_ = true;
    bool scheduleColumn_ = true;
    bool runTables_ = true;
    // Calls from several threads take turns: a transaction is one connection's at a time.
    std::recursive_mutex mutex_;
};

} // namespace qz
