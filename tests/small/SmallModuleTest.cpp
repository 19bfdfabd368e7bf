// The window of the module as the build made it: the hourly cycle, the recipients and the web report are
// there in the full module and absent from the smaller one; a daily periodic job reaches the server whole.
#include "HostRun.h"
#include "doubles/TestInstallation.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace qz::test {
namespace {

#ifdef QZ_SMALL
constexpr bool kSmall = true;
#else
constexpr bool kSmall = false;
#endif

HostRun RunSession(const TestInstallation& installation, const std::string& script) {
    return RunHost(installation.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation.Registry(),
                   "--script " + script);
}

struct RemovedControl {
    const char* name;
    const char* check; // a line that holds in the full module
};

class SmallWindow : public ::testing::TestWithParam<RemovedControl> {};

TEST_P(SmallWindow, HasTheControlOnlyInTheFullModule) {
    TestInstallation installation;
    const std::string script = installation.Dir() + "/check.qzs";
    std::ofstream(script) << GetParam().check << "\n";
    HostRun run = RunSession(installation, script);
    if (kSmall) {
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_NE(run.output.find("script line 1: no " + std::string(GetParam().name) + " in "), std::string::npos)
            << run.output;
    } else {
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Removed, SmallWindow,
    ::testing::Values(RemovedControl{"rbEveryHour", "expect rbEveryHour.Caption \"每小时\""},
                      RemovedControl{"pnEveryHour", "expect pnEveryHour.Visible false"},
                      RemovedControl{"edEveryHour", "expect edEveryHour.Text \"1\""},
                      RemovedControl{"chkNotify", "expect chkNotify.Caption \"完成后通知\""},
                      RemovedControl{"btnNotify", "expect btnNotify.Enabled false"},
                      RemovedControl{"btnWebDesign", "expect btnWebDesign.Caption \"web报表\""}),
    [](const ::testing::TestParamInfo<RemovedControl>& info) { return std::string(info.param.name); });

TEST(SmallModule, SubmitsADailyPeriodicJobWhole) {
    TestInstallation installation;
    HostRun run = RunSession(installation, std::string(QZ_SESSIONS) + "/small-daily.qzs");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string list = RunProgram(QZ_BIN_DIR "/qzjobs list").output;
    ASSERT_FALSE(list.empty());
    std::string job = list.substr(0, list.find('\t'));
    EXPECT_EQ(run.output, "notify 0x100\nnotify 0x110\ndialog \"转单失败报表[演示贸易有限公司]\": [I;000004] "
                          "作业已提交,作业编号: " + job + " -> OK\nnotify 0x120\nnotify 0x130\nResultCode=1\n"
                          "ResultValue=" + job + "\n");
    std::string shown = RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output;
    // Element 7 is the moment of the request.
    const std::string moment = "{\"date\":\"";
    size_t at = shown.find(moment);
    ASSERT_NE(at, std::string::npos) << shown;
    shown.replace(at + moment.size(), 23, "MOMENT");
    // Environment: job kind "r", at a given time (2), the first run, nobody notified (element 12 empty).
    // Then the conditions, the schedule (every 2 days at 06:30 from 2026/12/09, 3 runs) and the dynamic
    // date of sp03.
    const std::string expected =
        R"({"lo":0,"items":[{"lo":1,"items":["ROVANC",14,15,"DEMO","ADMIN","DEMODB",{"date":"MOMENT"},)"
        R"("ROVANCS.Class1","r",2,{"date":"2026-12-09T06:30:00.000"},"",1,""]},{"lo":1,"items":[)"
        R"({"lo":0,"items":["订单","chk01A"]},{"lo":0,"items":["销货","chk01B"]},)"
        R"({"lo":0,"items":["订单变更","chk01C"]},{"lo":0,"items":["销退","chk01D"]},)"
        R"({"lo":0,"items":["销售发票","chk01E"]},{"lo":0,"items":["采购","chk01F"]},)"
        R"({"lo":0,"items":["退货","chk01G"]},{"lo":0,"items":["采购变更","chk01H"]},)"
        R"({"lo":0,"items":["选择单别单号","sp02"]},{"lo":0,"items":["选择单据日期","sp03"]},)"
        R"({"lo":0,"items":["选择抛转状态","cbo04"]},{"lo":0,"items":["签核","grpSignIn"]},)"
        R"({"lo":0,"items":["页脚","grpNote"]},{"lo":0,"items":["日期类型","cboDateType"]},)"
        R"({"lo":0,"items":["制表日期","edPrintDate"]}]},{"lo":1,"items":["Y","N","N","N","N","N","N","N",)"
        R"({"lo":0,"items":["\u0004","",""]},{"lo":0,"items":["\u0004","20261202",""]},)"
        R"({"lo":0,"items":[3,"A.全部"]},{"lo":0,"items":["每页打印签核",false,"001","制表：","审核：","核准："]},)"
        R"({"lo":0,"items":["每页打印页脚",false,"001","本报表仅供公司内部使用","如有疑问请洽信息部",)"
        R"("演示贸易有限公司"]},{"lo":0,"items":[1,"公历 YYYYMMDD"]},""]},)"
        R"({"lo":0,"items":["Y","06:30",{"lo":0,"items":[0,"2"]},{"lo":0,"items":["20261209",1,"3"]}]},)"
        R"({"lo":0,"items":[1,"0\u0003sp03\u0003Y\u0003-1\u00030\u00030\u00030\u0003N\u00030\u00030)"
        R"(\u00030\u00030\u0003D\u000310"]}]})" "\n";
    EXPECT_EQ(shown, expected);
}

} // namespace
} // namespace qz::test
