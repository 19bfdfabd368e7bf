// qzappserver killed while a client saves plans: every plan the store keeps is whole, each saved plan
// the client was told of is there, and the database is sound.
#include "doubles/AppServerDaemon.h"
#include "outside/appserver/TinsleyServer.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/data/SocketConnection.h"
#include "platform/os/System.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <thread>

using namespace qz;

namespace {

constexpr size_t kValueBytes = 64 * 1024;
constexpr int kNames = 6;

// Version v of a plan's values: its number, a filler of a letter of its own, the line end.
AnsiString Values(int v) {
    return std::to_string(v) + ":" + AnsiString(kValueBytes, static_cast<char>('a' + v % 26)) + "\r\n";
}

int VersionOf(const AnsiString& values) {
    return std::atoi(values.c_str());
}

TEST(TinsleyPlanFault, AServerKilledWhilePlansAreSavedLeavesEachPlanWholeOrNone) {
    const std::string db = CreateTempFile("tinsley"), registry = CreateTempFile("qzreg");
    std::ofstream(registry) << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=" QZ_LIB_DIR "/TinsleyS.so\n";
    ASSERT_TRUE(test::AddDaemonUser(QZ_BIN_DIR "/qzjobs", db, "U1", "u1-secret"));
    test::AppServerDaemon daemon(QZ_BIN_DIR "/qzappserver", registry, db);
    ASSERT_GT(daemon.Port(), 0);

    std::atomic<int> saved{0};
    std::map<AnsiString, int> told; // the last version the server confirmed, by plan name
    std::thread client([&] {
        TSocketConnection c;
        c.Address = "127.0.0.1";
        c.Port = daemon.Port();
        c.ServerName = TinsleyProgId;
        c.UserName = "U1";
        c.Password = "u1-secret";
        try {
            c.Open();
            Variant server = c.AppServer();
            for (int v = 0;; ++v) {
                AnsiString name = "plan" + std::to_string(v % kNames);
                Variant answer = server.Call("InsertConTable", {VarArrayOf({name, "U1", "20261211", "ROVANC",
                                                                            "edCode.text;", Values(v), true})});
                if (!VarToStr(answer).empty()) break;
                told[name] = v;
                ++saved;
            }
        } catch (const std::exception&) {
            // The server is gone.
        }
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (saved < 20 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    daemon.Kill();
    client.join();
    ASSERT_GE(saved.load(), 20);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(raw);

    std::map<AnsiString, PlanRecord> stored;
    for (PlanRecord& p : TinsleyStore(db).Plans("U1", "ROVANC")) stored[p.Key.Name] = p;
    for (const auto& [name, plan] : stored) {
        EXPECT_EQ(plan.VCondition, Values(VersionOf(plan.VCondition))) << name;
        EXPECT_EQ(plan.SCondition, "edCode.text;") << name;
    }
    // What the server confirmed is kept: that version or a later one.
    for (const auto& [name, version] : told) {
        ASSERT_TRUE(stored.count(name)) << name;
        EXPECT_GE(VersionOf(stored[name].VCondition), version) << name;
    }
    std::remove(db.c_str());
    std::remove(registry.c_str());
}

} // namespace
