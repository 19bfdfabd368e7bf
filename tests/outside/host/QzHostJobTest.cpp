// Jobs from the module's window in scripted sessions: submitted with OK, kept open for more, cancelled,
// and the three run modes, read back from the server with qzjobs.
#include "HostRun.h"
#include "doubles/AppServerDaemon.h"
#include "doubles/TestInstallation.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace qz::test {
namespace {

// The two notifications each session prints before the window's first dialog; every whole output
// these tests expect starts with them.
const char* const kStart = "notify 0x100\nnotify 0x110\n";
// Prefix of each message box the window shows, so a message such as the one from Submitted can be
// appended directly after it.
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";

std::string Submitted(const std::string& job) {
    // The exact line a successful OK prints; tests compare whole outputs, so any change in this
    // text fails every submitting test.
    return std::string(kWindow) + "[I;000004] 作业已提交,作业编号: " + job + " -> OK\n";
}

std::string Closed(int code, const std::string& value) {
    // Tail printed when the window closes; value is the job number kept, or empty when no job was
    // submitted, as in the given-moment failures.
    return "notify 0x120\nnotify 0x130\nResultCode=" + std::to_string(code) + "\nResultValue=" + value + "\n";
}

// The elements of an array as qzjobs writes it ({"lo":L,"items":[...]}), each as its JSON text.
std::vector<std::string> Items(const std::string& json) {
    std::vector<std::string> items;
    // Without an items array the result is empty, which Environment returns as no request.
    size_t at = json.find("\"items\":[");
    if (at == std::string::npos) return items;
    int depth = 0;
    bool text = false;
    std::string item;
    // Adding 9 skips the nine characters of "items":[ so scanning starts at the first element.
    for (size_t i = at + 9; i < json.size(); ++i) {
        char c = json[i];
        // Inside a string every character is copied; after a backslash the escaped character is
        // copied too, so an escaped quote does not end the string.
        if (text) {
            item += c;
            if (c == '\\')
                item += json[++i];
            else if (c == '"')
                text = false;
            continue;
        }
        // Only a comma or bracket at depth zero ends an element; nested ones stay in it, so
        // [1,{"a":[2,3]},"x"] gives 1, {"a":[2,3]} and "x".
        if (depth == 0 && (c == ',' || c == ']')) {
            // An empty item is skipped, so [] yields no elements.
            if (!item.empty()) items.push_back(item);
            item.clear();
            if (c == ']') break;
            continue;
        }
        // Braces inside strings never reach here, because string mode consumes them, so depth
        // counts only structure.
        if (c == '"') text = true;
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        item += c;
    }
    return items;
}

// A moment {"date":"YYYY-MM-DDThh:mm:ss.zzz"} in milliseconds of its day, and its date YYYYMMDD.
long long DayMilliseconds(const std::string& moment, std::string* ymd = nullptr) {
    int y, mo, d, h, mi, s, ms;
    // All seven fields must be read or the result is -1, which callers assert against before using
    // it.
    if (std::sscanf(moment.c_str(), "{\"date\":\"%d-%d-%dT%d:%d:%d.%d\"}", &y, &mo, &d, &h, &mi, &s, &ms) !=
        7)
        return -1;
    if (ymd) {
        char text[16];
        // The date as eight digits, e.g. year 5, month 1, day 2 gives 00050102; the job number
        // test builds on this.
        std::snprintf(text, sizeof text, "%04d%02d%02d", y, mo, d);
        *ymd = text;
    }
    // Milliseconds since midnight: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 = 3723004.
    return ((h * 60LL + mi) * 60 + s) * 1000 + ms;
}

class QzHostJob : public ::testing::Test {
protected:
    // Points the client settings at qzappserver on the port.
    void UseDaemon(int port) {
        // Settings name localhost and the daemon's port, followed by the password line the daemon
        // fixture defines.
        installation_.WriteClientSettings("[Server Information]\nComputerName=localhost\nServerPort=" +
                                          std::to_string(port) + "\n" + qz::test::kDaemonPasswordLine);
    }
    HostRun Session(const std::string& name) {
        // Needs QZ_TEST_DATA in the environment; scripts are looked up in its sessions directory.
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        // The host runs with a headless display and this installation's registry, driven by the
        // named script.
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }
    // The numbers of the jobs the server keeps, oldest first.
    std::vector<std::string> Jobs() {
        std::vector<std::string> jobs;
        std::string list = RunProgram(QZ_BIN_DIR "/qzjobs list").output;
        // Each line up to its first tab is a job number, so "A\tx\nB\ty\n" gives A and B; a last
        // line without a newline is not counted.
        for (size_t from = 0, end; (end = list.find('\n', from)) != std::string::npos; from = end + 1)
            jobs.push_back(list.substr(from, list.find('\t', from) - from));
        return jobs;
    }
    // The environment of a job's request; the request's own elements in request.
    std::vector<std::string> Environment(const std::string& job, std::vector<std::string>& request) {
        std::string shown = RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output;
        // The output must be the outer object with lo 0; its items are the request's elements.
        EXPECT_EQ(shown.rfind("{\"lo\":0,", 0), 0u) << shown;
        request = Items(shown);
        if (request.empty()) return {};
        // The first request element is itself an object with lo 1, whose items are the
        // environment.
        EXPECT_EQ(request[0].rfind("{\"lo\":1,", 0), 0u) << request[0];
        return Items(request[0]);
    }
    TestInstallation installation_;
};

TEST_F(QzHostJob, OkSubmitsTheDefaultWindowToTheQueueAndKeepsTheJobNumber) {
    HostRun run = Session("job-default.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    // The fresh fixture is expected to leave exactly one job after one OK.
    ASSERT_EQ(jobs.size(), 1u);
    const std::string& job = jobs[0];
    EXPECT_EQ(run.output, kStart + Submitted(job) + Closed(1, job));

    std::vector<std::string> request;
    std::vector<std::string> env = Environment(job, request);
    EXPECT_EQ(request.size(), 3u); // environment, condition texts, condition values: 0..2
    ASSERT_EQ(env.size(), 14u);    // 1..14
    // Indices here are zero-based while the comments count elements from 1.
    EXPECT_EQ(env[0], "\"ROVANC\"");
    EXPECT_EQ(env[1], "14");
    EXPECT_EQ(env[8], "\"R\"");
    EXPECT_EQ(env[9], "0");     // the job queue
    EXPECT_EQ(env[11], "\"\""); // no recipients
    // The number is the day of the request and its sequence.
    std::string day;
    // Element 7 is the request's moment; the job number is its date followed by the four-digit
    // sequence 0001 of the first job.
    ASSERT_GE(DayMilliseconds(env[6], &day), 0) << env[6];
    EXPECT_EQ(job, day + "0001");
}

// An English installation: the host answers the messages from its English catalogue.
TEST_F(QzHostJob, AnEnglishInstallationHearsTheHostsMessagesInEnglish) {
    // Code page 437 makes the host answer in English; only the message is searched, not the whole
    // output.
    installation_.WriteClientSettings("[CodePage]\nUICodePage=437\n[Server Information]\nComputerName=127.0.0.1\n");
    HostRun run = Session("job-default.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(run.output.find("[I;000004] The job was submitted, job number: " + jobs[0] + " -> OK"),
              std::string::npos)
        << run.output;
}

TEST_F(QzHostJob, TheMenuKeepsTheWindowOpenForASecondJobAndCancelKeepsItsNumber) {
    HostRun run = Session("job-keep-open.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    // Numbers are compared as integers: a second job directly after the first gets the next
    // sequence, so ...0001 is followed by ...0002.
    EXPECT_EQ(std::stoll(jobs[1]), std::stoll(jobs[0]) + 1);
    // Both submissions appear, but the window closes once, with code 2 and the second job's
    // number.
    EXPECT_EQ(run.output, kStart + Submitted(jobs[0]) + Submitted(jobs[1]) + Closed(2, jobs[1]));
}

TEST_F(QzHostJob, EachRunModeReachesTheServerWithItsStart) {
    struct Case {
        const char* session;
        const char* mode;  // element 10
        const char* start; // element 11; "" for the moment of the request
    } cases[] = {
        {"job-default.qzs", "0", ""},
        {"job-real-time.qzs", "1", ""},
        {"job-given-time.qzs", "2", "{\"date\":\"2026-12-24T14:30:05.000\"}"},
    };
    for (const Case& c : cases) {
        // Jobs accumulate over the cases in the same installation, so each case counts from the
        // previous total.
        size_t before = Jobs().size();
        HostRun run = Session(c.session);
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> jobs = Jobs();
        ASSERT_EQ(jobs.size(), before + 1) << c.session;
        std::vector<std::string> request;
        std::vector<std::string> env = Environment(jobs.back(), request);
        ASSERT_EQ(env.size(), 14u) << c.session;
        EXPECT_EQ(env[9], c.mode) << c.session;
        // A given moment must reach the server unchanged; otherwise the start is taken from the
        // request's time.
        if (*c.start) {
            EXPECT_EQ(env[10], c.start) << c.session;
        } else {
            long long built = DayMilliseconds(env[6]), start = DayMilliseconds(env[10]);
            ASSERT_GE(built, 0) << env[6];
            EXPECT_GE(start, built) << env[10];
            // The start must fall within two seconds after the request was built: built 1000
            // allows a start of 1000 to 2999.
            EXPECT_LT(start - built, 2000) << env[10];
        }
    }
}

TEST_F(QzHostJob, AGivenMomentThatIsMissingOrCannotBeReadSendsNothing) {
    struct Case {
        const char* session;
        const char* shown; // the message the window shows
    } cases[] = {
        {"job-given-time-no-date.qzs", "[E;000037] "},
        {"job-given-time-bad-time.qzs", "[E;000005] 输入的资料不正确,请检查: 时间格式不正确,请输入正确的时间! -> OK\n"},
    };
    for (const Case& c : cases) {
        HostRun run = Session(c.session);
        EXPECT_EQ(run.status, 0) << run.output;
        // A prefix test: the first case checks only the message code, the second the whole message
        // line.
        EXPECT_EQ(run.output.rfind(std::string(kStart) + kWindow + c.shown, 0), 0u) << run.output;
        // The session ends with the failed message's OK and a close with code 2 and no job number.
        EXPECT_TRUE(run.output.ends_with(" -> OK\n" + Closed(2, ""))) << run.output;
        EXPECT_TRUE(Jobs().empty()) << c.session;
    }
}

TEST_F(QzHostJob, ThroughQzappserverTheSameRequestIsStored) {
    HostRun local = Session("job-default.qzs");
    ASSERT_EQ(local.status, 0) << local.output;
    // The daemon uses the same registry and a database file in the installation, after a first run
    // without it.
    AppServerDaemon daemon(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                           installation_.Dir() + "/tinsley.db");
    ASSERT_GT(daemon.Port(), 0);
    UseDaemon(daemon.Port());
    HostRun remote = Session("job-default.qzs");
    ASSERT_EQ(remote.status, 0) << remote.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(remote.output, kStart + Submitted(jobs[1]) + Closed(1, jobs[1]));

    std::vector<std::string> localRequest, remoteRequest;
    std::vector<std::string> localEnv = Environment(jobs[0], localRequest);
    std::vector<std::string> remoteEnv = Environment(jobs[1], remoteRequest);
    ASSERT_EQ(remoteRequest.size(), localRequest.size());
    // Element 0, the environment, is compared below without its moments; the others must match
    // exactly.
    for (size_t i = 1; i < localRequest.size(); ++i) EXPECT_EQ(remoteRequest[i], localRequest[i]) << i;
    ASSERT_EQ(remoteEnv.size(), 14u);
    for (size_t i = 0; i < remoteEnv.size(); ++i)
        if (i != 6 && i != 10) { // the moments differ
            // The printed number is one-based to match the element numbering.
            EXPECT_EQ(remoteEnv[i], localEnv[i]) << "element " << i + 1;
        }
}

// Waits until the session writes the file, runs the step, removes the file; false when it never came.
bool HandOff(const std::string& file, const std::function<void()>& step) {
    // Each hand-off waits at most 60 seconds, polling every 20 milliseconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    step();
    // The file is removed after the step, so it exists only until the step has run.
    std::filesystem::remove(file);
    return true;
}

TEST_F(QzHostJob, AServerLostBeforeOkIsReportedAndTheWindowStaysOpen) {
    // Held in a unique_ptr so the daemon can be replaced by a new one on the same port later.
    auto daemon = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                                                    installation_.Dir() + "/tinsley.db");
    const int port = daemon->Port();
    ASSERT_GT(port, 0);
    UseDaemon(port);
    HostRun run;
    // The session runs on its own thread because its script waits for the hand-offs below; run is
    // read only after join.
    std::thread session([&] { run = Session("job-server-lost.qzs"); });
    // The stop hand-off comes before the start hand-off, matching the order the session writes the
    // files.
    EXPECT_TRUE(HandOff(installation_.Dir() + "/server-stop", [&] { daemon->Kill(); }));
    EXPECT_TRUE(HandOff(installation_.Dir() + "/server-start", [&] {
        // Passing the old port keeps the client settings written by UseDaemon valid for the new
        // daemon.
        daemon = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                                                   installation_.Dir() + "/tinsley.db", port);
    }));
    session.join();
    EXPECT_EQ(run.status, 0) << run.output;
    // Only the job submitted before the server stopped is kept; the window reports each failed OK and
    // closes with the last job's number.
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string failed =
        std::string(kWindow) + "[E;000013] 作业提交失败: The application server connection is closed -> OK\n";
    // Two failed OKs are expected while the server is gone, and the window closes with code 2 and
    // the only kept job.
    EXPECT_EQ(run.output, kStart + Submitted(jobs[0]) + failed + failed + Closed(2, jobs[0]));
}

} // namespace
} // namespace qz::test
