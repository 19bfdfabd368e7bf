/*
 * Keeps plans, jobs, their runs, user rights, password hashes, messages and an outbox in one
 * SQLite file. The data methods take mutex_, and those that write open a Transaction, which starts
 * with BEGIN IMMEDIATE. Statement binds parameters in call order and reads columns back by
 * position. Opening for writing creates or widens the schema; opening read-only instead notes
 * which later columns exist, and Columns puts constants in place of the missing ones. ClaimRun
 * hands out the next run, FinishRun and AddRunNote record its end and its notes, and
 * FailInterrupted ends running runs whose owner is no longer alive.
 */
#include "outside/appserver/TinsleyStore.h"

#include "outside/appserver/TinsleyRequest.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"

#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz {

namespace {

// Counted in bytes of the name as stored.
constexpr int kMaxPlanName = 20; // bytes

// Runs whenever a store is opened for writing; IF NOT EXISTS keeps existing tables and their data.
// The CODEPAGE and SCHEDULE columns are not declared here: the constructor adds them with
// AddColumn, so old and new stores end up with the same columns.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS PLANS (
  NCONDITION BLOB NOT NULL,
  CREATOR BLOB NOT NULL,
  PROGRAMME BLOB NOT NULL,
  CREATE_DATE BLOB NOT NULL,
  SCONDITION BLOB NOT NULL,
  VCONDITION BLOB NOT NULL,
  PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME));
CREATE TABLE IF NOT EXISTS JOBS (
  JOBNO INTEGER PRIMARY KEY AUTOINCREMENT,
  PROGRAMME BLOB NOT NULL,
  CREATOR BLOB NOT NULL,
  JOBKIND BLOB NOT NULL,
  RUNMODE INTEGER NOT NULL,
  REQUEST BLOB NOT NULL,
  COMPUTER BLOB NOT NULL,
  STATE BLOB NOT NULL,
  SUBMITTED REAL NOT NULL,
  START_TIME REAL NOT NULL,
  UPDATED REAL NOT NULL,
  MESSAGE BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS RIGHTS (
  USERCODE BLOB NOT NULL,
  PROGRAMME BLOB NOT NULL,
  RIGHTS BLOB NOT NULL,
  LIMITKIND BLOB NOT NULL,
  LIMITS BLOB NOT NULL,
  PRIMARY KEY (USERCODE, PROGRAMME));
CREATE TABLE IF NOT EXISTS RUNS (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  JOBNO INTEGER NOT NULL,
  PLANNED REAL NOT NULL,
  SEQ INTEGER NOT NULL,
  EXTRA INTEGER NOT NULL,
  STATE BLOB NOT NULL,
  STARTED REAL NOT NULL,
  ENDED REAL NOT NULL,
  REPORT BLOB NOT NULL,
  MESSAGE BLOB NOT NULL,
  OWNER BLOB NOT NULL,
  UNIQUE (JOBNO, PLANNED));
CREATE TABLE IF NOT EXISTS MESSAGES (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  USERCODE BLOB NOT NULL,
  JOBNO INTEGER NOT NULL,
  SEQ INTEGER NOT NULL,
  SENT REAL NOT NULL,
  TEXT BLOB NOT NULL,
  CODEPAGE INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS USERS (
  USERCODE BLOB NOT NULL PRIMARY KEY,
  PASSWORD_HASH BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS OUTBOX (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MOBILE BLOB NOT NULL,
  JOBNO INTEGER NOT NULL,
  SEQ INTEGER NOT NULL,
  QUEUED REAL NOT NULL,
  TEXT BLOB NOT NULL,
  CODEPAGE INTEGER NOT NULL);
)";
// ReadRuns reads this column order by index. Columns never rewrites it, so it goes into queries as
// it is.
const char* const kRunColumns =
    "ID, JOBNO, PLANNED, SEQ, EXTRA, STATE, STARTED, ENDED, REPORT, MESSAGE, OWNER";

// ReadPlans reads this order by index, and InsertPlan uses it as its INSERT column list. Columns
// can swap CODEPAGE for a constant when a read-only store lacks that column.
const char* const kPlanColumns =
    "NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION, CODEPAGE";
// ReadJobs reads this order by index. In a store read as it is, Columns may replace CODEPAGE and
// SCHEDULE with constants.
const char* const kJobColumns = "JOBNO, PROGRAMME, CREATOR, JOBKIND, RUNMODE, REQUEST, COMPUTER, STATE, "
                                "SUBMITTED, START_TIME, UPDATED, MESSAGE, CODEPAGE, SCHEDULE";
// The limits of a rights record, one after the other, each followed by this character.
const char kLimitEnd = '\x03';

// A record's code page, or this server's when the record names none.
long long StoredCodePage(int codePage) {
    // A code page of 0 means none was given, so a record with 0 is stored with SystemCodePage(),
    // while one with 65001 keeps 65001.
    return codePage ? codePage : SystemCodePage();
}

// The columns list with a missing column replaced by the value it stands for.
AnsiString Without(const AnsiString& columns, const char* column, const char* value) {
    AnsiString list = columns;
    // Only the first occurrence is replaced. For example, Without("TEXT, CODEPAGE", "CODEPAGE",
    // "936") gives "TEXT, 936", so the query yields the constant at that position and the
    // index-based readers stay aligned. A list without the column is returned unchanged.
    size_t at = list.find(column);
    if (at != AnsiString::npos) list.replace(at, std::char_traits<char>::length(column), value);
    return list;
}

// The first number of a day's jobs, less one: YYYYMMDD0000.
long long DayBase(TDateTime submitted) {
    Word year, month, day;
    // A time that does not decode to a date throws here, before any job number is derived from it.
    if (!TryDecodeDate(submitted, year, month, day))
        throw EOleError("The job's submission time is outside the calendar");
    // The date's eight digits are followed by four zeros, and AddJob numbers a day's jobs from
    // base + 1 to base + kJobsPerDay.
    return (year * 10000LL + month * 100 + day) * 10000LL;
}

// Every limit is followed by kLimitEnd, the last one included. An empty vector therefore gives an
// empty string, and a single empty limit gives one end mark, which SplitLimits reads back as one
// empty limit.
std::string JoinLimits(const std::vector<AnsiString>& limits) {
    std::string text;
    for (const AnsiString& limit : limits) text += limit + kLimitEnd;
    return text;
}

std::vector<AnsiString> SplitLimits(const std::string& text) {
    std::vector<AnsiString> limits;
    size_t from = 0;
    // Text after the last end mark is dropped. For example, "a", end mark, "b", end mark gives the
    // limits a and b, while "a" alone gives none.
    for (size_t end; (end = text.find(kLimitEnd, from)) != std::string::npos; from = end + 1)
        limits.push_back(text.substr(from, end - from));
    return limits;
}

// Returns the error text, or an empty string when the name may be used; a name that trims to
// nothing counts as empty.
AnsiString CheckName(const AnsiString& name) {
    if (Trim(name).empty()) return "The plan name is empty";
    // size() counts bytes, so the limit is in bytes whatever the code page.
    if (static_cast<int>(name.size()) > kMaxPlanName)
        return "The plan name '" + name + "' is longer than " + IntToStr(kMaxPlanName) + " characters";
    return "";
}

} // namespace

// A prepared statement; texts are bound as blobs so that their bytes come back unchanged.
class TinsleyStore::Statement {
public:
    // A preparation error throws with the connection's message. index_ starts at 0, so the first
    // Bind fills parameter 1.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(const std::string& v) {
        // Because ++index_ numbers parameters by call order, the Bind calls must follow the order
        // of the ? marks. SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may
        // be passed.
        Check(sqlite3_bind_blob(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(long long v) {
        Check(sqlite3_bind_int64(stmt_, ++index_, v));
        return *this;
    }
    Statement& Bind(double v) {
        Check(sqlite3_bind_double(stmt_, ++index_, v));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        // Any result other than a row or done, such as a busy timeout or a constraint violation,
        // throws.
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    std::string Text(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        int n = sqlite3_column_bytes(stmt_, col);
        // A NULL column and a zero-length blob both come back as an empty string.
        return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }
    // A NULL column reads as 0, and the MAX lookups in AddJob and InsertRun rely on this.
    long long Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() { throw EOleError(AnsiString("Plan and job store: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

// BEGIN IMMEDIATE on construction; rolled back unless committed.
class TinsleyStore::Transaction {
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so no other connection can write between
    // this transaction's reads and its commit. When the lock is held elsewhere, it waits up to the
    // busy timeout and then throws.
    explicit Transaction(TinsleyStore& store) : store_(store) { store_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Runs on every exit without Commit, including early returns with an error text and
        // exceptions. Its result is ignored because a destructor must not throw.
        if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        store_.Exec("COMMIT");
        // done_ is set only after COMMIT succeeds, so a failed COMMIT still ends in a rollback.
        done_ = true;
    }

private:
    TinsleyStore& store_;
    bool done_ = false;
};

namespace {

// The folders of path that are missing, made for the owner only.
void MakeOwnerFolders(const AnsiString& path) {
    // Starting at 1 skips the root slash. Each prefix before a slash is made, so a path ending in
    // / makes its last folder too: "/a/b/" tries "/a" and "/a/b". mkdir errors, such as an
    // existing folder, are ignored.
    for (size_t at = path.find('/', 1); at != AnsiString::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
}

// A new store file is readable by its owner only (SQLite gives its journals the same permissions).
void CreateOwnerFile(const AnsiString& fileName) {
    if (fileName.empty() || fileName[0] == ':') return; // SQLite's own names (":memory:")
    // O_EXCL leaves an existing file and its permissions untouched, and O_NOFOLLOW refuses a
    // symbolic link as the last component. A failed open is ignored here and left for
    // sqlite3_open_v2 to report.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

} // namespace

// A symbolic link is refused. A new file is the owner's only, and so is the user's data folder of the
// default store when it is made.
TinsleyStore::TinsleyStore(const AnsiString& fileName, TOpen open) : fileName_(fileName) {
    // Only Create makes the folder and the owner-only file; the other modes go straight to
    // sqlite3_open_v2.
    if (open == TOpen::Create) {
        // The folders are made only for the default per-user file, never for a file named
        // elsewhere.
        if (fileName == UserDataFolder() + "tinsley.db") MakeOwnerFolders(UserDataFolder());
        CreateOwnerFile(fileName);
    }
    int flags = open == TOpen::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // FULLMUTEX serialises use of the connection across threads, and NOFOLLOW makes SQLite refuse
    // a symbolic link as the file name.
    int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
        // db_ can be set even when opening fails, and then holds the more specific message;
        // otherwise the message comes from the result code alone.
        AnsiString reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EOleError("Cannot open the plan and job store " + fileName + ": " + reason);
    }
    // A statement waits up to 10 seconds for another connection's lock before it fails with busy.
    sqlite3_busy_timeout(db_, 10000);
    try {
        if (open == TOpen::ReadOnly) {
            // A file that is no store of ours fails here rather than at the first query.
            codePageColumns_ = HasColumn("JOBS", "CODEPAGE") && HasColumn("PLANS", "CODEPAGE");
            scheduleColumn_ = HasColumn("JOBS", "SCHEDULE");
            // Without these tables, Runs, Messages and Outbox return empty lists.
            runTables_ = HasColumn("RUNS", "OWNER") && HasColumn("MESSAGES", "TEXT");
            // Preparing with LIMIT 0 checks that the tables and columns exist without reading a
            // row; a missing one throws from the Statement constructor.
            Statement jobs(db_, ("SELECT " + Columns(kJobColumns) + " FROM JOBS LIMIT 0").c_str());
            Statement plans(db_, ("SELECT " + Columns(kPlanColumns) + " FROM PLANS LIMIT 0").c_str());
            return;
        }
        // Schema creation and the column additions share one transaction, so another connection
        // never sees a half-upgraded store.
        Transaction t(*this);
        Exec(kSchema);
        // Stores made before texts carried their code page hold simplified-Chinese texts.
        AddColumn("PLANS", "CODEPAGE", "INTEGER NOT NULL DEFAULT 936");
        AddColumn("JOBS", "CODEPAGE", "INTEGER NOT NULL DEFAULT 936");
        // Existing jobs get an empty schedule, which ClaimRun, FinishRun and FailInterrupted treat
        // as a job without a schedule.
        AddColumn("JOBS", "SCHEDULE", "BLOB NOT NULL DEFAULT x''");
        t.Commit();
    } catch (...) {
        // A throwing constructor does not run the destructor, so the connection is closed here
        // before rethrowing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

// Table and column are pasted into the SQL text, not bound; every caller here passes literals. A
// missing table gives no rows and therefore false.
bool TinsleyStore::HasColumn(const char* table, const char* column) {
    Statement s(db_,
                (AnsiString("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = '" + column + "'")
                    .c_str());
    return s.Step();
}

// The columns of a query; a store read as it is, made before a column existed, gives what the column
// stands for: 936 for the code page, no schedule.
AnsiString TinsleyStore::Columns(const char* columns) const {
    AnsiString list = columns;
    if (!codePageColumns_) list = Without(list, "CODEPAGE", "936");
    if (!scheduleColumn_) list = Without(list, "SCHEDULE", "x''");
    return list;
}

// Adding a column only when it is absent lets a store be reopened any number of times.
void TinsleyStore::AddColumn(const char* table, const char* column, const char* declaration) {
    if (HasColumn(table, column)) return;
    Exec((AnsiString("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration).c_str());
}

TinsleyStore::~TinsleyStore() {
    sqlite3_close(db_);
}

// Lookup order: a non-empty QZ_TINSLEY_DB first, then ServerPath under the machine key, then the
// user's data folder.
AnsiString TinsleyStore::DefaultFileName() {
    const char* env = std::getenv("QZ_TINSLEY_DB");
    if (env && *env) return env;
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (registry.OpenKeyReadOnly("Software\\Qz\\Corvane")) {
        AnsiString folder = registry.ReadString("ServerPath");
        // An empty ServerPath falls through to the user's data folder.
        if (!folder.empty()) return IncludeTrailingPathDelimiter(folder) + "tinsley.db";
    }
    return UserDataFolder() + "tinsley.db";
}

AnsiString TinsleyStore::UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is an absolute path.
    if (data && *data == '/') return AnsiString(data) + "/rovanc/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        // Without HOME and without a passwd entry, home is empty and the result becomes
        // /.local/share/rovanc/.
        home = user && user->pw_dir ? user->pw_dir : "";
    }
    // The result always ends in /, so callers append a file name directly.
    return AnsiString(home) + "/.local/share/rovanc/";
}

void TinsleyStore::Exec(const char* sql) {
    char* error = nullptr;
    // sqlite3_exec runs every statement in sql, which is how kSchema creates all its tables in one
    // call.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message from sqlite3_exec is preferred. It is freed before throwing because SQLite
        // allocated it.
        AnsiString reason = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw EOleError("Plan and job store: " + reason);
    }
}

std::vector<PlanRecord> TinsleyStore::Plans(const AnsiString& creator, const AnsiString& programme) {
    std::lock_guard lock(mutex_);
    Statement s(db_, ("SELECT " + Columns(kPlanColumns) +
                      " FROM PLANS WHERE CREATOR = ? AND PROGRAMME = ? ORDER BY NCONDITION")
                         .c_str());
    // Creator and programme must match byte for byte, since both sides are blobs.
    s.Bind(creator).Bind(programme);
    return ReadPlans(s);
}

std::vector<PlanRecord> TinsleyStore::AllPlans() {
    std::lock_guard lock(mutex_);
    Statement s(
        db_,
        ("SELECT " + Columns(kPlanColumns) + " FROM PLANS ORDER BY CREATOR, PROGRAMME, NCONDITION").c_str());
    return ReadPlans(s);
}

std::vector<PlanRecord> TinsleyStore::ReadPlans(Statement& s) {
    std::vector<PlanRecord> plans;
    // Positions follow kPlanColumns; column 6 is the code page, or the constant 936 in an older
    // store.
    while (s.Step())
        plans.push_back(
            {{s.Text(0), s.Text(1), s.Text(2)}, s.Text(3), s.Text(4), s.Text(5), static_cast<int>(s.Int(6))});
    return plans;
}

// Starts no transaction of its own; InsertPlan and RenamePlan call it inside theirs.
bool TinsleyStore::PlanExists(const PlanKey& key) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT 1 FROM PLANS WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(key.Name).Bind(key.Creator).Bind(key.Programme);
    return s.Step();
}

AnsiString TinsleyStore::InsertPlan(const PlanRecord& plan, bool replace) {
    std::lock_guard lock(mutex_);
    // Errors are returned as text, and an empty string means success; only SQL failures throw.
    AnsiString error = CheckName(plan.Key.Name);
    if (!error.empty()) return error;
    // The existence check and the write share one write transaction, so no other connection can
    // add the same key in between.
    Transaction t(*this);
    if (PlanExists(plan.Key)) {
        // Returning here rolls back the transaction, which has changed nothing yet.
        if (!replace) return "A plan named '" + plan.Key.Name + "' already exists";
        Statement s(db_, "UPDATE PLANS SET CREATE_DATE = ?, SCONDITION = ?, VCONDITION = ?, CODEPAGE = ? "
                         "WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
        // The bind order follows the ? marks: the four SET values first, then the three key parts
        // of the WHERE clause.
        s.Bind(plan.CreateDate)
            .Bind(plan.SCondition)
            .Bind(plan.VCondition)
            .Bind(StoredCodePage(plan.CodePage));
        s.Bind(plan.Key.Name).Bind(plan.Key.Creator).Bind(plan.Key.Programme);
        s.Step();
    } else {
        Statement s(
            db_,
            (AnsiString("INSERT INTO PLANS (") + kPlanColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?)").c_str());
        s.Bind(plan.Key.Name).Bind(plan.Key.Creator).Bind(plan.Key.Programme);
        s.Bind(plan.CreateDate)
            .Bind(plan.SCondition)
            .Bind(plan.VCondition)
            .Bind(StoredCodePage(plan.CodePage));
        s.Step();
    }
    t.Commit();
    return "";
}

AnsiString TinsleyStore::DeletePlan(const PlanKey& key) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Statement s(db_, "DELETE FROM PLANS WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(key.Name).Bind(key.Creator).Bind(key.Programme);
    s.Step();
    // No row matched, and returning before Commit rolls back the empty transaction.
    if (sqlite3_changes(db_) == 0) return "There is no plan named '" + key.Name + "'";
    t.Commit();
    return "";
}

AnsiString TinsleyStore::RenamePlan(const PlanKey& from, const PlanKey& to) {
    std::lock_guard lock(mutex_);
    AnsiString error = CheckName(to.Name);
    if (!error.empty()) return error;
    // Renaming a plan to its own key changes nothing and only reports whether the plan exists.
    if (from.Name == to.Name && from.Creator == to.Creator && from.Programme == to.Programme) {
        return PlanExists(from) ? "" : "There is no plan named '" + from.Name + "'";
    }
    Transaction t(*this);
    if (!PlanExists(from)) return "There is no plan named '" + from.Name + "'";
    // The target key is the primary key, so updating onto an existing one would fail with a
    // constraint error instead of this message.
    if (PlanExists(to)) return "A plan named '" + to.Name + "' already exists";
    Statement s(db_, "UPDATE PLANS SET NCONDITION = ?, CREATOR = ?, PROGRAMME = ? "
                     "WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(to.Name).Bind(to.Creator).Bind(to.Programme);
    s.Bind(from.Name).Bind(from.Creator).Bind(from.Programme);
    s.Step();
    t.Commit();
    return "";
}

long long TinsleyStore::AddJob(const JobRecord& job) {
    std::lock_guard lock(mutex_);
    // Computed before the transaction, so an undecodable time throws without taking the write
    // lock.
    const long long base = DayBase(job.Submitted);
    // The write lock of BEGIN IMMEDIATE is held from reading the day's last number to storing the
    // next: no other connection numbers a job in between.
    Transaction t(*this);
    long long no = base + 1;
    {
        Statement last(db_, "SELECT MAX(JOBNO) FROM JOBS WHERE JOBNO > ? AND JOBNO <= ?");
        last.Bind(base).Bind(base + kJobsPerDay);
        // When the day has no job yet, MAX is NULL and reads as 0, so no stays base + 1. With jobs
        // base + 1 to base + 7 stored, no becomes base + 8. Numbers outside the day's range are
        // never considered.
        if (last.Step() && last.Int(0) > 0) no = last.Int(0) + 1;
    }
    // Going past the day's capacity would spill into the next day's numbers, so the job is
    // refused.
    if (no > base + kJobsPerDay)
        throw EOleError("No job number is left for " + IntToStr(base / 10000) + ": a day numbers " +
                        IntToStr(kJobsPerDay) + " jobs");
    Statement s(db_,
                "INSERT INTO JOBS (JOBNO, PROGRAMME, CREATOR, JOBKIND, RUNMODE, REQUEST, COMPUTER, STATE, "
                "SUBMITTED, START_TIME, UPDATED, MESSAGE, CODEPAGE, SCHEDULE) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(no)
        .Bind(job.Programme)
        .Bind(job.Creator)
        .Bind(job.JobKind)
        .Bind(static_cast<long long>(job.RunMode));
    s.Bind(job.Request).Bind(job.Computer).Bind(job.State).Bind(job.Submitted).Bind(job.StartTime);
    // The bind order must match the INSERT's column list.
    s.Bind(job.Updated).Bind(job.Message).Bind(StoredCodePage(job.CodePage)).Bind(job.Schedule);
    s.Step();
    t.Commit();
    // The callback runs after the commit, so anything it triggers can already read the new job; it
    // still runs while mutex_ is held.
    if (jobAdded_) jobAdded_();
    return no;
}

bool TinsleyStore::UpdateJob(long long jobNo, const AnsiString& state, const AnsiString& message,
                             TDateTime when) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Statement s(db_, "UPDATE JOBS SET STATE = ?, MESSAGE = ?, UPDATED = ? WHERE JOBNO = ?");
    s.Bind(state).Bind(message).Bind(when).Bind(jobNo);
    s.Step();
    // No such job: returning before Commit leaves the store unchanged.
    if (sqlite3_changes(db_) == 0) return false;
    t.Commit();
    return true;
}

std::optional<JobRecord> TinsleyStore::Job(long long jobNo) {
    std::lock_guard lock(mutex_);
    Statement s(db_, ("SELECT " + Columns(kJobColumns) + " FROM JOBS WHERE JOBNO = ?").c_str());
    s.Bind(jobNo);
    // JOBNO is the primary key, so the query returns at most one row.
    std::vector<JobRecord> jobs = ReadJobs(s);
    if (jobs.empty()) return std::nullopt;
    return jobs.front();
}

std::vector<JobRecord> TinsleyStore::Jobs() {
    std::lock_guard lock(mutex_);
    Statement s(db_, ("SELECT " + Columns(kJobColumns) + " FROM JOBS ORDER BY JOBNO").c_str());
    return ReadJobs(s);
}

std::vector<JobRecord> TinsleyStore::ReadJobs(Statement& s) {
    std::vector<JobRecord> jobs;
    while (s.Step()) {
        JobRecord j;
        j.JobNo = s.Int(0);
        j.Programme = s.Text(1);
        j.Creator = s.Text(2);
        j.JobKind = s.Text(3);
        j.RunMode = static_cast<int>(s.Int(4));
        j.Request = s.Text(5);
        j.Computer = s.Text(6);
        j.State = s.Text(7);
        j.Submitted = s.Real(8);
        j.StartTime = s.Real(9);
        j.Updated = s.Real(10);
        j.Message = s.Text(11);
        j.CodePage = static_cast<int>(s.Int(12));
        j.Schedule = s.Text(13);
        jobs.push_back(std::move(j));
    }
    return jobs;
}

// Takes no lock, because Rights holds mutex_ while calling it. The record carries the key it was
// found under, so a wildcard hit has "*" as its user or programme.
std::optional<RightsRecord> TinsleyStore::StoredRights(const AnsiString& user, const AnsiString& programme) {
    Statement s(db_, "SELECT RIGHTS, LIMITKIND, LIMITS FROM RIGHTS WHERE USERCODE = ? AND PROGRAMME = ?");
    s.Bind(user).Bind(programme);
    if (!s.Step()) return std::nullopt;
    return RightsRecord{user, programme, s.Text(0), s.Text(1), SplitLimits(s.Text(2))};
}

std::optional<RightsRecord> TinsleyStore::Rights(const AnsiString& user, const AnsiString& programme) {
    std::lock_guard lock(mutex_);
    // Most specific first: for user U and programme P the order is (U, P), (U, *), (*, P), (*, *),
    // and the first stored row wins.
    const std::pair<AnsiString, AnsiString> keys[] = {
        {user, programme}, {user, "*"}, {"*", programme}, {"*", "*"}};
    for (const auto& [u, p] : keys)
        if (auto found = StoredRights(u, p)) return found;
    return std::nullopt;
}

void TinsleyStore::SetRights(const RightsRecord& rights) {
    std::lock_guard lock(mutex_);
    // A limit holding kLimitEnd would be read back as two limits, so it is refused before any
    // change is made.
    for (const AnsiString& limit : rights.Limits)
        if (limit.find(kLimitEnd) != AnsiString::npos)
            throw EOleError("A data limit may not hold the character of code 3");
    Transaction t(*this);
    // INSERT OR REPLACE overwrites the whole row for the same user and programme.
    Statement s(db_, "INSERT OR REPLACE INTO RIGHTS (USERCODE, PROGRAMME, RIGHTS, LIMITKIND, LIMITS) "
                     "VALUES (?, ?, ?, ?, ?)");
    s.Bind(rights.User).Bind(rights.Programme).Bind(rights.Rights).Bind(rights.LimitKind);
    s.Bind(JoinLimits(rights.Limits));
    s.Step();
    t.Commit();
}

// ---- Users

std::optional<AnsiString> TinsleyStore::PasswordHash(const AnsiString& user) {
    std::lock_guard lock(mutex_);
    if (!HasColumn("USERS", "PASSWORD_HASH")) return std::nullopt; // a store read as made before users
    Statement s(db_, "SELECT PASSWORD_HASH FROM USERS WHERE USERCODE = ?");
    s.Bind(user);
    // An unknown user and a store without the column both give no value.
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void TinsleyStore::SetPasswordHash(const AnsiString& user, const AnsiString& hash) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    // Replaces any existing hash for the user.
    Statement s(db_, "INSERT OR REPLACE INTO USERS (USERCODE, PASSWORD_HASH) VALUES (?, ?)");
    s.Bind(user).Bind(hash);
    s.Step();
    t.Commit();
}

// ---- Runs

std::vector<RunRecord> TinsleyStore::ReadRuns(Statement& s) {
    // Positions follow kRunColumns; EXTRA is stored as 0 or 1.
    std::vector<RunRecord> runs;
    while (s.Step()) {
        RunRecord r;
        r.Id = s.Int(0);
        r.JobNo = s.Int(1);
        r.Planned = s.Real(2);
        r.Seq = static_cast<int>(s.Int(3));
        r.Extra = s.Int(4) != 0;
        r.State = s.Text(5);
        r.Started = s.Real(6);
        r.Ended = s.Real(7);
        r.Report = s.Text(8);
        r.Message = s.Text(9);
        r.Owner = s.Text(10);
        runs.push_back(std::move(r));
    }
    return runs;
}

// Takes neither the lock nor a transaction; ClaimRun and AddExtraRun call it inside theirs, which
// keeps the SEQ lookup and the insert together.
RunRecord TinsleyStore::InsertRun(long long jobNo, TDateTime planned, bool extra, const AnsiString& state,
                                  TDateTime started, const AnsiString& owner, const AnsiString& message) {
    long long seq = 1;
    {
        Statement last(db_, "SELECT MAX(SEQ) FROM RUNS WHERE JOBNO = ?");
        last.Bind(jobNo);
        // For a job with no runs, MAX is NULL and reads as 0, so the first run gets SEQ 1; a job
        // with runs 1 to 3 gets 4.
        if (last.Step()) seq = last.Int(0) + 1;
    }
    Statement s(db_, "INSERT INTO RUNS (JOBNO, PLANNED, SEQ, EXTRA, STATE, STARTED, ENDED, REPORT, MESSAGE, "
                     "OWNER) VALUES (?, ?, ?, ?, ?, ?, 0, x'', ?, ?)");
    s.Bind(jobNo).Bind(planned).Bind(seq).Bind(static_cast<long long>(extra));
    // UNIQUE (JOBNO, PLANNED) makes a second run at the same planned moment of one job throw.
    s.Bind(AnsiString(state)).Bind(started).Bind(message).Bind(owner);
    s.Step();
    // The record is built from the arguments and the new row id rather than reread, so Ended and
    // Report keep their defaults.
    RunRecord r;
    r.Id = sqlite3_last_insert_rowid(db_);
    r.JobNo = jobNo;
    r.Planned = planned;
    r.Seq = static_cast<int>(seq);
    r.Extra = extra;
    r.State = state;
    r.Started = started;
    r.Message = message;
    r.Owner = owner;
    return r;
}

bool TinsleyStore::HasRunningRun(long long jobNo) {
    // Planned and extra runs count alike, so ClaimRun never starts a second running run for a job.
    Statement s(db_, "SELECT 1 FROM RUNS WHERE JOBNO = ? AND STATE = ?");
    s.Bind(jobNo).Bind(AnsiString(kRunRunning));
    return s.Step();
}

std::optional<RunRecord> TinsleyStore::ClaimExtraRun(TDateTime now, const AnsiString& owner) {
    // Oldest request first, by ID.
    Statement s(db_, ("SELECT " + AnsiString(kRunColumns) + " FROM RUNS WHERE STATE = ? ORDER BY ID").c_str());
    s.Bind(AnsiString(kRunQueued));
    for (RunRecord& run : ReadRuns(s)) {
        if (HasRunningRun(run.JobNo)) continue;
        // The STATE = queued condition makes the claim fail if the run is no longer waiting; a
        // change count other than 1 moves on to the next run.
        Statement claim(db_, "UPDATE RUNS SET STATE = ?, STARTED = ?, OWNER = ? WHERE ID = ? AND STATE = ?");
        claim.Bind(AnsiString(kRunRunning)).Bind(now).Bind(owner).Bind(run.Id).Bind(AnsiString(kRunQueued));
        claim.Step();
        if (sqlite3_changes(db_) != 1) continue;
        // The returned record is updated in memory to match the row just written.
        run.State = kRunRunning;
        run.Started = now;
        run.Owner = owner;
        return run;
    }
    return std::nullopt;
}

std::optional<RunRecord> TinsleyStore::ClaimRun(TDateTime now, const AnsiString& owner, const DuePlanner& due) {
    std::lock_guard lock(mutex_);
    // The whole claim happens in one write transaction, including state changes to jobs that
    // cannot be planned.
    Transaction t(*this);
    // Waiting extra runs go before any planned run.
    if (auto extra = ClaimExtraRun(now, owner)) {
        t.Commit();
        return extra;
    }
    std::vector<JobRecord> jobs;
    {
        Statement s(db_, ("SELECT " + Columns(kJobColumns) +
                          " FROM JOBS WHERE STATE IN (?, ?, ?, ?) ORDER BY JOBNO")
                             .c_str());
        s.Bind(AnsiString(kStateQueued)).Bind(AnsiString(kStateImmediate));
        s.Bind(AnsiString(kStateScheduled)).Bind(AnsiString(kStatePeriodic));
        jobs = ReadJobs(s);
    }
    // The queue runs one job at a time: none while a job of the queue runs.
    bool queueBusy = false;
    {
        Statement s(db_, "SELECT 1 FROM RUNS JOIN JOBS ON RUNS.JOBNO = JOBS.JOBNO "
                         "WHERE RUNS.STATE = ? AND RUNS.EXTRA = 0 AND JOBS.RUNMODE = 0");
        s.Bind(AnsiString(kRunRunning));
        queueBusy = s.Step();
    }
    bool queueHeadSeen = false;
    for (const JobRecord& job : jobs) {
        const bool queued = job.State == kStateQueued;
        if (queued) {
            // Jobs come in number order, so the head is the lowest-numbered queued job. It stays
            // the head even when it is then skipped for a running run, and no later queued job is
            // tried in this call.
            if (queueHeadSeen || queueBusy) continue;
            queueHeadSeen = true;
        }
        if (HasRunningRun(job.JobNo)) continue;
        // due supplies the job's due moments, an error text and a Finished flag.
        DueRuns runs = due(job);
        // An unplannable job is marked failed and the loop goes on. The change is committed with
        // the claimed run, or by the final Commit when no run is claimed.
        if (!runs.Error.empty()) {
            Statement s(db_, "UPDATE JOBS SET STATE = ?, MESSAGE = ?, UPDATED = ? WHERE JOBNO = ?");
            s.Bind(AnsiString(kStateFailed)).Bind(runs.Error).Bind(now).Bind(job.JobNo);
            s.Step();
            continue;
        }
        std::set<TDateTime> recorded;
        {
            Statement s(db_, "SELECT PLANNED FROM RUNS WHERE JOBNO = ? AND EXTRA = 0");
            s.Bind(job.JobNo);
            while (s.Step()) recorded.insert(s.Real(0));
        }
        std::vector<TDateTime> fresh;
        for (TDateTime moment : runs.Moments)
            if (!recorded.count(moment)) fresh.push_back(moment);
        // Nothing new is due. A finished job becomes done, and an unfinished one is looked at
        // again on a later call.
        if (fresh.empty()) {
            if (runs.Finished) {
                Statement s(db_, "UPDATE JOBS SET STATE = ?, UPDATED = ? WHERE JOBNO = ?");
                s.Bind(AnsiString(kStateDone)).Bind(now).Bind(job.JobNo);
                s.Step();
            }
            continue;
        }
        // Only the latest fresh moment runs, and earlier ones are recorded as missed with no start
        // time. Fresh moments t1, t2 and t3 give missed runs at t1 and t2 and a running run at t3.
        for (size_t i = 0; i + 1 < fresh.size(); ++i)
            InsertRun(job.JobNo, fresh[i], false, kRunMissed, 0, owner,
                      "missed: no server ran at the planned moment; a later run took its place");
        RunRecord run = InsertRun(job.JobNo, fresh.back(), false, kRunRunning, now, owner, "");
        // A job without a schedule takes the running state, while a scheduled job keeps its state
        // between runs.
        if (job.Schedule.empty()) {
            Statement s(db_, "UPDATE JOBS SET STATE = ?, UPDATED = ? WHERE JOBNO = ?");
            s.Bind(AnsiString(kStateRunning)).Bind(now).Bind(job.JobNo);
            s.Step();
        }
        // One run per call: the first job that yields a run ends the search.
        t.Commit();
        return run;
    }
    t.Commit(); // the jobs found unplannable
    return std::nullopt;
}

void TinsleyStore::FinishRun(long long runId, const AnsiString& state, TDateTime ended, const AnsiString& report,
                             const AnsiString& message, const AnsiString& jobState) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Statement s(db_, "UPDATE RUNS SET STATE = ?, ENDED = ?, REPORT = ?, MESSAGE = ? WHERE ID = ?");
    s.Bind(state).Bind(ended).Bind(report).Bind(message).Bind(runId);
    s.Step();
    // An empty jobState leaves the job alone. Otherwise the new state, with the run's message and
    // end time, goes only to a job without a schedule.
    if (!jobState.empty()) {
        Statement j(db_, "UPDATE JOBS SET STATE = ?, MESSAGE = ?, UPDATED = ? WHERE JOBNO = "
                         "(SELECT JOBNO FROM RUNS WHERE ID = ?) AND SCHEDULE = x''");
        j.Bind(jobState).Bind(message).Bind(ended).Bind(runId);
        j.Step();
    }
    t.Commit();
}

void TinsleyStore::AddRunNote(long long runId, const AnsiString& note) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    // An empty message takes the note alone; otherwise "; " and the note are appended, so notes a
    // then b give "a; b". The note is bound twice, once for each branch.
    Statement s(db_, "UPDATE RUNS SET MESSAGE = CASE WHEN LENGTH(MESSAGE) = 0 THEN ? "
                     "ELSE MESSAGE || CAST(? AS BLOB) END WHERE ID = ?");
    s.Bind(note).Bind("; " + note).Bind(runId);
    s.Step();
    t.Commit();
}

int TinsleyStore::FailInterrupted(TDateTime now, const std::function<bool(const AnsiString&)>& alive) {
    std::lock_guard lock(mutex_);
    std::vector<AnsiString> owners;
    {
        // Owners are collected first and judged by alive only after this statement is finished, so
        // the callback runs with no open statement.
        Statement s(db_, "SELECT DISTINCT OWNER FROM RUNS WHERE STATE = ?");
        s.Bind(AnsiString(kRunRunning));
        while (s.Step()) owners.push_back(s.Text(0));
    }
    int failed = 0;
    for (const AnsiString& owner : owners) {
        if (alive(owner)) continue;
        // Each dead owner is handled in its own transaction.
        Transaction t(*this);
        const AnsiString message = "interrupted: the server running it stopped";
        // Jobs are updated before runs because the subquery finds them through runs still in the
        // running state; after the runs update it would find none. Only unscheduled jobs in the
        // running state are failed.
        Statement jobs(db_, "UPDATE JOBS SET STATE = ?, MESSAGE = ?, UPDATED = ? WHERE SCHEDULE = x'' AND "
                            "STATE = ? AND JOBNO IN (SELECT JOBNO FROM RUNS WHERE STATE = ? AND OWNER = ?)");
        jobs.Bind(AnsiString(kStateFailed)).Bind(message).Bind(now).Bind(AnsiString(kStateRunning));
        jobs.Bind(AnsiString(kRunRunning)).Bind(owner);
        jobs.Step();
        Statement runs(db_, "UPDATE RUNS SET STATE = ?, ENDED = ?, MESSAGE = ? WHERE STATE = ? AND OWNER = ?");
        runs.Bind(AnsiString(kRunFailed)).Bind(now).Bind(message).Bind(AnsiString(kRunRunning)).Bind(owner);
        runs.Step();
        // The count is of failed runs, read right after the runs update; the jobs update is not
        // counted.
        failed += sqlite3_changes(db_);
        t.Commit();
    }
    return failed;
}

AnsiString TinsleyStore::AddExtraRun(long long jobNo, TDateTime now) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    std::optional<JobRecord> job;
    {
        Statement s(db_, ("SELECT " + Columns(kJobColumns) + " FROM JOBS WHERE JOBNO = ?").c_str());
        s.Bind(jobNo);
        std::vector<JobRecord> jobs = ReadJobs(s);
        if (!jobs.empty()) job = jobs.front();
    }
    // A refusal returns text and leaves the transaction to roll back; an empty string means the
    // run was queued.
    if (!job) return "there is no job " + IntToStr(jobNo);
    if (job->State == kStateRunningInClient) return "job " + IntToStr(jobNo) + " runs in the client";
    {
        Statement s(db_, "SELECT 1 FROM RUNS WHERE JOBNO = ? AND STATE = ?");
        s.Bind(jobNo).Bind(AnsiString(kRunQueued));
        // A job has at most one waiting extra run.
        if (s.Step()) return "an extra run of job " + IntToStr(jobNo) + " is already waiting";
    }
    // Two runs asked for at one moment of one job are one.
    {
        // PLANNED is compared against planned and extra runs alike, which also keeps the insert
        // clear of the UNIQUE (JOBNO, PLANNED) constraint.
        Statement s(db_, "SELECT 1 FROM RUNS WHERE JOBNO = ? AND PLANNED = ?");
        s.Bind(jobNo).Bind(now);
        if (s.Step()) return "job " + IntToStr(jobNo) + " has a run at this moment already";
    }
    // The run is queued with no start time and no owner; ClaimExtraRun sets both when it claims
    // it.
    InsertRun(jobNo, now, true, kRunQueued, 0, "", "");
    t.Commit();
    return "";
}

std::vector<RunRecord> TinsleyStore::Runs(long long jobNo) {
    std::lock_guard lock(mutex_);
    // A read-only store without the run tables gives an empty list instead of a query error.
    if (!runTables_) return {};
    Statement s(db_, ("SELECT " + AnsiString(kRunColumns) + " FROM RUNS WHERE JOBNO = ? ORDER BY SEQ").c_str());
    s.Bind(jobNo);
    return ReadRuns(s);
}

void TinsleyStore::AddMessage(const MessageRecord& m) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Statement s(db_, "INSERT INTO MESSAGES (USERCODE, JOBNO, SEQ, SENT, TEXT, CODEPAGE) VALUES (?, ?, ?, ?, ?, ?)");
    s.Bind(m.User).Bind(m.JobNo).Bind(static_cast<long long>(m.Seq)).Bind(m.Sent).Bind(m.Text);
    // A code page of 0 stores the server's own.
    s.Bind(StoredCodePage(m.CodePage));
    s.Step();
    t.Commit();
}

void TinsleyStore::AddOutbox(const OutboxRecord& o) {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    Statement s(db_, "INSERT INTO OUTBOX (MOBILE, JOBNO, SEQ, QUEUED, TEXT, CODEPAGE) VALUES (?, ?, ?, ?, ?, ?)");
    s.Bind(o.Mobile).Bind(o.JobNo).Bind(static_cast<long long>(o.Seq)).Bind(o.Queued).Bind(o.Text);
    // A code page of 0 stores the server's own.
    s.Bind(StoredCodePage(o.CodePage));
    s.Step();
    t.Commit();
}

std::vector<MessageRecord> TinsleyStore::Messages(const AnsiString& userUtf8) {
    std::lock_guard lock(mutex_);
    std::vector<MessageRecord> messages;
    if (!runTables_) return messages;
    Statement s(db_, "SELECT USERCODE, JOBNO, SEQ, SENT, TEXT, CODEPAGE FROM MESSAGES ORDER BY ID");
    while (s.Step()) {
        MessageRecord m{s.Text(0), s.Int(1), static_cast<int>(s.Int(2)), s.Real(3), s.Text(4),
                        static_cast<int>(s.Int(5))};
        // USERCODE is stored in each message's own code page, so every row is converted to UTF-8
        // and compared in C++ rather than in SQL; this reads every message in the table.
        if (AnsiToUtf8(m.User, m.CodePage) == userUtf8) messages.push_back(std::move(m));
    }
    return messages;
}

std::vector<OutboxRecord> TinsleyStore::Outbox() {
    std::lock_guard lock(mutex_);
    std::vector<OutboxRecord> outbox;
    if (!runTables_) return outbox;
    // Oldest first, by ID.
    Statement s(db_, "SELECT MOBILE, JOBNO, SEQ, QUEUED, TEXT, CODEPAGE FROM OUTBOX ORDER BY ID");
    while (s.Step())
        outbox.push_back({s.Text(0), s.Int(1), static_cast<int>(s.Int(2)), s.Real(3), s.Text(4),
                          static_cast<int>(s.Int(5))});
    return outbox;
}

} // namespace qz
