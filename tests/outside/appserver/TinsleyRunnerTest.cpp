// The job runner of the server: what runs when (the queue in order, immediate, timed and periodic
// jobs with the server's clock moved), runs in worker processes that crash, fail or hang, a run
// claimed once by several runners, runs of a stopped server, extra runs and the notifications.
#include "outside/appserver/TinsleyClock.h"
#include "outside/appserver/TinsleyNotify.h"
#include "outside/appserver/TinsleyRequest.h"
#include "outside/appserver/TinsleyRunner.h"
#include "outside/appserver/TinsleyStore.h"
#include "doubles/AppServerDaemon.h"
#include "doubles/SmtpSink.h"
#include "doubles/TestInstallation.h"
#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/core/DateTime.h"
#include "platform/os/System.h"
#include "platform/variant/Variant.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace qz::test {
namespace {

// When the file does not exist yet, nothing is copied and the result is empty, which the check of
// an empty Log() relies on.
std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls every 20 ms. It returns false at the deadline instead of failing, so the caller's ASSERT
// can add the log to the message.
bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Dereferences the parse result unchecked, so only valid times may be passed.
TDateTime At(const char* text) {
    return *ParseServerTime(text);
}

// The week before each run: from its Sunday to its Saturday, condition 3.
const char* const kWeekBefore = "0\x03sp03\x03Y\x03-1\x03" "0\x03" "1\x03" "0\x03Y\x03-1\x03" "0\x03" "2\x03" "0\x03" "D\x03" "3";

// Builds an installation in a temporary directory (registry, server settings, clock file and
// output folder). Environment variables point the runner at the registry, the clock file and the
// qzjobrun worker.
class TinsleyRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = installation_.Dir();
        out_ = dir_ + "/out";
        std::filesystem::create_directories(out_);
        std::filesystem::create_directories(dir_ + "/server");
        // TimeLimit=2 is the limit named in the hang case's message. more appends whole sections,
        // such as [Mail].
        WriteServerSettings("");
        std::ofstream(installation_.Registry())
            << "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\nClientPath=" << dir_ << "/client\nServerPath=" << dir_
            << "/server\nProfileType=0\n[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=TinsleyS.so\n";
        setenv("QZ_REGISTRY", installation_.Registry().c_str(), 1);
        setenv("QZ_SERVER_CLOCK", (dir_ + "/clock").c_str(), 1);
        setenv("QZ_JOBRUN", QZ_BIN_DIR "/qzjobrun", 1);
        // Written before the store and the runner exist, so the first time they read is 08:00.
        SetClock("2026-12-14 08:00");
        store_ = std::make_unique<TinsleyStore>(Db());
    }
    void TearDown() override {
        // The runner is released first because it was started on *store_, then the store, and only
        // then are the environment variables cleared.
        runner_.reset();
        store_.reset();
        unsetenv("QZ_SERVER_CLOCK");
        unsetenv("QZ_JOBRUN");
        unsetenv("QZ_REGISTRY");
    }
    void WriteServerSettings(const std::string& more) {
        std::ofstream(dir_ + "/server/CorvaneS.ini")
            << "[WorkDLLPath]\nLib=" QZ_LIB_DIR "/\n[JobRunner]\nInterval=50\nTimeLimit=2\nWorkers=2\nStopWait=0\n"
            << more;
    }
    std::string Db() const { return dir_ + "/tinsley.db"; }
    // Written whole, then renamed: a runner never reads half a time.
    void SetClock(const std::string& text) {
        std::ofstream(dir_ + "/clock.new") << text << "\n";
        std::filesystem::rename(dir_ + "/clock.new", dir_ + "/clock");
    }
    void StartRunner() {
        // StartFor returns null on failure, which the ASSERT reports.
        runner_ = TJobRunner::StartFor(*store_);
        ASSERT_TRUE(runner_);
    }
    // A job of three conditions: what the run does, the folder it writes in and a date range.
    Variant Request(const std::string& what, int runMode = 0, TDateTime start = 46370, const AnsiString& programme = "QZTEST",
                    const AnsiString& recipients = "") {
        // Elements 1 to 12 of the environment: 2 is its size (12), 3 the number of condition texts
        // (3), 10 the run mode, 11 the start and 12 the recipients.
        Variant env = VarArrayCreate({1, 12}, varVariant);
        env[1] = programme;
        env[2] = 12;
        env[3] = 3;
        env[4] = "C01";
        env[5] = "U1";
        env[6] = "db";
        env[7] = Variant::FromDate(46369.5);
        env[8] = programme + "S.Class1";
        env[9] = "R";
        env[10] = runMode;
        env[11] = Variant::FromDate(start);
        env[12] = recipients;
        Variant texts = VarArrayCreate({1, 3}, varVariant);
        texts[1] = VarArrayOf({"what", "edWhat"});
        texts[2] = VarArrayOf({"folder", "edFolder"});
        texts[3] = VarArrayOf({"dates", "sp03"});
        Variant values = VarArrayCreate({1, 3}, varVariant);
        // The first value tells the worker what to do: "ok", "slow", "crash", "hang" or "fail".
        // The second names the folder it writes its log and reports into.
        values[1] = AnsiString(what);
        values[2] = AnsiString(out_);
        values[3] = VarArrayOf({"\x04", "20261201", "20261231"});
        return VarArrayOf({env, texts, values});
    }
    // Stores the parsed request directly, with no server object involved.
    long long Add(const Variant& request) { return store_->AddJob(ReadJobRequest(request)); }
    // A daily job at 08:30 from 2026/12/10, ending after runs, its dates the week before each run.
    long long AddDaily(int runs, const Variant& days = "1") {
        Variant request = Request("ok", 2, At("2026-12-10 08:30"));
        // The periodic form: the job kind changes, and the request grows to elements 3 and 4 for
        // the schedule and one dynamic date.
        request[0][9] = "r";
        VarArrayRedim(request, 4);
        // Holds "Y", the run time, the cycle {0, days} and the range {start date, 1, run count}. A
        // days value that is not a number makes the schedule unreadable.
        request[3] = VarArrayOf({"Y", "08:30", VarArrayOf({0, days}), VarArrayOf({"20261210", 1, IntToStr(runs)})});
        request[4] = VarArrayOf({1, kWeekBefore});
        return Add(request);
    }
    std::vector<RunRecord> Runs(long long job) { return store_->Runs(job); }
    // True once the job has at least runs runs and none of them is still queued or running.
    bool Ended(long long job, size_t runs) {
        auto all = Runs(job);
        if (all.size() < runs) return false;
        for (const RunRecord& r : all)
            if (r.State == kRunRunning || r.State == kRunQueued) return false;
        return true;
    }
    // Dereferences the job, so it must exist.
    AnsiString State(long long job) { return store_->Job(job)->State; }
    std::string Log() { return ReadText(out_ + "/log.txt"); }
    std::string Job(long long job) { return std::to_string(job); }

    TestInstallation installation_;
    std::string dir_, out_;
    std::unique_ptr<TinsleyStore> store_;
    std::unique_ptr<TJobRunner> runner_;
};

TEST_F(TinsleyRunnerTest, QueuedJobsRunInTurnImmediateAtOnceTimedAtTheirStart) {
    long long slow = Add(Request("slow")), second = Add(Request("ok"));
    long long immediate = Add(Request("ok", 1));
    long long timed = Add(Request("ok", 2, At("2026-12-15 09:00")));
    // Stored directly with the client's running state, which the runner must leave alone.
    long long client = store_->AddJob([&] {
        JobRecord j = ReadJobRequest(Request("ok"));
        j.State = kStateRunningInClient;
        return j;
    }());
    StartRunner();
    ASSERT_TRUE(WaitFor([&] { return Ended(second, 1) && Ended(immediate, 1); })) << Log();
    std::string log = Log();
    // The second of the queue starts once the first has ended; the immediate job did not wait for them.
    EXPECT_LT(log.find("end " + Job(slow)), log.find("start " + Job(second))) << log;
    EXPECT_LT(log.find("end " + Job(immediate)), log.find("end " + Job(slow))) << log;
    EXPECT_EQ(State(slow), kStateDone);
    // The runner's clock is still 08:00 on the 14th, before the timed job's start.
    EXPECT_TRUE(Runs(timed).empty());
    // The clock is set exactly to the start, so Planned and Started both equal it.
    SetClock("2026-12-15 09:00");
    ASSERT_TRUE(WaitFor([&] { return Ended(timed, 1); }));
    auto runs = Runs(timed);
    EXPECT_EQ(runs[0].State, kRunDone);
    EXPECT_EQ(runs[0].Planned, At("2026-12-15 09:00"));
    EXPECT_EQ(runs[0].Started, At("2026-12-15 09:00"));
    // The run message is stored in code page 936 and converted before it is compared.
    EXPECT_EQ(AnsiToUtf8(runs[0].Message, 936), "ran " + Job(timed));
    EXPECT_EQ(State(timed), kStateDone);
    // The client's own job is never run by the server.
    EXPECT_TRUE(Runs(client).empty());
    EXPECT_EQ(State(client), kStateRunningInClient);
}

// Runs that crash, hang past the limit, raise or cannot start fail; the queue goes on after each.
TEST_F(TinsleyRunnerTest, AFailedRunIsRecordedAndTheNextJobStillRuns) {
    struct Case {
        const char* what;
        const char* programme;
        const char* message;
    } cases[] = {
        {"crash", "QZTEST", "crashed"},
        {"hang", "QZTEST", "longer than its limit of 2 seconds"},
        {"fail", "QZTEST", "the run failed on purpose"},
        {"ok", "NOLIB", "NOLIBS.DLL is in no work-library folder"},
    };
    std::vector<long long> jobs;
    for (const Case& c : cases) jobs.push_back(Add(Request(c.what, 0, 46370, c.programme)));
    long long last = Add(Request("ok"));
    // "every day" is not a number of days, so this schedule cannot be read.
    long long badSchedule = AddDaily(3, "every day");
    StartRunner();
    // last was queued after all the failing jobs, so once it ends every earlier queued job has had
    // its run.
    ASSERT_TRUE(WaitFor([&] { return Ended(last, 1); })) << Log();
    for (size_t i = 0; i < jobs.size(); ++i) {
        auto runs = Runs(jobs[i]);
        ASSERT_EQ(runs.size(), 1u) << cases[i].what;
        EXPECT_EQ(runs[0].State, kRunFailed) << cases[i].what;
        EXPECT_NE(runs[0].Message.find(cases[i].message), std::string::npos) << runs[0].Message;
        EXPECT_EQ(State(jobs[i]), kStateFailed) << cases[i].what;
    }
    EXPECT_EQ(Runs(last)[0].State, kRunDone);
    // A schedule that cannot be read fails its job without a run.
    EXPECT_EQ(State(badSchedule), kStateFailed);
    EXPECT_NE(store_->Job(badSchedule)->Message.find("number of days"), std::string::npos);
    EXPECT_TRUE(Runs(badSchedule).empty());
}

TEST_F(TinsleyRunnerTest, APeriodicJobRunsOnceForMissedRunsThenGoesOnToItsEnd) {
    // At 09:00 on the 12th, the runs planned for 08:30 on the 10th, the 11th and the 12th are all
    // due.
    SetClock("2026-12-12 09:00"); // the runs of 12/10 and 12/11 were missed
    long long job = AddDaily(4);
    StartRunner();
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 3); }));
    auto runs = Runs(job);
    ASSERT_EQ(runs.size(), 3u);
    // The older missed runs are only recorded as missed. One real run is made, for the latest
    // planned time.
    EXPECT_EQ(runs[0].State, kRunMissed);
    EXPECT_EQ(runs[1].State, kRunMissed);
    EXPECT_EQ(runs[2].State, kRunDone);
    EXPECT_EQ(runs[2].Planned, At("2026-12-12 08:30"));
    // Each run has a report of its own with the dates of the week before its run date.
    EXPECT_EQ(ReadText(out_ + "/" + Job(job) + "-202612120003.txt"), "20261129-20261205");
    EXPECT_EQ(State(job), kStatePeriodic);

    SetClock("2026-12-13 08:30");
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 4); }));
    EXPECT_EQ(ReadText(out_ + "/" + Job(job) + "-202612130004.txt"), "20261206-20261212");
    // After four runs the schedule has ended: nothing more runs.
    ASSERT_TRUE(WaitFor([&] { return State(job) == kStateDone; }));
    SetClock("2026-12-20 08:30");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Runs(job).size(), 4u);
}

TEST_F(TinsleyRunnerTest, SeveralRunnersOnOneStoreRunEachJobOnce) {
    TinsleyStore other(Db());
    std::vector<long long> jobs;
    for (int i = 0; i < 6; ++i) jobs.push_back(Add(Request("ok", 1)));
    StartRunner();
    // A second runner, on a store object of its own, competes with the first for the same jobs.
    auto second = TJobRunner::StartFor(other);
    ASSERT_TRUE(second);
    for (long long job : jobs) ASSERT_TRUE(WaitFor([&] { return Ended(job, 1); }));
    second.reset();
    std::string log = Log();
    for (long long job : jobs) {
        EXPECT_EQ(Runs(job).size(), 1u);
        size_t first = log.find("start " + Job(job));
        EXPECT_NE(first, std::string::npos);
        // A second "start" for the same job after the first one would mean two runners claimed it.
        EXPECT_EQ(log.find("start " + Job(job), first + 1), std::string::npos) << log;
    }
}

TEST_F(TinsleyRunnerTest, ARunLeftByAStoppedServerFailsAndIsNotRepeatedUnlessAsked) {
    long long job = Add(Request("ok", 1));
    // A computer:process:sequence owner whose process number does not exist on this computer, so
    // the run looks left behind by a stopped server.
    const AnsiString gone = GetComputerName() + ":999999999:1";
    // Claims the job's run at 07:00 with that owner, without starting a worker.
    auto claimed = store_->ClaimRun(At("2026-12-14 07:00"), gone, [](const JobRecord& j) {
        return DueRuns{{j.StartTime}, false, ""};
    });
    ASSERT_TRUE(claimed);
    StartRunner();
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 1); }));
    // Gives a wrongly repeated run time to show up before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto runs = Runs(job);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].State, kRunFailed);
    EXPECT_NE(runs[0].Message.find("interrupted"), std::string::npos);
    EXPECT_EQ(State(job), kStateFailed);
    // The worker never started, so no log exists.
    EXPECT_EQ(Log(), "");

    // An extra run asked for with qzjobs.
    std::string command = "QZ_TINSLEY_DB=" + Db() + " " QZ_BIN_DIR "/qzjobs run-now " + Job(job);
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 2); }));
    runs = Runs(job);
    EXPECT_EQ(runs[1].State, kRunDone);
    EXPECT_TRUE(runs[1].Extra);
    EXPECT_EQ(State(job), kStateDone);
    // No such job: refused.
    EXPECT_NE(std::system((std::string(QZ_BIN_DIR "/qzjobs --db ") + Db() + " run-now 1 2>/dev/null").c_str()), 0);
}

TEST_F(TinsleyRunnerTest, TheDaemonKilledDuringARunLosesNoJobAndRunsNoneTwice) {
    // The store is closed while the daemon starts, then opened again to add jobs.
    store_.reset();
    auto daemon = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(), Db());
    ASSERT_GT(daemon->Port(), 0);
    store_ = std::make_unique<TinsleyStore>(Db());
    long long slow = Add(Request("slow", 1));
    // The daemon is killed only once the worker has logged the start of slow, so the run is really
    // in progress.
    ASSERT_TRUE(WaitFor([&] { return Log().find("start " + Job(slow)) != std::string::npos; }));
    daemon->Kill();
    // Added while no daemon runs, so only the restarted daemon can run it.
    long long next = Add(Request("ok"));
    daemon = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(), Db());
    ASSERT_TRUE(WaitFor([&] { return Ended(next, 1); })) << Log();
    auto runs = Runs(slow);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].State, kRunFailed);
    EXPECT_EQ(State(slow), kStateFailed);
    EXPECT_EQ(Runs(next)[0].State, kRunDone);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the killed worker would have ended by now
    // The killed run's worker must not have gone on to write its end.
    EXPECT_EQ(Log().find("end " + Job(slow)), std::string::npos) << Log();
}

TEST_F(TinsleyRunnerTest, RecipientsAreToldByMessageSmsAndMailAndThoseWithoutAnAddressSkipped) {
    SmtpSink sink;
    // [Mail] points at the local SMTP sink.
    WriteServerSettings("[Mail]\nHost=127.0.0.1\nPort=" + std::to_string(sink.Port()) + "\nSender=jobs@example.com\n");
    // The three letters of Msg decide, in order, an inbox message, an SMS and a mail. U7 has all
    // three, U8 wants no message and has no number or address, and U9 wants only a message.
    const AnsiString recipients = GB("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>"
                                     "<R1 ID=\"U7\" Name=\"王五\" Mob=\"13800000000\" Mail=\"wang@example.com\" "
                                     "Type=\"1\" Msg=\"YYY\"/>"
                                     "<R2 ID=\"U8\" Name=\"李四\" Type=\"1\" Msg=\"NYY\"/>"
                                     "<R3 ID=\"U9\" Name=\"\" Msg=\"YNN\"/></Root>");
    long long job = Add(Request("ok", 1, 46370, "QZTEST", recipients));
    StartRunner();
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 1) && !Runs(job)[0].Message.empty() && !sink.Mails().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return Runs(job)[0].Message.find("mail to U8") != std::string::npos; }));

    auto u7 = store_->Messages("U7");
    ASSERT_EQ(u7.size(), 1u);
    const std::string text = AnsiToUtf8(u7[0].Text, 936);
    EXPECT_NE(text.find("作业 " + Job(job)), std::string::npos) << text;
    EXPECT_NE(text.find("运行完成"), std::string::npos) << text;
    EXPECT_EQ(store_->Messages("U9").size(), 1u);
    EXPECT_TRUE(store_->Messages("U8").empty());
    auto outbox = store_->Outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].Mobile, "13800000000");
    // The SMS carries the same text as the inbox message.
    EXPECT_EQ(AnsiToUtf8(outbox[0].Text, 936), text);

    auto mails = sink.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "jobs@example.com");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"wang@example.com"});
    EXPECT_NE(mails[0].data.find("To: <wang@example.com>"), std::string::npos) << mails[0].data;
    EXPECT_NE(mails[0].data.find(text), std::string::npos) << mails[0].data;
    // U8 has neither a mobile number nor an address: both skipped and noted with the run.
    const std::string notes = Runs(job)[0].Message;
    EXPECT_NE(notes.find("SMS to U8"), std::string::npos) << notes;
    EXPECT_NE(notes.find("mail to U8"), std::string::npos) << notes;

    std::string listed;
    FILE* pipe = popen(("QZ_TINSLEY_DB=" + Db() + " " QZ_BIN_DIR "/qzjobs messages U7").c_str(), "r");
    char buf[512];
    while (pipe && fgets(buf, sizeof buf, pipe)) listed += buf;
    if (pipe) pclose(pipe);
    // qzjobs messages prints one tab-separated line per message: the job number, 1 and the text.
    EXPECT_NE(listed.find("\t" + Job(job) + "\t1\t" + text), std::string::npos) << listed;
}

TEST(TinsleyRecipients, AListThatIsNoXmlIsRefusedAndAddressesThatCouldInjectAreNotMailed) {
    // "N" and an empty list mean no recipients. A list that is not whole XML throws.
    EXPECT_TRUE(ReadRecipients("N", 936).empty());
    EXPECT_TRUE(ReadRecipients("", 936).empty());
    EXPECT_THROW(ReadRecipients("<Root><R1", 936), std::exception);
    TMailSettings mail{"127.0.0.1", 1, "a@b.c", 1};
    // SendMail returns an error text instead of throwing. An address with a line break, angle
    // brackets, a space or no @ is refused before anything is sent.
    for (const char* bad : {"a@b.c\r\nBcc: x@y.z", "<a@b.c>", "a b@c.d", "nobody"})
        EXPECT_NE(SendMail(mail, bad, "s", "t").find("cannot be used"), std::string::npos) << bad;
    // Default settings have no host, so nothing is sent.
    EXPECT_NE(SendMail(TMailSettings{}, "a@b.c", "s", "t").find("no mail server"), std::string::npos);
}

TEST(TinsleyClock, TheClockFileReadsAsATime) {
    // Seconds are optional and default to zero.
    EXPECT_EQ(*ParseServerTime("2026-12-14 08:05"), At("2026-12-14 08:05:00"));
    // Surrounding spaces and the line end written by SetClock are ignored, and the seconds are
    // kept.
    EXPECT_NEAR(*ParseServerTime(" 2026-12-14 08:05:30\n") - *ParseServerTime("2026-12-14 08:05"), 30.0 / 86400, 1e-9);
    // No time, month 13, hour 24 and trailing text all give an empty result.
    for (const char* bad : {"", "2026-12-14", "2026-13-01 00:00", "2026-12-14 24:00", "2026-12-14 08:05 pm"})
        EXPECT_FALSE(ParseServerTime(bad)) << bad;
}

} // namespace
} // namespace qz::test
