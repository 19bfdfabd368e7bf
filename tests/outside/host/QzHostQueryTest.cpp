// Reports run from the module's window in scripted sessions on the demo company database: the direct
// query writes the PDF and HTML report of exactly the documents its conditions select, the design
// registers the job and has the queue manager open the report, and the web report opens the page of
// the company's web-report site, which answers it with the report (also in a real headless browser).
#include "HostRun.h"
#include "ReportInstallation.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::test {
namespace {

const char* const kStart = "notify 0x100\nnotify 0x110\n";
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "type number" of the documents of one table the SQL condition selects, by key.
std::vector<std::string> Documents(const std::string& db, const std::string& table, const std::string& where) {
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    std::string sql = "SELECT DOCTYPE, DOCNO FROM " + table + " WHERE " + where + " ORDER BY DOCTYPE, DOCNO";
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

// "type number" of the document rows of an HTML report (its second and third cells).
std::vector<std::string> HtmlRows(const std::string& html) {
    std::vector<std::string> rows;
    std::regex row("<tr class=\"doc\"><td>[^<]*</td><td>([^<]*)</td><td>([^<]*)</td>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str() + " " + (*it)[2].str());
    return rows;
}

// The same from the text of a PDF report (pdftotext keeps each row on its line).
std::vector<std::string> PdfRows(const std::string& text) {
    std::vector<std::string> rows;
    std::regex row("^\\S+\\s+(\\d{4})\\s+(\\d{11})\\s");
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, row)) rows.push_back(m[1].str() + " " + m[2].str());
    return rows;
}

bool HaveProgram(const char* name) {
    return RunProgram(std::string("command -v ") + name).status == 0;
}

// qzreportsite over the installation's report folder on a free loopback port, for the test's life.
class ReportSite {
public:
    ReportSite(const ReportInstallation& installation, const std::string& log) {
        std::string portFile = installation.Dir() + "/site.port";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("QZ_REGISTRY", installation.Registry().c_str(), 1);
            execl(QZ_BIN_DIR "/qzreportsite", "qzreportsite", "--port", "0", "--port-file", portFile.c_str(),
                  "--log", log.c_str(), "--max-seconds", "300", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && port_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::ifstream in(portFile);
            std::getline(in, port_);
        }
    }
    ~ReportSite() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ReportSite(const ReportSite&) = delete;
    ReportSite& operator=(const ReportSite&) = delete;
    std::string Address() const { return "http://127.0.0.1:" + port_; }

private:
    pid_t pid_ = -1;
    std::string port_;
};

class QzHostQuery : public ::testing::Test {
protected:
    HostRun Session(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }
    // The company database made as the host makes it, with the site's address set in its "CMSMA".
    void PointSiteAt(const std::string& address) {
        RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                "--headless --press btnCancel");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(installation_.CompanyDb().c_str(), &db), SQLITE_OK);
        std::string sql = "UPDATE CMSMA SET MA003 = '" + address + "' WHERE MA001 = ''";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    std::string OnlyJob() {
        std::string list = RunProgram(QZ_BIN_DIR "/qzjobs list").output;
        EXPECT_EQ(list.find('\n'), list.size() - 1) << list;
        return list.substr(0, list.find('\t'));
    }
    ReportInstallation installation_;
};

TEST_F(QzHostQuery, DirectQueryWritesTheReportOfExactlyTheSelectedDocuments) {
    HostRun run = Session("query-direct.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    // Without the program's log nothing is registered: the report is that of report job "0001".
    const std::string pdf = installation_.ReportFolder() + "ROVANC0001.pdf";
    std::vector<std::string> expected = Documents(
        installation_.CompanyDb(), "PURTC", "STATE = 'U' AND DOCDATE BETWEEN '20240101' AND '20240630'");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.output, std::string(kStart) + kWindow + "报表已生成: " + pdf + " (" +
                              std::to_string(expected.size()) + " 笔, 1 页);  -> OK\n" +
                              "notify 0x120\nnotify 0x130\nResultCode=2\nResultValue=\n");
    EXPECT_EQ(RunProgram(QZ_BIN_DIR "/qzjobs list").output, "");
    std::string html = ReadFile(installation_.ReportFolder() + "ROVANC0001.html");
    EXPECT_EQ(HtmlRows(html), expected);
    EXPECT_NE(html.find("演示贸易有限公司"), std::string::npos);
    EXPECT_NE(html.find("抛转状态: U.抛转失败"), std::string::npos);
    EXPECT_NE(html.find("本报表仅供公司内部使用"), std::string::npos); // the program's footer
    EXPECT_NE(html.find("核准："), std::string::npos);              // and sign-in
    if (!HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    HostRun text = RunProgram("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(PdfRows(text.output), expected);
    std::string packed = std::regex_replace(text.output, std::regex(" +"), "");
    EXPECT_NE(packed.find("第1页/共1页"), std::string::npos) << text.output;
}

TEST_F(QzHostQuery, DesignRegistersTheJobAndTheQueueManagerOpensItsReport) {
    HostRun run = Session("query-design.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string job = OnlyJob();
    std::string pdf = installation_.ReportFolder() + "ROVANC" + job + job.substr(0, 8) + "0001.pdf";
    EXPECT_EQ(run.output, std::string(kStart) + "queue manager: report " + pdf +
                              "\nnotify 0x120\nnotify 0x130\nResultCode=2\nResultValue=" + job + "\n");
    // Registered for this computer, then marked done with the run's message.
    EXPECT_NE(RunProgram(QZ_BIN_DIR "/qzjobs list").output.find("\tDone\n"), std::string::npos);
    EXPECT_NE(RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output.find("\"ROVANC\""), std::string::npos);
    EXPECT_EQ(HtmlRows(ReadFile(installation_.ReportFolder() + "ROVANC" + job + job.substr(0, 8) + "0001.html")),
              Documents(installation_.CompanyDb(), "COPTC", "STATE IN ('U', 'u')"));
}

// The host's commands 4 and 3 run the query or the design on the window's conditions, then close it.
TEST_F(QzHostQuery, HostActionsRunTheQueryOrTheDesignAndCloseTheWindow) {
    const std::string env = "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry();
    HostRun query = RunHost(installation_.Dir(), env, "--headless --action 4");
    EXPECT_EQ(query.status, 0) << query.output;
    std::vector<std::string> expected = Documents(installation_.CompanyDb(), "COPTC", "STATE IN ('U', 'u')");
    const std::string pdf = installation_.ReportFolder() + "ROVANC0001.pdf";
    EXPECT_EQ(query.output, std::string(kStart) + kWindow + "报表已生成: " + pdf + " (" +
                                std::to_string(expected.size()) + " 笔, 1 页);  -> OK\n" +
                                "ExecuteCommand=0\nnotify 0x120\nnotify 0x130\nResultCode=2\nResultValue=\n");
    EXPECT_EQ(HtmlRows(ReadFile(installation_.ReportFolder() + "ROVANC0001.html")), expected);
    EXPECT_EQ(RunProgram(QZ_BIN_DIR "/qzjobs list").output, "");

    HostRun design = RunHost(installation_.Dir(), env, "--headless --action 3");
    EXPECT_EQ(design.status, 0) << design.output;
    std::string job = OnlyJob();
    EXPECT_EQ(design.output, std::string(kStart) + "queue manager: report " + installation_.ReportFolder() +
                                 "ROVANC" + job + job.substr(0, 8) + "0001.pdf\nExecuteCommand=0\n" +
                                 "notify 0x120\nnotify 0x130\nResultCode=2\nResultValue=" + job + "\n");
}

// The pairs of a web-report address in their order, each "key=value" as it stands in the address.
std::vector<std::string> Pairs(const std::string& query) {
    std::vector<std::string> pairs;
    std::istringstream in(query);
    for (std::string pair; std::getline(in, pair, '&');) pairs.push_back(pair);
    return pairs;
}

TEST_F(QzHostQuery, WebReportOpensTheSitesPageOfTheJobWhichAnswersWithTheReport) {
    std::string log = installation_.Dir() + "/site.log";
    ReportSite site(installation_, log);
    PointSiteAt(site.Address());
    HostRun run = Session("query-web.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string job = OnlyJob();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex("browser: (\\S+)\\?(\\S+) \\(1024x720 at 0,0\\)\n")))
        << run.output;
    EXPECT_EQ(m[1].str(), site.Address() + "/Server/ReportView.aspx");
    std::vector<std::string> pairs = Pairs(m[2].str());
    ASSERT_EQ(pairs.size(), 9u) << m[2].str();
    const std::string table = "ROVANC" + job + job.substr(0, 8) + "0001";
    std::vector<std::string> expected = {"UserID=ADMIN", "CompanyID=DEMO", "DbName=DEMODB",
                                         "Culture=zh-CHS", "ReportID=ROVANC", "ExtName=",
                                         "MainTable=" + table, "IsPageBreak='N'"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pairs[i], expected[i]) << i;
    EXPECT_TRUE(std::regex_match(pairs[8], std::regex("SendKey=20\\d{12}"))) << pairs[8];
    // The window tested the address before opening it: the site was asked once, and answered.
    EXPECT_EQ(ReadFile(log), "200 /Server/ReportView.aspx?" + m[2].str() + "\n");
    std::vector<std::string> undone = Documents(installation_.CompanyDb(), "COPTC", "STATE = 'u'");
    HostRun page = RunProgram("curl -s '" + m[1].str() + "?" + m[2].str() + "'");
    EXPECT_EQ(HtmlRows(page.output), undone);

    // As a person sees it: the page in a real browser.
    if (!HaveProgram("chromium")) GTEST_SKIP() << "chromium is not installed";
    std::string profile = installation_.Dir() + "/chromium";
    std::string flags = "--headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                        "--disable-background-networking --disable-component-update --disable-sync "
                        "--user-data-dir='" + profile + "' ";
    std::string address = "'" + m[1].str() + "?" + m[2].str() + "'";
    HostRun dom = RunProgram("timeout 90 chromium " + flags + "--dump-dom " + address);
    EXPECT_EQ(HtmlRows(dom.output), undone) << dom.output;
    std::string shot = installation_.Dir() + "/web-report.png";
    RunProgram("timeout 90 chromium " + flags + "--window-size=1024,720 --screenshot='" + shot + "' " + address);
    EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0u, 10000u);
    if (const char* docs = std::getenv("QZ_DOCS_DIR")) std::filesystem::copy_file(
        shot, std::string(docs) + "/rovanc-web-report.png", std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace qz::test
