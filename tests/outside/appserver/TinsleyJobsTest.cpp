// The server object's job queue and rights in-process: job numbers by day, unique when many callers
// submit at once; what is stored of each kind of job; malformed requests; the rights of GetPower.
#include "JobRequests.h"
#include "outside/appserver/TinsleyServer.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/data/Wire.h"
#include "platform/os/System.h"
#include "platform/variant/Dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace qz::test {
namespace {

// Days are whole numbers of a TDateTime and times are fractions of a day, so kDay + 10.0 / 24 is
// 10:00 on kDay and kDay + 0.9 is 21:36.
const TDateTime kDay = 46366; // 2026-12-10

// Each test gets a new temporary database file and a server object on it. The clock is pinned to
// kDay at 10:00, so job numbers and the Submitted times can be predicted.
class TinsleyJobs : public ::testing::Test {
protected:
    // Members are initialised in declaration order, and db is declared before server, so the file
    // path exists before CreateTinsleyServer opens it.
    TinsleyJobs() : db(CreateTempFile("tinsley")), server(CreateTinsleyServer(db)) {
        // With no later SetClock, every job gets Submitted = kDay + 10/24 and a number that begins
        // with kDay's day.
        SetClock([] { return kDay + 10.0 / 24; });
    }
    ~TinsleyJobs() override {
        // The clock is restored first so the next test does not inherit it. The server is released
        // before std::remove, so the file is deleted only after the object that opened it is gone.
        SetClock(nullptr);
        server.Clear();
        std::remove(db.c_str());
    }

    // Returns the job number as text, or "ERROR". After "ERROR" the reason is read from
    // ErrorDescript.
    AnsiString Submit(const Variant& request) { return server.Call("Request", {request}).AsString(); }

    // Runs SQL on the database file as another program would.
    void Sql(const char* sql) {
        // Uses a connection of its own, separate from the server's, so the tests can change the
        // file behind the server's back.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        char* error = nullptr;
        // Prints sqlite's error text when the statement fails. sqlite3_free accepts the null left
        // by a success.
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    }

    std::string db;
    Variant server;
};

// A number is the day as eight digits followed by a four-digit sequence within that day, and
// Request1 (with a computer) draws from the same sequence as Request.
TEST_F(TinsleyJobs, AJobNumberIsTheDayAndItsSequence) {
    EXPECT_EQ(Submit(JobRequest()), "202612100001");
    EXPECT_EQ(server.Call("Request1", {JobRequest(), "PC1"}).AsString(), "202612100002");
    // The following day, at 0.1 of a day (02:24): its sequence starts again at 0001.
    SetClock([] { return kDay + 1 + 0.1; });
    EXPECT_EQ(Submit(JobRequest()), "202612110001");
    // A job submitted under the clock of an earlier day still follows that day's last number.
    SetClock([] { return kDay + 0.9; });
    // The answer is 0003, not 0001, so each day keeps its own last number rather than one counter
    // that is reset when the day changes.
    EXPECT_EQ(Submit(JobRequest()), "202612100003");
}

TEST_F(TinsleyJobs, AStoreOfTheOldNumberingKeepsItsJobsAndNumbersNewOnesByDay) {
    // Releases the fixture's object before the old layout is written: a table with an
    // AUTOINCREMENT key and no code page or schedule columns, holding job 7.
    server.Clear();
    Sql("CREATE TABLE JOBS (JOBNO INTEGER PRIMARY KEY AUTOINCREMENT, PROGRAMME BLOB NOT NULL, CREATOR BLOB "
        "NOT NULL, JOBKIND BLOB NOT NULL, RUNMODE INTEGER NOT NULL, REQUEST BLOB NOT NULL, COMPUTER BLOB NOT "
        "NULL, STATE BLOB NOT NULL, SUBMITTED REAL NOT NULL, START_TIME REAL NOT NULL, UPDATED REAL NOT "
        "NULL, "
        "MESSAGE BLOB NOT NULL);"
        "INSERT INTO JOBS VALUES (7, 'ROVANC', 'U1', 'R', 0, x'', '', 'Queued', 1, 1, 1, '');");
    // A server opened on the old layout must keep job 7 and still number new jobs by day, starting
    // at 0001.
    server = Variant(CreateTinsleyServer(db));
    EXPECT_EQ(Submit(JobRequest()), "202612100001");
    server.Clear();
    // Opened only after the server is cleared, so the store reads what the server committed.
    TinsleyStore store(db);
    std::vector<JobRecord> jobs = store.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].JobNo, 7);
    // The row from the old layout is expected to come back with code page 936 and no schedule.
    EXPECT_EQ(jobs[0].CodePage, 936);
    EXPECT_TRUE(jobs[0].Schedule.empty());
    // Jobs() lists in job-number order, so old job 7 comes before the day-numbered job.
    EXPECT_EQ(jobs[1].JobNo, 202612100001);
}

// A four-digit sequence ends at 9999, so once a day reaches it no number is left for that day.
TEST_F(TinsleyJobs, ADayWithoutNumbersLeftRefusesTheJob) {
    ASSERT_EQ(Submit(JobRequest()), "202612100001");
    // Moves the only job to the day's last sequence. The next job would need 10000, which does not
    // fit the four digits.
    Sql("UPDATE JOBS SET JOBNO = 202612109999");
    EXPECT_EQ(Submit(JobRequest()), "ERROR");
    AnsiString why = server.Call("ErrorDescript").AsString();
    EXPECT_NE(why.find("No job number is left for 20261210"), std::string::npos) << why;
    // The refusal applies to that day only: the next day starts again at 0001.
    SetClock([] { return kDay + 1; });
    EXPECT_EQ(Submit(JobRequest()), "202612110001");
}

TEST_F(TinsleyJobs, EachKindOfJobIsStoredWithItsStateStartAndSchedule) {
    // Two days after kDay, at 14:30.
    const TDateTime start = kDay + 2 + 14.5 / 24;
    // One row per kind of job: the request, the state it is stored with, and the run mode and
    // start the stored job must carry.
    struct Case {
        const char* what;
        Variant request;
        const char* computer; // Request1 when given
        const char* state;
        int runMode;
        TDateTime start;
        bool schedule;
    } cases[] = {
        {"queue", JobRequest("U1", 0, kDay + 0.4), nullptr, "Queued", 0, kDay + 0.4, false},
        {"real time", JobRequest("U1", 1, kDay + 0.4), nullptr, "Immediate", 1, kDay + 0.4, false},
        {"at a given time", JobRequest("U2", 2, start), nullptr, "Scheduled", 2, start, false},
        {"periodic", PeriodicJobRequest(), nullptr, "Periodic", 2, 46366 + 8.5 / 24, true},
        {"in the client", JobRequest("U1", 1, kDay + 0.4), "HOST7", "Running in client", 1, kDay + 0.4,
         false},
    };
    // Filled in case order, so numbers[i] belongs to cases[i]; index 4 is the job run in the
    // client.
    std::vector<AnsiString> numbers;
    for (const Case& c : cases) {
        AnsiString no =
            c.computer ? server.Call("Request1", {c.request, c.computer}).AsString() : Submit(c.request);
        // ASSERT stops at the first refused case and shows the server's reason.
        ASSERT_NE(no, "ERROR") << c.what << ": " << server.Call("ErrorDescript").AsString();
        numbers.push_back(no);
    }
    // Only the client job (index 4) is updated. The test expects state Done, Updated set to the
    // given date, and each array element stored in Message followed by CRLF.
    server.Call("UpdateStatus1", {numbers[4], VarArrayOf({GB("完成"), "2"}), Variant::FromDate(kDay + 0.5)});
    // A number that is not a number, and a number with no job behind it, both throw EOleError
    // rather than returning a status.
    EXPECT_THROW(server.Call("UpdateStatus1", {"ERROR", "", Variant::FromDate(kDay)}), EOleError);
    EXPECT_THROW(server.Call("UpdateStatus1", {"99999", "", Variant::FromDate(kDay)}), EOleError);

    // Releases the server so the store reads the committed rows.
    server.Clear();
    TinsleyStore store(db);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto job = store.Job(std::stoll(numbers[i]));
        ASSERT_TRUE(job) << c.what;
        // Only index 4 was changed by UpdateStatus1. Every other job keeps the state it was
        // submitted with.
        EXPECT_EQ(job->State, i == 4 ? "Done" : c.state) << c.what;
        EXPECT_EQ(job->RunMode, c.runMode) << c.what;
        EXPECT_DOUBLE_EQ(job->StartTime, c.start) << c.what;
        // Submitted comes from the pinned clock, not from the start given in the request.
        EXPECT_DOUBLE_EQ(job->Submitted, kDay + 10.0 / 24) << c.what;
        EXPECT_EQ(job->Computer, c.computer ? c.computer : "") << c.what;
        EXPECT_EQ(job->Programme, "ROVANC") << c.what;
        // The whole request, as it came.
        Variant stored = WireReader(job->Request).Var();
        // The request is stored whole. A periodic request has high bound 4 (environment, texts,
        // values, schedule, dynamic dates); the others have 2.
        EXPECT_EQ(VarArrayHighBound(stored, 1), c.schedule ? 4 : 2) << c.what;
        EXPECT_EQ(stored[1][1][0].AsString(), GB("日期")) << c.what;
        // Element 7 of the environment still has a date type after going through the Wire
        // encoding.
        EXPECT_EQ(stored[0][7].Type(), varDate) << c.what;
        EXPECT_EQ(job->Schedule.empty(), !c.schedule) << c.what;
    }
    EXPECT_EQ(store.Job(std::stoll(numbers[2]))->Creator, "U2");
    // The schedule is also stored in its own column. Element 1 holds the run time and element 3[0]
    // the start date text.
    Variant schedule = WireReader(store.Job(std::stoll(numbers[3]))->Schedule).Var();
    EXPECT_EQ(schedule[1].AsString(), "08:30");
    EXPECT_EQ(schedule[3][0].AsString(), "20261210");
    auto done = store.Job(std::stoll(numbers[4]));
    EXPECT_EQ(done->Message, GB("完成") + "\r\n2\r\n");
    EXPECT_DOUBLE_EQ(done->Updated, kDay + 0.5);
}

// Each case breaks one part of an otherwise valid JobRequest. The reason must begin with
// "Malformed request: " and name the wrong element.
TEST_F(TinsleyJobs, AMalformedRequestAnswersErrorWithWhatIsWrong) {
    using Change = std::function<void(Variant&)>;
    struct Case {
        const char* wrong; // in ErrorDescript
        Change change;
    } cases[] = {
        {"the request must be an array", [](Variant& r) { r = "job"; }},
        {"the request must be an array", [](Variant& r) { VarArrayRedim(r, 3); }},
        {"element 0 (the environment)", [](Variant& r) { r[0] = "env"; }},
        {"element 0 (the environment)", [](Variant& r) { VarArrayRedim(r[0], 9); }},
        {"element 2 (its size)", [](Variant& r) { r[0][2] = 14; }},
        {"element 1 (the program code) is empty", [](Variant& r) { r[0][1] = " "; }},
        {"element 5 (the user code) is empty", [](Variant& r) { r[0][5] = Variant(); }},
        {"element 9 (the job kind) must be a text", [](Variant& r) { r[0][9] = 3; }},
        {"element 10 (the run mode) must be from 0 to 2", [](Variant& r) { r[0][10] = 3; }},
        {"element 10 (the run mode) must be a number", [](Variant& r) { r[0][10] = "soon"; }},
        {"element 11 (the start) must be a date", [](Variant& r) { r[0][11] = "20261210"; }},
        {"element 11 (the start) is outside the calendar", [](Variant& r) { r[0][11] = 1e9; }},
        {"element 12 (the recipients) must be a text", [](Variant& r) { r[0][12] = VarArrayOf({1}); }},
        {"element 1 (the condition texts)", [](Variant& r) { r[0][3] = 2; }},
        {"condition text 1 (its control name) must be a text",
         [](Variant& r) {
             // The second entry of a condition text (its control name) is a number here, not a
             // text.
             r[1][1] = VarArrayOf({"a", 3});
         }},
        {"condition text 1 must be an array", [](Variant& r) { r[1][1] = "edDate"; }},
    };
    for (const Case& c : cases) {
        Variant request = JobRequest();
        // The change is made to a fresh request on every pass, so the cases do not build on one
        // another.
        c.change(request);
        EXPECT_EQ(Submit(request), "ERROR") << c.wrong;
        AnsiString why = server.Call("ErrorDescript").AsString();
        // rfind with position 0 returns 0 only when the text starts with the prefix.
        EXPECT_EQ(why.rfind("Malformed request: ", 0), 0u) << why;
        EXPECT_NE(why.find(c.wrong), std::string::npos) << why;
        // Request1 must refuse the same request. It passes through the same checks as Request.
        EXPECT_EQ(server.Call("Request1", {request, "PC"}).AsString(), "ERROR") << c.wrong;
    }
    server.Clear();
    // No refused request, from either call, left a row behind.
    EXPECT_TRUE(TinsleyStore(db).Jobs().empty());
}

TEST_F(TinsleyJobs, AReportOfTypeFSendsItsFontConditionsWithoutAControl) {
    // Kind "F"; its font condition texts below have an empty control name and must still be
    // accepted.
    Variant request = JobRequest("U1", 0, 45001.25, "F");
    Variant texts = VarArrayCreate({1, 4}, varVariant), values = VarArrayCreate({1, 4}, varVariant);
    const char* const fonts[] = {"字型", "字型大小", "报表可印宽度"};
    // Texts 1 to 3 are font conditions with an empty control name. Text 4 is an ordinary condition
    // with a control.
    for (int i = 1; i <= 3; ++i) texts[i] = VarArrayOf({GB(fonts[i - 1]), ""});
    values[1] = GB("宋体");
    values[2] = 9;
    values[3] = 0;
    texts[4] = VarArrayOf({GB("制表日期"), "edPrintDate"});
    values[4] = "20261210";
    request[0][3] = 4;
    request[1] = texts;
    request[2] = values;
    // On a refusal, prints the reason so it can be compared with the cases of the
    // malformed-request test.
    EXPECT_EQ(Submit(request), "202612100001") << server.Call("ErrorDescript").AsString();
}

TEST_F(TinsleyJobs, APeriodicRequestNeedsItsScheduleAndTheGivenTimeMode) {
    using Change = std::function<void(Variant&)>;
    struct Case {
        const char* wrong;
        Change change;
    } cases[] = {
        {"run at a given time", [](Variant& r) { r[0][10] = 0; }},
        {"element 3 (the schedule)",
         [](Variant& r) {
             // A schedule of only two elements.
             r[3] = VarArrayOf({1, 2});
         }},
        {"schedule element 0 must be \"Y\"", [](Variant& r) { r[3][0] = "N"; }},
        {"run time must be hh:nn", [](Variant& r) { r[3][1] = "24:00"; }},
        {"the cycle kind must be from 0 to 3",
         [](Variant& r) {
             // Cycle kind 4 is one past the allowed 0 to 3.
             r[3][2] = VarArrayOf({4, "1"});
         }},
        {"start date must be a date",
         [](Variant& r) {
             // The start date has month 13, so it is not a date.
             r[3][3] = VarArrayOf({"20261310", 0});
         }},
        {"the schedule's range must be an array from 0 to 2",
         [](Variant& r) {
             // Range kind 1 needs a third element (the run count), so two elements are too few.
             r[3][3] = VarArrayOf({"20261210", 1});
         }},
        {"end date must be a date",
         [](Variant& r) {
             // Range kind 2 has an empty end date.
             r[3][3] = VarArrayOf({"20261210", 2, ""});
         }},
        {"element 4 (the dynamic dates)", [](Variant& r) { r[4] = Variant(); }},
        {"the number of dynamic dates", [](Variant& r) { r[4] = VarArrayOf({2}); }},
    };
    for (const Case& c : cases) {
        Variant request = PeriodicJobRequest();
        c.change(request);
        EXPECT_EQ(Submit(request), "ERROR") << c.wrong;
        AnsiString why = server.Call("ErrorDescript").AsString();
        EXPECT_NE(why.find(c.wrong), std::string::npos) << why;
    }
    Variant untilThreeRuns = PeriodicJobRequest();
    // Range kind 1 with the count "3" in its third element is accepted, and the job takes the
    // day's first number.
    untilThreeRuns[3][3] = VarArrayOf({"20261210", 1, "3"});
    EXPECT_EQ(Submit(untilThreeRuns), "202612100001");
}

// Two threads per index: one shares the fixture's object, the other uses an object of its own on
// the same file. Uniqueness must hold across objects, not only inside one.
TEST_F(TinsleyJobs, JobNumbersStayUniqueWhenManyCallersSubmitAtOnce) {
    // Threads sharing one object, and threads with an object each on the same database.
    constexpr int kThreads = 4, kJobs = 15; // 120 jobs
    std::vector<Variant> own;
    // All the extra objects are created before any thread starts.
    for (int i = 0; i < kThreads; ++i) own.emplace_back(CreateTinsleyServer(db));
    std::mutex mutex;
    std::vector<AnsiString> numbers;
    auto submit = [&](Variant object) {
        for (int j = 0; j < kJobs; ++j) {
            AnsiString no = object.Call("Request", {JobRequest()}).AsString();
            // The lock guards only the vector. The Call itself runs unlocked, so the submissions
            // really overlap.
            std::lock_guard lock(mutex);
            numbers.push_back(no);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(submit, server);
        threads.emplace_back(submit, own[i]);
    }
    for (std::thread& t : threads) t.join();
    // Releases the extra objects before the results are checked.
    own.clear();

    std::set<AnsiString> distinct(numbers.begin(), numbers.end());
    // 2 * 4 * 15 = 120 answers, all distinct. With the smallest 0001 and the largest 0120 of the
    // same day, the sequence has no gaps (strings of equal length sort like numbers).
    ASSERT_EQ(numbers.size(), size_t(2 * kThreads * kJobs));
    EXPECT_EQ(distinct.size(), numbers.size());
    EXPECT_EQ(*distinct.begin(), "202612100001");
    EXPECT_EQ(*distinct.rbegin(), "202612100120");
}

// Adds a helper that asks GetPower about a user and program on the fixture's server.
class TinsleyRights : public TinsleyJobs {
protected:
    Variant Power(const AnsiString& user, const AnsiString& program = "ROVANC") {
        // The argument is an array of a database name, the user, the program and an empty fourth
        // element. The answer echoes the name at [0], holds the rights text at [1], the limit kind
        // at [4] and the limits at [5].
        return server.Call("GetPower", {VarArrayOf({"db", user, program, ""})});
    }
};

TEST_F(TinsleyRights, GetPowerAnswersTheUsersRightsAndDataLimitsFromTheStore) {
    {
        TinsleyStore store(db);
        // Each SetRights call stores a user, a program, the right letters, a limit kind and the
        // limit values. "*" stands for every program or every user.
        store.SetRights({"U1", "ROVANC", "YYYYYYNY", "CUSTOMER", {"C01", "C02"}});
        store.SetRights({"U1", "*", "YYYYYYYY", "", {}});
        store.SetRights({"*", "OTHER", "YNYNYNYN", "", {}});
    }
    struct Case {
        const char* user;
        const char* program;
        const char* rights; // element 1
        const char* limitKind;
        std::vector<AnsiString> limits;
    } cases[] = {
        {"U1", "ROVANC", "1,0,0,YYYYYYNY", "CUSTOMER", {"C01", "C02"}},
        {"U1", "OTHER", "1,0,0,YYYYYYYY", "", {}}, // the user's for every program first
        {"U2", "OTHER", "1,0,0,YNYNYNYN", "", {}},
        {"U2", "ROVANC", "0,0,0,NNNNNNNNNN", "", {}}, // unknown: no rights
    };
    for (const Case& c : cases) {
        Variant power = Power(c.user, c.program);
        EXPECT_EQ(power[0].AsString(), "db");
        // A match gives "1,0,0," followed by the stored letters. The unknown user gets "0,0,0,"
        // and ten N's.
        EXPECT_EQ(power[1].AsString(), c.rights) << c.user << " " << c.program;
        EXPECT_EQ(power[4].AsString(), c.limitKind) << c.user << " " << c.program;
        Variant limits = power[5];
        // limits[0] holds the count, and the values follow from index 1.
        ASSERT_EQ(limits[0].AsInteger(), static_cast<int>(c.limits.size())) << c.user << " " << c.program;
        for (size_t i = 0; i < c.limits.size(); ++i)
            EXPECT_EQ(limits[static_cast<int>(i) + 1].AsString(), c.limits[i]);
    }
    EXPECT_EQ(server.Call("SQLType").AsInteger(), 0);
    // An array of only two elements cannot be read and throws rather than answering.
    EXPECT_THROW(server.Call("GetPower", {VarArrayOf({"db", "U1"})}), EOleError);
}

TEST_F(TinsleyRights, TheServerInstallationNamesRightsForTheStore) {
    // The unique temporary name is reused as a directory: the file is removed first, then a
    // directory is created under the same name.
    std::string dir = CreateTempFile("tinsleysrv");
    std::filesystem::remove(dir);
    std::filesystem::create_directories(dir);
    std::string registry = dir + "/registry.ini";
    std::ofstream(registry) << "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\nServerPath=" << dir << "\n";
    std::ofstream(dir + "/TinsleyS.ini") << "[Rights]\n"
                                         << "ADMIN/*=YYYYYYYYYY\n"
                                         << "U1/ROVANC=YYYYYYNN;CUSTOMER;C01, C02\n"
                                         << "no program=YYYY\n";
    {
        TinsleyStore store(db);
        store.SetRights({"U1", "ROVANC", "NNNNNNNN", "", {}}); // replaced by the installation's line
    }
    // Stays set while the server is created and queried, and is unset before the checks.
    setenv("QZ_REGISTRY", registry.c_str(), 1);
    server = Variant(CreateTinsleyServer(db));
    Variant admin = Power("ADMIN");
    Variant u1 = Power("U1");
    Variant other = Power("no program");
    unsetenv("QZ_REGISTRY");
    EXPECT_EQ(admin[1].AsString(), "1,0,0,YYYYYYYYYY");
    EXPECT_EQ(u1[1].AsString(), "1,0,0,YYYYYYNN");
    EXPECT_EQ(u1[4].AsString(), "CUSTOMER");
    // "C01, C02" is read as two limits, and the space after the comma is not kept in "C02".
    EXPECT_EQ(u1[5][0].AsInteger(), 2);
    EXPECT_EQ(u1[5][2].AsString(), "C02");
    EXPECT_EQ(other[1].AsString(), "0,0,0,NNNNNNNNNN");
    // Removes the directory with everything written into it.
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qz::test
