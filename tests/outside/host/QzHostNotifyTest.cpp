// The people notified of a job, in scripted sessions on the demo company database: the default list,
// the list edited in the recipients dialog with the host's lookup of system users, and the company
// portal's users from its web service (the stand-in qzportal), as the server stored them.
#include "HostRun.h"
#include "doubles/TestInstallation.h"
#include "outside/host/CompanyDb.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qz::test {
namespace {

// The two notifications each session prints before the window's first dialog.
const char* const kStart = "notify 0x100\nnotify 0x110\n";
// Prefix of each message box the window shows.
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";

// The portal's web service on a free port of the loopback address, for one test.
class Portal {
public:
    // Writes three portal users; the third has quotes, angle brackets and ampersands in its number
    // and name to test escaping.
    Portal(const std::string& dir, const std::vector<std::string>& extra) {
        users_ = dir + "/portal-users.txt";
        log_ = dir + "/portal.log";
        const std::string portFile = dir + "/portal.port";
        std::ofstream(users_) << "# number, tab, name\nP1\t周文华\nP2\t吴佳怡\nP&3\tTom \"T\" <Lee> & Co\n";
        // Port 0 lets qzportal pick its own port, which it writes to the port file; max-seconds
        // bounds its life if the test never stops it.
        std::vector<std::string> args = {QZ_BIN_DIR "/qzportal", "--port", "0", "--users", users_, "--log", log_,
                                         "--port-file", portFile, "--max-seconds", "120"};
        // Extra arguments, such as those making it fail, are appended after the fixed ones.
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit leaves the child without running the parent's
            // cleanup.
            _exit(127);
        }
        // Waits up to 100 times 50 milliseconds, five seconds, for the port file.
        for (int i = 0; i < 100 && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // If the file never appeared, port_ stays 0 and Url names port 0.
        std::ifstream(portFile) >> port_;
    }
    ~Portal() {
        if (pid_ > 0) {
            // SIGTERM then waitpid, so the child is stopped and reaped before the test's directory
            // goes away.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/portal"; }
    std::string Log() const {
        std::ifstream in(log_);
        // The whole log file; empty when the portal never wrote it.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string users_, log_;
};

class QzHostNotify : public ::testing::Test {
protected:
    HostRun Session(const std::string& name, const std::string& args = "") {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       args + "--script " + script);
    }
    // The company's portal settings in its database (made with its demo data first).
    void SetPortal(const std::string& enabled, const std::string& url) {
        const std::string file = installation_.Dir() + "/Data/company.db";
        { TCompanyDb made(file); }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* update = nullptr;
        // One prepared statement serves both keys: bind, step, then reset before the next pair.
        sqlite3_prepare_v2(db, "UPDATE QzINTMA SET MA003 = ? WHERE MA001 = ?", -1, &update, nullptr);
        // StartupPortal gets the switch value and Portal WS the URL.
        for (const auto& [value, key] : {std::pair{enabled, std::string("StartupPortal")},
                                         std::pair{url, std::string("Portal WS")}}) {
            // SQLITE_TRANSIENT makes SQLite copy the text, since the pair's strings are
            // temporaries of the loop.
            sqlite3_bind_text(update, 1, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_close(db);
    }
    std::vector<std::string> Jobs() {
        std::vector<std::string> jobs;
        std::string list = RunProgram(QZ_BIN_DIR "/qzjobs list").output;
        // Unlike a newline-only scan, a last line without a newline is kept; empty output gives no
        // jobs.
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find('\n', at);
            jobs.push_back(list.substr(at, list.find('\t', at) - at));
            at = end == std::string::npos ? list.size() : end + 1;
        }
        return jobs;
    }
    // Environment element 12 of a job, as the JSON of qzjobs shows it.
    std::string Recipients(const std::string& job) {
        std::string request = RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output;
        // The search anchors on the "R" element (index 8); after it come the mode and the start
        // object.
        size_t from = request.find(",\"R\",");
        // The whole output is returned when the anchor is missing, so a failing comparison shows
        // it.
        if (from == std::string::npos) return request;
        // Skipping past the start object's closing brace and comma lands on element 12.
        from = request.find("},", from) + 2;
        // Element 12 ends where the last two elements, 1 and an empty string, begin.
        size_t end = request.find(",1,\"\"]}", from);
        return request.substr(from, end - from);
    }
    static std::string Submitted(const std::string& job) {
        return std::string(kWindow) + "[I;000004] 作业已提交,作业编号: " + job + " -> OK\n";
    }
    static std::string Closed(const std::string& job, int code = 1) {
        return "notify 0x120\nnotify 0x130\nResultCode=" + std::to_string(code) + "\nResultValue=" + job + "\n";
    }
    TestInstallation installation_;
};

// The recipients are a JSON string holding XML, so every quote inside appears escaped with a
// backslash.
const char* const kProlog = "\"<?xml version=\\\"1.0\\\" encoding=\\\"GB2312\\\"?>";

// With no edits the list holds the window's user alone, as R1 with Type 5 and Msg YNN.
TEST_F(QzHostNotify, ATickWithNoListNotifiesTheUserAlone) {
    HostRun run = Session("notify-default.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(run.output, kStart + Submitted(jobs[0]) + Closed(jobs[0]));
    EXPECT_EQ(Recipients(jobs[0]),
              kProlog + std::string("<Root><R1 ID=\\\"ADMIN\\\" Name=\\\"\\\" Type=\\\"5\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, AUserNameWithMarkupStaysInsideItsAttribute) {
    // The first parameter is the user; its quote, angle bracket and ampersand become entities
    // inside the ID attribute.
    HostRun run = Session("notify-default.qzs", "--params 'A\"<&B,DEMO,DEMODB,0,' ");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Recipients(jobs[0]), kProlog + std::string("<Root><R1 ID=\\\"A&quot;&lt;&amp;B\\\" Name=\\\"\\\" "
                                                         "Type=\\\"5\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, UntickedTheJobNotifiesNobodyButTheListStaysForTheNextTick) {
    HostRun run = Session("notify-untick.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(run.output, kStart + std::string("dialog \"QzMA 04 [] 系统用户\": -> btnOK\n"
                                               "dialog \"被通知人\": -> BitBtn1\n") +
                              Submitted(jobs[0]) + Submitted(jobs[1]) + Closed(jobs[1], 2));
    // The unticked job stores an empty string as its recipients.
    EXPECT_EQ(Recipients(jobs[0]), "\"\"");
    // The next job stores the list chosen earlier in the session.
    EXPECT_EQ(Recipients(jobs[1]), kProlog + std::string("<Root><R1 ID=\\\"PU001\\\" Name=\\\"王建国\\\" "
                                                         "Mob=\\\"13800000034\\\" Mail=\\\"wang.jianguo@demo."
                                                         "example\\\" Type=\\\"1\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, TheEditedListHoldsTheFilledRowsByTheirNumbers) {
    HostRun run = Session("notify-edit.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(run.output, kStart + std::string("dialog \"QzMA 04 [] 系统用户\": -> btnOK\n"
                                               "dialog \"被通知人\": -> BitBtn1\n") +
                              Submitted(jobs[0]) + Closed(jobs[0]));
    // Rows are named by their row number, so R3 follows R1; R3 has no Type attribute.
    EXPECT_EQ(Recipients(jobs[0]),
              kProlog + std::string("<Root><R1 ID=\\\"DS001\\\" Name=\\\"陈明\\\" Mob=\\\"13800000012\\\" "
                                    "Mail=\\\"chen.ming@demo.example\\\" Type=\\\"1\\\" Msg=\\\"YNN\\\"/>"
                                    "<R3 ID=\\\"PU9\\\" Name=\\\"\\\" Mail=\\\"pu9@demo.example\\\" "
                                    "Msg=\\\"NYN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, APortalUserIsChosenFromThePortalsWebService) {
    Portal portal(installation_.Dir(), {});
    SetPortal("Y", portal.Url());
    // The user and company parameters carry markup; the portal log shows them unescaped.
    HostRun run = Session("notify-portal.qzs", "--params 'DS\"1,DEMO<&>,DEMODB,0,' ");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(run.output, kStart + std::string("dialog \"被通知人\": -> BitBtn1\n"
                                               "dialog \"Portal 用户信息查询\": -> btnOK\n"
                                               "dialog \"Portal 用户信息查询\": -> btnCancel\n") +
                              Submitted(jobs[0]) + Closed(jobs[0]));
    // The portal user with markup is stored with its number and name escaped.
    EXPECT_EQ(Recipients(jobs[0]), kProlog + std::string("<Root><R1 ID=\\\"P&amp;3\\\" Name=\\\"Tom &quot;T&quot; "
                                                         "&lt;Lee&gt; &amp; Co\\\" Type=\\\"5\\\" "
                                                         "Msg=\\\"YNN\\\"/></Root>\""));
    // The portal was asked twice, by the window's user and company.
    EXPECT_EQ(portal.Log(), "PORTAL.getAllUser\tuser=DS\"1\torganization=DEMO<&>\tlanguage=zh_CN\n"
                            "PORTAL.getAllUser\tuser=DS\"1\torganization=DEMO<&>\tlanguage=zh_CN\n");
}

TEST_F(QzHostNotify, AFailingPortalAnswerIsShownAndAddsNobody) {
    // qzportal is made to fail with code 7 and this description, which the error dialog must show.
    Portal portal(installation_.Dir(), {"--fail", "7", "--description", "Company not in the portal"});
    SetPortal("Y", portal.Url());
    HostRun run = Session("notify-portal-fails.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(run.output, kStart + std::string("dialog \"被通知人\": -> BitBtn1\n"
                                               "dialog \"\": Call portal webservice error! \n\r"
                                               "Company not in the portal -> OK\n") +
                              Submitted(jobs[0]) + Closed(jobs[0]));
    // After the failure the default recipient remains.
    EXPECT_EQ(Recipients(jobs[0]),
              kProlog + std::string("<Root><R1 ID=\\\"ADMIN\\\" Name=\\\"\\\" Type=\\\"5\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

// A port of the loopback address where nothing listens.
int UnusedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 makes the system choose a free port, which getsockname reads back before the
    // socket is closed.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

TEST_F(QzHostNotify, TheHostRunsThePortalWhenTheCompanySwitchesItOn) {
    // No Portal is started; the expected user P0002 is not among the three users Portal writes.
    SetPortal("Y", "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/portal");
    HostRun run = Session("notify-demo-portal.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Recipients(jobs[0]), kProlog + std::string("<Root><R1 ID=\\\"P0002\\\" Name=\\\"吴佳怡\\\" "
                                                         "Type=\\\"5\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, APortalThatCannotBeReachedIsShownAndAddsNobody) {
    // Only fragments of the error are matched: its start and its end.
    SetPortal("Y", "http://localhost:" + std::to_string(UnusedPort()) + "/portal");
    HostRun run = Session("notify-portal-fails.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("dialog \"\": Call portal webservice error! Cannot open file \""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\n\rResult: -> OK\n"), std::string::npos) << run.output;
    std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Recipients(jobs[0]),
              kProlog + std::string("<Root><R1 ID=\\\"ADMIN\\\" Name=\\\"\\\" Type=\\\"5\\\" Msg=\\\"YNN\\\"/></Root>\""));
}

TEST_F(QzHostNotify, APortalSwitchedOffLeavesTheSystemUsers) {
    Portal portal(installation_.Dir(), {});
    // With the switch N the log must stay empty, showing no request reached the portal.
    SetPortal("N", portal.Url());
    HostRun run = Session("notify-edit.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(portal.Log(), "");
}

} // namespace
} // namespace qz::test
