// The report options of the module's window in scripted sessions on the demo company database: the
// outputs, the footer and the sign-in as a person chooses them, and how they reach the server.
#include "HostRun.h"
#include "doubles/TestInstallation.h"

#include <gtest/gtest.h>
#include <regex>

namespace qz::test {
namespace {

// Every session's output starts with these two notify lines, before any dialog; each expected
// output below is built on them.
const char* const kStart = "notify 0x100\nnotify 0x110\n";
// The prefix of each message box the module's window shows; the message follows it, then " -> "
// and the button the script pressed.
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";

// Each test gets a fresh TestInstallation in installation_, and each session runs the host
// headless against that installation's registry.
class QzHostReport : public ::testing::Test {
protected:
    // The script is read from $QZ_TEST_DATA/sessions/<name>, so QZ_TEST_DATA must be set for every
    // test here.
    HostRun Session(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }
    // The only job: its number, and its request as qzjobs shows it.
    std::string OnlyJob(std::string& request) {
        // The listing is expected to hold one line, so its only newline is its last character;
        // with more jobs the check fails but the first line's job is still used.
        std::string list = RunProgram(QZ_BIN_DIR "/qzjobs list").output;
        EXPECT_EQ(list.find('\n'), list.size() - 1) << list;
        // The job number is the text before the first tab, e.g. "AB12\tDone\n" gives "AB12".
        std::string job = list.substr(0, list.find('\t'));
        request = RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output;
        return job;
    }
    TestInstallation installation_;
};

// The environment's run mode, start, recipients, output flags and extension name.
std::string EnvironmentEnd(const std::string& request) {
    // Takes the text from the last "R" entry before the first "]}" up to, not including, that
    // "]}".
    size_t end = request.find("]}");
    size_t from = request.rfind("\"R\",", end);
    // With either marker missing the whole request comes back, so the caller's comparison fails
    // and prints it.
    if (end == std::string::npos || from == std::string::npos) return request;
    std::string tail = request.substr(from, end - from);
    size_t start = tail.find("{\"date\":");
    // The first {"date":...} object, up to its first '}', becomes DATE so the comparison does not
    // depend on the day of the run; e.g. "R",0,{"date":"x"},"",1,"" gives "R",0,DATE,"",1,"".
    if (start != std::string::npos) tail.replace(start, tail.find('}', start) - start + 1, "DATE");
    return tail;
}

// The size check comes first so that the offset given to compare cannot wrap below zero.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(QzHostReport, TheDefaultWindowSendsTheReportFileAndTheProgramsFooterAndSignIn) {
    HostRun run = Session("report-defaults.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string request;
    std::string job = OnlyJob(request);
    // The window confirms the submitted job's number, and the host's ResultCode=1 and ResultValue
    // repeat that number.
    EXPECT_EQ(run.output, std::string(kStart) + kWindow + "[I;000004] 作业已提交,作业编号: " + job +
                              " -> OK\nnotify 0x120\nnotify 0x130\nResultCode=1\nResultValue=" + job + "\n");
    // The output-flags field is 1 here; the later tests see 2 for HTML only and 3 for both
    // outputs.
    EXPECT_EQ(EnvironmentEnd(request), "\"R\",0,DATE,\"\",1,\"\"");
    // The texts end in the sign-in, the footer, the date type and the print date; so do the values.
    EXPECT_NE(request.find("{\"lo\":0,\"items\":[\"签核\",\"grpSignIn\"]},{\"lo\":0,\"items\":[\"页脚\","
                           "\"grpNote\"]},{\"lo\":0,\"items\":[\"日期类型\",\"cboDateType\"]},{\"lo\":0,"
                           "\"items\":[\"制表日期\",\"edPrintDate\"]}]},"),
              std::string::npos)
        << request;
    // The values follow the texts' order: the sign-in (not on each page, code 001, three labels),
    // the footer (not on each page, code 001, three lines), the date type 1 with its label, and an
    // empty print date.
    EXPECT_TRUE(EndsWith(request, "{\"lo\":0,\"items\":[\"每页打印签核\",false,\"001\",\"制表：\",\"审核：\","
                                  "\"核准：\"]},{\"lo\":0,\"items\":[\"每页打印页脚\",false,\"001\","
                                  "\"本报表仅供公司内部使用\",\"如有疑问请洽信息部\",\"演示贸易有限公司\"]},"
                                  "{\"lo\":0,\"items\":[1,\"公历 YYYYMMDD\"]},\"\"]}]}\n"))
        << request;
}

TEST_F(QzHostReport, ATraditionalWindowShowsTheDatabasesTextsConvertedOnce) {
    // The interface code page (950) differs from the database's (936), so the window has to
    // convert the database's texts; only the exit status is checked here.
    installation_.WriteClientSettings(
        "[CodePage]\nUICodePage=950\nDBCodePage=936\n[Server Information]\nComputerName=127.0.0.1\n");
    HostRun run = Session("report-traditional.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(QzHostReport, ChosenOutputsFooterAndSignInReachTheServer) {
    HostRun run = Session("report-choices.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string request;
    std::string job = OnlyJob(request);
    // The script first presses OK with no output chosen, is warned that the sign-in code does not
    // exist and continues, closes the footer and sign-in dialog with btnOK, and only then submits.
    EXPECT_EQ(run.output, std::string(kStart) + kWindow + "[I;000005] 请至少选择一种输出方式! -> OK\n" +
                              kWindow +
                              "[W;000004] 签核编号不存在,是否继续? -> OK\n"
                              "dialog \"CMSMS 01 [2] 页脚签核信息\": -> btnOK\n" +
                              kWindow + "[I;000004] 作业已提交,作业编号: " + job +
                              " -> OK\nnotify 0x120\nnotify 0x130\nResultCode=1\nResultValue=" + job + "\n");
    EXPECT_EQ(EnvironmentEnd(request), "\"R\",0,DATE,\"\",2,\"\""); // HTML only
    // Compared with the defaults, both groups now use code 002, the footer is printed on each
    // page, and the sign-in's third label and the footer's second line are empty.
    EXPECT_TRUE(EndsWith(request, "{\"lo\":0,\"items\":[\"每页打印签核\",false,\"002\",\"经办：\",\"主管：\","
                                  "\"\"]},{\"lo\":0,\"items\":[\"每页打印页脚\",true,\"002\","
                                  "\"本资料为机密文件，请妥善保管\",\"\",\"演示贸易有限公司 制\"]},"
                                  "{\"lo\":0,\"items\":[1,\"公历 YYYYMMDD\"]},\"\"]}]}\n"))
        << request;
}

TEST_F(QzHostReport, BothOutputsSetBothFlagsAndTheReportsConditionsFollowTheModulesEleven) {
    HostRun run = Session("report-both-outputs.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string request;
    OnlyJob(request);
    EXPECT_EQ(EnvironmentEnd(request), "\"R\",0,DATE,\"\",3,\"\"");
    // The control names of the condition texts, in order: the module's eleven, then the report's four.
    EXPECT_NE(request.find("[\"ROVANC\",14,15,"), std::string::npos) << request;
    // The condition texts are the first group whose entries start with "lo":1; end is where that
    // group's item list closes.
    size_t from = request.find("]},{\"lo\":1,\"items\":[");
    size_t end = request.find("]}]},", from);
    // If from is npos, the find from npos also gives npos, so this check covers both markers.
    ASSERT_NE(end, std::string::npos) << request;
    std::smatch m;
    // Taking end + 2 keeps the last entry's closing "]}" so the pattern can match it too.
    std::string texts = request.substr(from, end + 2 - from), names;
    // Matches each two-string entry, the text and the control name, and captures the name; the
    // names are then joined with commas.
    std::regex entry("\\{\"lo\":0,\"items\":\\[\"[^\"]*\",\"([^\"]*)\"\\]\\}");
    for (auto it = std::sregex_iterator(texts.begin(), texts.end(), entry); it != std::sregex_iterator(); ++it)
        names += (names.empty() ? "" : ",") + (*it)[1].str();
    EXPECT_EQ(names, "chk01A,chk01B,chk01C,chk01D,chk01E,chk01F,chk01G,chk01H,sp02,sp03,cbo04,"
                     "grpSignIn,grpNote,cboDateType,edPrintDate");
}

} // namespace
} // namespace qz::test
