// Jobs sent from the module's window and run by the server (qzappserver with its job runner): a queued
// job's report written by the program's server library, and a weekly job run on its planned dates as
// the server's clock moves on, each run with the dates of its own week, ending after three runs.
#include "HostRun.h"
#include "ReportInstallation.h"
#include "doubles/AppServerDaemon.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qz::test {
namespace {

// Splits at each '\n'; any text after the last newline is dropped, so "a\nb" gives just "a" and
// empty output gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// Splits at tabs; getline yields no empty field after a trailing tab.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

// A missing file gives an empty string, which makes the later find in the page fail.
std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls every 100 ms and returns true as soon as done() holds, or false once the deadline has
// passed with done() still false.
bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class QzHostRunner : public ::testing::Test {
protected:
    // The runner checks the store every 100 ms, as the in-host test's ten seconds for 10000 shows.
    void SetUp() override {
        std::ofstream(installation_.Dir() + "/server/CorvaneS.ini")
            << "[WorkDLLPath]\nLib=" QZ_LIB_DIR "/\n[JobRunner]\nInterval=100\nTimeLimit=120\n";
        // The clock file is written and QZ_SERVER_CLOCK is set before the daemon starts, so the
        // daemon inherits the variable and its first reading is 2026-12-14 08:00.
        SetClock("2026-12-14 08:00");
        setenv("QZ_SERVER_CLOCK", (installation_.Dir() + "/clock").c_str(), 1);
        daemon_ = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                                                    installation_.Dir() + "/tinsley.db");
        ASSERT_GT(daemon_->Port(), 0);
        // The host reaches the daemon through these client settings, which name the daemon's own
        // port.
        installation_.WriteClientSettings("[Server Information]\nComputerName=localhost\nServerPort=" +
                                          std::to_string(daemon_->Port()) + "\n" +
                                          qz::test::kDaemonPasswordLine);
    }
    void TearDown() override {
        // The daemon stops before the variable is removed, and a test that already reset it leaves
        // nothing to stop.
        daemon_.reset();
        unsetenv("QZ_SERVER_CLOCK");
    }
    void SetClock(const std::string& text) {
        // The new time is written to a side file and renamed over clock, so a server reading it
        // never sees a half-written line.
        std::ofstream(installation_.Dir() + "/clock.new") << text << "\n";
        std::filesystem::rename(installation_.Dir() + "/clock.new", installation_.Dir() + "/clock");
    }
    // Runs a session; the job it submitted.
    std::string Submit(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        HostRun run = RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                              "--script " + script);
        EXPECT_EQ(run.status, 0) << run.output;
        size_t at = run.output.find("ResultValue=");
        // 12 is the length of "ResultValue="; with no such line the job is "", which the tests'
        // size check of 12 rejects.
        return at == std::string::npos ? "" : run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
    }
    // The runs of a job as qzjobs lists them, each line's fields.
    std::vector<std::vector<std::string>> Runs(const std::string& job) {
        std::vector<std::vector<std::string>> runs;
        for (const std::string& line : Lines(RunProgram(QZ_BIN_DIR "/qzjobs runs " + job).output))
            runs.push_back(Fields(line));
        return runs;
    }
    bool Ended(const std::string& job, size_t count) {
        auto runs = Runs(job);
        // A job has ended only with exactly count runs listed, each with a state field that is not
        // "running".
        if (runs.size() != count) return false;
        for (const auto& r : runs)
            if (r.size() < 3 || r[2] == "running") return false;
        return true;
    }
    std::string JobState(const std::string& job) {
        for (const std::string& line : Lines(RunProgram(QZ_BIN_DIR "/qzjobs list").output))
            if (line.rfind(job + "\t", 0) == 0) return line.substr(line.rfind('\t') + 1);
        return "";
    }

    ReportInstallation installation_;
    std::unique_ptr<AppServerDaemon> daemon_;
};

TEST_F(QzHostRunner, AQueuedJobFromTheWindowIsRunByTheServerWhichWritesItsReport) {
    std::string job = Submit("runner-queue.qzs");
    ASSERT_EQ(job.size(), 12u);
    ASSERT_TRUE(WaitFor([&] { return Ended(job, 1); })) << RunProgram(QZ_BIN_DIR "/qzjobs runs " + job).output;
    // The run's fields as used here: [0] sequence, [1] start time, [2] state, [3] planned date,
    // [5] report path and [6] a text that names the report.
    auto run = Runs(job)[0];
    ASSERT_EQ(run.size(), 7u);
    EXPECT_EQ(run[0], "1");
    EXPECT_EQ(run[2], "done") << run[6];
    // The report of the run: the program, the job, the run's planned date (the job's) and sequence.
    const std::string report = installation_.ReportFolder() + "ROVANC" + job + job.substr(0, 8) + "0001.pdf";
    EXPECT_EQ(run[3], "2026-12-14 08:00:00");
    EXPECT_EQ(run[5], report);
    EXPECT_TRUE(std::filesystem::file_size(report) > 1000);
    EXPECT_NE(run[6].find(report), std::string::npos) << run[6];
    EXPECT_EQ(JobState(job), "Done");
}

// The server in the host's own process: the job OK sent as the window closed has run before the host
// ends, though its runner looks at the store only every ten seconds.
TEST_F(QzHostRunner, InTheHostAJobSentAsTheWindowClosesHasRunWhenTheHostEnds) {
    // With the daemon stopped, and no port in the settings below, the server runs inside the
    // host's own process.
    daemon_.reset();
    std::ofstream(installation_.Dir() + "/server/CorvaneS.ini")
        << "[WorkDLLPath]\nLib=" QZ_LIB_DIR "/\n[JobRunner]\nInterval=10000\nTimeLimit=120\n";
    installation_.WriteClientSettings("[Server Information]\nComputerName=127.0.0.1\n");
    std::string job = Submit("runner-queue.qzs");
    ASSERT_EQ(job.size(), 12u);
    auto runs = Runs(job);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][2], "done");
    EXPECT_EQ(JobState(job), "Done");
}

// The planned runs are at 08:05 on three Mondays; each page covers the Sunday to Saturday before
// its run, e.g. a 2026-12-14 run covers 2026/12/06 ~ 2026/12/12.
TEST_F(QzHostRunner, AWeeklyJobRunsOnItsDatesWithTheWeekBeforeEachAndEndsAfterThreeRuns) {
    std::string job = Submit("runner-weekly.qzs");
    ASSERT_EQ(job.size(), 12u);
    struct Step {
        const char* clock;
        const char* reportDate;
        const char* from;
        const char* to;
    } steps[] = {
        {"2026-12-14 08:05", "20261214", "2026/12/06", "2026/12/12"},
        {"2026-12-21 08:05", "20261221", "2026/12/13", "2026/12/19"},
        {"2026-12-28 08:05", "20261228", "2026/12/20", "2026/12/26"},
    };
    // The clock still reads 08:00, before the first planned run, so half a second later no run may
    // be listed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Runs(job).empty()); // not before its first planned run
    for (size_t i = 0; i < 3; ++i) {
        SetClock(steps[i].clock);
        ASSERT_TRUE(WaitFor([&] { return Ended(job, i + 1); })) << i;
        auto run = Runs(job)[i];
        EXPECT_EQ(run[1], std::string(steps[i].clock) + ":00");
        EXPECT_EQ(run[2], "done") << run[6];
        // The sequence is written as "000" plus i + 1, so this builds 0001 to 0003 for the three
        // steps.
        const std::string html = installation_.ReportFolder() + "ROVANC" + job + steps[i].reportDate + "000" +
                                 std::to_string(i + 1) + ".html";
        std::string page = ReadText(html);
        EXPECT_NE(page.find(std::string(steps[i].from) + " ~ " + steps[i].to), std::string::npos) << html;
    }
    // After its third run the job is Done, so moving the clock on to the next Monday must add no
    // fourth run.
    ASSERT_TRUE(WaitFor([&] { return JobState(job) == "Done"; }));
    SetClock("2027-01-04 08:05");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(Runs(job).size(), 3u);
}

} // namespace
} // namespace qz::test
