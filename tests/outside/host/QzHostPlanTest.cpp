// Plans in scripted sessions of the module's window: saved with the save-plan dialog and read back with
// qzjobs, reopened in a new session, renamed, deleted and replaced; through qzappserver for another
// client; and a server lost before a plan is saved.
#include "HostRun.h"
#include "doubles/AppServerDaemon.h"
#include "doubles/TestInstallation.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/core/CodePages.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace qz::test {
namespace {

const char* const kStart = "notify 0x100\nnotify 0x110\n";
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";
const char* const kCancelled = "notify 0x120\nnotify 0x130\nResultCode=2\nResultValue=\n";
const char* const kPlan = "每周采购";
// The save-plan dialog closed with OK.
const std::string kSaved = std::string(kWindow) + "-> OK\n";

class QzHostPlan : public ::testing::Test {
protected:
    HostRun Session(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }
    // A session that runs through and closes with Cancel; what it printed between the start and the end
    // (the dialogs it answered).
    std::string Dialogs(const std::string& name) {
        HostRun run = Session(name);
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
        EXPECT_EQ(run.output.rfind(kStart, 0), 0u) << name << "\n" << run.output;
        EXPECT_TRUE(run.output.ends_with(kCancelled)) << name << "\n" << run.output;
        if (run.output.size() < std::strlen(kStart) + std::strlen(kCancelled)) return run.output;
        std::string shown = run.output.substr(std::strlen(kStart),
                                              run.output.size() - std::strlen(kStart) - std::strlen(kCancelled));
        // Message boxes pad their text with blanks.
        return std::regex_replace(shown, std::regex(" +-> "), " -> ");
    }
    std::string Plans() { return RunProgram(QZ_BIN_DIR "/qzjobs plans").output; }
    std::string Plan(const std::string& name) {
        return RunProgram(QZ_BIN_DIR "/qzjobs plan ADMIN ROVANC '" + name + "'").output;
    }
    void UseDaemon(int port) {
        installation_.WriteClientSettings("[Server Information]\nComputerName=localhost\nServerPort=" +
                                          std::to_string(port) + "\n" + qz::test::kDaemonPasswordLine);
    }
    static std::string Today() {
        char text[16];
        std::time_t now = std::time(nullptr);
        std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
        return text;
    }
    TestInstallation installation_;
};

TEST_F(QzHostPlan, APlanSavedWithItsDynamicDateReopensInANewSessionWithEveryCondition) {
    EXPECT_EQ(Dialogs("plan-save.qzs"), kSaved);
    EXPECT_EQ(Plans(), std::string("ADMIN\tROVANC\t") + kPlan + "\t" + Today() + "\n");
    // The stored record: the controls the window keeps and their values, the dates moved by the plan.
    std::string plan = Plan(kPlan);
    EXPECT_NE(plan.find("\"chk01A.checked;chk01B.checked;"), std::string::npos) << plan;
    EXPECT_NE(plan.find("sp02.style;sp03.style;cbo04.itemindex;"), std::string::npos) << plan;
    EXPECT_NE(plan.find("\"False\\u000d\\u000aFalse\\u000d\\u000aFalse\\u000d\\u000aFalse\\u000d\\u000a"
                        "False\\u000d\\u000aTrue\\u000d\\u000aFalse\\u000d\\u000aFalse\\u000d\\u000a"),
              std::string::npos)
        << plan; // A to H
    EXPECT_NE(plan.find("sp_UserChoice\\u0003True\\u0003330120240801001\\u0003\\u000d\\u000a"), std::string::npos)
        << plan;
    EXPECT_NE(plan.find("sp_Range\\u000320261201\\u000320261231\\u000d\\u000a0\\u000d\\u000a"), std::string::npos) << plan;
    EXPECT_EQ(Dialogs("plan-open.qzs"), "");
}

TEST_F(QzHostPlan, AListOfRowsComesBackAndIsSavedAgain) {
    // Saved by another client: the document numbers as a list of two rows.
    TinsleyStore(installation_.Dir() + "/tinsley.db")
        .InsertPlan({{GB("两单"), "ADMIN", "ROVANC"}, "20240105", "sp02.style;",
                     "sp_UserChoice\x03" "False\x03" "2201-20240413001\x04" "3301-20240801001\x04\r\n"},
                    false);
    EXPECT_EQ(Dialogs("plan-list.qzs"), kSaved);
    std::string copy = Plan("两单副本");
    EXPECT_NE(copy.find("sp_UserChoice\\u0003False\\u00032201-20240413001\\u00043301-20240801001\\u0004"),
              std::string::npos)
        << copy;
    EXPECT_EQ(Dialogs("plan-list-copy.qzs"), "");
}

TEST_F(QzHostPlan, RenamingRefusesElevenChineseCharactersAndDeletingAsksFirst) {
    Dialogs("plan-save.qzs");
    EXPECT_EQ(Dialogs("plan-rename.qzs"), std::string(kWindow) + "方案名长度不可大于20! -> OK\n");
    EXPECT_EQ(Plans(), std::string("ADMIN\tROVANC\t采购计划一二三四五六\t") + Today() + "\n");

    const std::string question = std::string(kWindow) + "确实要删除此方案吗？采购计划一二三四五六 -> ";
    EXPECT_EQ(Dialogs("plan-delete.qzs"), question + "No\n" + question + "Yes\n");
    EXPECT_EQ(Plans(), "");
}

TEST_F(QzHostPlan, SavingANameThatExistsAsksBeforeReplacing) {
    Dialogs("plan-save.qzs");
    const std::string replace = std::string(kWindow) + "此方案名已存在！是否将原来的方案替换为此方案? -> ";
    // Dialogs are listed in the order they were shown: the save-plan dialog before the boxes it showed.
    EXPECT_EQ(Dialogs("plan-replace.qzs"),
              kSaved + kWindow + "方案名不可空白! -> OK\n" + replace + "Cancel\n" + replace + "OK\n");
    // One plan of that name, now with the order box and the sales box ticked.
    EXPECT_EQ(Plans(), std::string("ADMIN\tROVANC\t") + kPlan + "\t" + Today() + "\n");
    EXPECT_NE(Plan(kPlan).find("\"True\\u000d\\u000aTrue\\u000d\\u000aFalse\\u000d\\u000a"), std::string::npos) << Plan(kPlan);
}

TEST_F(QzHostPlan, APlanSavedThroughQzappserverIsOpenedByAnotherClient) {
    AppServerDaemon daemon(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                           installation_.Dir() + "/tinsley.db");
    ASSERT_GT(daemon.Port(), 0);
    UseDaemon(daemon.Port());
    EXPECT_EQ(Dialogs("plan-save.qzs"), kSaved);
    EXPECT_EQ(Dialogs("plan-open.qzs"), "");
    EXPECT_EQ(Plans(), std::string("ADMIN\tROVANC\t") + kPlan + "\t" + Today() + "\n");
}

TEST_F(QzHostPlan, AServerLostBeforeAPlanIsSavedIsReportedAndTheWindowStaysUsable) {
    AppServerDaemon daemon(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                           installation_.Dir() + "/tinsley.db");
    ASSERT_GT(daemon.Port(), 0);
    UseDaemon(daemon.Port());
    HostRun run;
    std::thread session([&] { run = Session("plan-server-lost.qzs"); });
    const std::string pause = installation_.Dir() + "/server-stop";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(pause) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(pause));
    daemon.Kill();
    std::filesystem::remove(pause);
    session.join();
    EXPECT_EQ(run.status, 0) << run.output;
    // The save and the list read after it fail and say so; the window goes on.
    EXPECT_EQ(run.output, kStart + kSaved + kWindow + "The application server closed the connection -> OK\n" +
                              kWindow + "The application server connection is closed -> OK\n" + kCancelled);
    EXPECT_EQ(Plans(), "");
}

} // namespace
} // namespace qz::test
