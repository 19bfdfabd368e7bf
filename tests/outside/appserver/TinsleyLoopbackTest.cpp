// The plan window's round trip through a client data set: in-process (the local address) and through
// qzappserver on loopback, where the server object comes from TinsleyS.so; jobs of two clients of the
// daemon at once.
#include "JobRequests.h"
#include "doubles/AppServerDaemon.h"
#include "outside/appserver/TinsleyServer.h"
#include "platform/core/CodePages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SocketConnection.h"
#include "platform/os/System.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qz;

namespace {

// Builds the plan key in the same order as the index fields NCONDITION;CREATOR;PROGRAMME, so it
// can be passed straight to Locate and to the rename and delete calls.
Variant Key(const AnsiString& name) {
    return VarArrayOf({name, "U1", "ROVANC"});
}

// What the plan panel does: save, list through the data set, locate, rename, delete. Clients signed in to
// the daemon as U1 cannot save a plan of U2; in-process the host's user is trusted.
void PlanRoundTrip(TSocketConnection& a, TSocketConnection& b, bool signedIn) {
    // Saves and deletes go through a. Listing and renaming go through b, so each client sees the
    // other's changes only through the server.
    Variant server = a.AppServer();
    // Saved as zeta, then alpha. The listing below shows alpha first because of the index, not
    // because of save order.
    for (const char* name : {"zeta", "alpha"})
        ASSERT_EQ(server
                      .Call("InsertConTable", {VarArrayOf({GB(name), "U1", "20240105", "ROVANC",
                                                           "edCode.text;", GB("值") + "\r\n", false})})
                      .AsString(),
                  "");
    // Saving alpha again under the same key, with false as the last element, must return a
    // non-empty answer.
    ASSERT_NE(server
                  .Call("InsertConTable",
                        {VarArrayOf({"alpha", "U1", "20240105", "ROVANC", "edCode.text;", "x\r\n", false})})
                  .AsString(),
              "");
    // A plan of U2: refused over the daemon, accepted in-process.
    AnsiString other =
        server.Call("InsertConTable", {VarArrayOf({"other", "U2", "20240105", "ROVANC", "", "", false})})
            .AsString();
    if (signedIn)
        EXPECT_EQ(other, "User U1 may not reach the plans and jobs of user U2");
    else
        EXPECT_EQ(other, "");

    // The second client lists the first one's plans.
    TClientDataSet ds;
    ds.SetRemoteServer(&b);
    ds.ProviderName = "pvdConSave";
    // Sorts by name, so record 1 is alpha and record 2 is zeta.
    ds.SetIndexFieldNames("NCONDITION;CREATOR;PROGRAMME");
    // Called before each Open to name the user and program whose plans pvdConSave returns.
    b.AppServer().Call("LoadTable", {VarArrayOf({"U1", "ROVANC"})});
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("NCONDITION")->AsString(), "alpha");
    ds.Next();
    EXPECT_EQ(ds.FieldByName("NCONDITION")->AsString(), "zeta");
    EXPECT_EQ(ds.FieldByName("VCONDITION")->AsString(), GB("值") + "\r\n");
    EXPECT_EQ(ds.FieldByName("CREATE_DATE")->AsString(), "20240105");

    // Renaming: on the server, then in the local copy.
    EXPECT_EQ(b.AppServer().Call("ChangeConName", {Key("zeta"), Key(GB("月报"))}).AsString(), "");
    ASSERT_TRUE(ds.Locate("NCONDITION;CREATOR;PROGRAMME", Key("zeta")));
    ds.Edit();
    ds.FieldByName("NCONDITION")->SetAsString(GB("月报"));
    ds.Post();
    EXPECT_FALSE(ds.Locate("NCONDITION;CREATOR;PROGRAMME", Key("zeta")));
    EXPECT_TRUE(ds.Locate("NCONDITION;CREATOR;PROGRAMME", Key(GB("月报"))));

    // Deleted through a. b only sees it after LoadTable, Close and Open fetch the records again.
    EXPECT_EQ(server.Call("DeleteConTable", {Key("alpha")}).AsString(), "");
    b.AppServer().Call("LoadTable", {VarArrayOf({"U1", "ROVANC"})});
    ds.Close();
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("NCONDITION")->AsString(), GB("月报"));

    // A request whose environment is an empty array must come back as "ERROR", with a reason.
    AnsiString job =
        server.Call("Request1", {VarArrayOf({VarArrayOf({}), VarArrayOf({}), VarArrayOf({})}), "PC"})
            .AsString();
    EXPECT_EQ(job, "ERROR"); // an environment of the wrong size
    EXPECT_FALSE(server.Call("ErrorDescript").AsString().empty());
}

// Only a temporary database. Each test sets up its own connections to it.
class TinsleyRoundTrip : public ::testing::Test {
protected:
    TinsleyRoundTrip() : db(CreateTempFile("tinsley")) {}
    ~TinsleyRoundTrip() override { std::remove(db.c_str()); }
    std::string db;
};

TEST_F(TinsleyRoundTrip, InProcessForTheLocalAddress) {
    TSocketConnection a, b;
    // A connection given an object with SetAppServer is never opened. Both objects share the one
    // database file.
    a.SetAppServer(Variant(CreateTinsleyServer(db)));
    b.SetAppServer(Variant(CreateTinsleyServer(db)));
    PlanRoundTrip(a, b, false);
}

// qzappserver serving TinsleyS.so on the test's database.
class TinsleyDaemon : public TinsleyRoundTrip {
protected:
    // The registry maps TinsleyProgId to the built library. The user U1 is added through qzjobs
    // before the daemon starts, so sign-in with its password succeeds.
    TinsleyDaemon() : registry(CreateTempFile("qzreg")) {
        std::ofstream(registry) << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=" QZ_LIB_DIR
                                   "/TinsleyS.so\n";
        test::AddDaemonUser(QZ_BIN_DIR "/qzjobs", db, "U1", "u1-secret");
        daemon = std::make_unique<test::AppServerDaemon>(QZ_BIN_DIR "/qzappserver", registry, db);
    }
    ~TinsleyDaemon() override {
        // The daemon is stopped before its registry file is removed.
        daemon.reset();
        std::remove(registry.c_str());
    }
    void Connect(TSocketConnection& c) {
        c.Address = "127.0.0.1";
        c.Port = daemon->Port();
        c.ServerName = TinsleyProgId;
        c.UserName = "U1";
        c.Password = "u1-secret";
        // Signs in as U1, which is why the round trip checks the refusal for U2.
        c.Open();
    }
    std::string registry;
    std::unique_ptr<test::AppServerDaemon> daemon;
};

TEST_F(TinsleyDaemon, ThroughQzappserverOnLoopback) {
    ASSERT_GT(daemon->Port(), 0);
    TSocketConnection a, b;
    Connect(a);
    Connect(b);
    PlanRoundTrip(a, b, true);
}

TEST_F(TinsleyDaemon, TwoClientsSubmittingAtOnceGetDistinctJobNumbers) {
    ASSERT_GT(daemon->Port(), 0);
    constexpr int kJobs = 25;
    std::mutex mutex;
    std::vector<AnsiString> numbers;
    // Each thread opens a connection of its own, so the daemon serves two sessions at once on one
    // database.
    auto client = [&] {
        TSocketConnection c;
        Connect(c);
        Variant server = c.AppServer();
        for (int i = 0; i < kJobs; ++i) {
            AnsiString no = server.Call("Request", {test::JobRequest()}).AsString();
            std::lock_guard lock(mutex);
            numbers.push_back(no);
        }
    };
    std::thread first(client), second(client);
    first.join();
    second.join();
    std::set<AnsiString> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.size(), size_t(2 * kJobs));
    EXPECT_EQ(distinct.size(), numbers.size());
    // Twelve characters: any "ERROR" or malformed number would also fail this check.
    for (const AnsiString& no : distinct) EXPECT_EQ(no.size(), 12u) << no; // YYYYMMDD and the sequence
    EXPECT_EQ(distinct.count("ERROR"), 0u);
}

} // namespace
