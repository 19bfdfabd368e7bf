// Signing in to qzappserver: a client names its user and password in its greeting, and the session's
// server object then reaches that user's plans and jobs only. The in-process object of the local address
// trusts the host's user.
#include "JobRequests.h"
#include "doubles/AppServerDaemon.h"
#include "doubles/RawAppClient.h"
#include "outside/appserver/TinsleyServer.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/core/Exceptions.h"
#include "platform/data/SocketConnection.h"
#include "platform/os/System.h"
#include "support/TesselGeneratorU.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace qz;

namespace {

// The exact refusal text that every cross-user call in the first test must give. It is compared
// whole, whether it comes back as an answer string, is left for ErrorDescript, or is raised as an
// EOleError, so any change to the wording must be made here as well.
const char* const kRefused = "User U2 may not reach the plans and jobs of user U1";

// Each test gets its own temporary store holding two users, U1 and U2, added through qzjobs. It
// also gets a registry file that maps the Tinsley server name to its shared library. qzappserver
// is then started against both files.
class TinsleySignIn : public ::testing::Test {
protected:
    TinsleySignIn() : db_(CreateTempFile("tinsley")), registry_(CreateTempFile("qzreg")) {
        // The temporary ofstream writes the registry text and closes at the end of this statement,
        // so the file is complete before the daemon is started below.
        std::ofstream(registry_) << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=" QZ_LIB_DIR
                                    "/TinsleyS.so\n";
        // The users are added before the daemon starts, so both are already in the store when the
        // first client connects. A failure here is recorded, but construction goes on.
        EXPECT_TRUE(test::AddDaemonUser(QZ_BIN_DIR "/qzjobs", db_, "U1", "u1-secret"));
        EXPECT_TRUE(test::AddDaemonUser(QZ_BIN_DIR "/qzjobs", db_, "U2", "u2-secret"));
        daemon_ = std::make_unique<test::AppServerDaemon>(QZ_BIN_DIR "/qzappserver", registry_, db_);
    }
    // The daemon is stopped first, so the registry and the store are removed only after it has
    // gone.
    ~TinsleySignIn() override {
        daemon_.reset();
        std::remove(registry_.c_str());
        std::remove(db_.c_str());
    }
    // Every connection goes to the loopback address and the port the daemon reports. Open carries
    // the user and password, so a wrong pair fails at this call, as the wrong-password test shows.
    void Connect(TSocketConnection& c, const AnsiString& user, const AnsiString& password) {
        c.Address = "127.0.0.1";
        c.Port = daemon_->Port();
        c.ServerName = TinsleyProgId;
        c.UserName = user;
        c.Password = password;
        c.Open();
    }
    // The message a call raises; "" when it raises none.
    static AnsiString Raised(const std::function<void()>& call) {
        // Only EOleError is caught and turned into its message. Any other exception leaves the
        // test and fails it.
        try {
            call();
        } catch (const EOleError& e) {
            return e.what();
        }
        return "";
    }

    std::string db_, registry_;
    std::unique_ptr<test::AppServerDaemon> daemon_;
};

// Both sessions are open at the same time on one daemon. The first user makes a plan and queues a
// job. Every call of the second user that names U1 is then checked for refusal, and the store file
// is read directly at the end.
TEST_F(TinsleySignIn, ASecondUserCannotReadChangeOrDeleteTheFirstUsersPlansNorActAsTheFirstUser) {
    ASSERT_GT(daemon_->Port(), 0);
    TSocketConnection first, second;
    Connect(first, "U1", "u1-secret");
    Connect(second, "U2", "u2-secret");
    Variant mine = first.AppServer(), theirs = second.AppServer();
    // InsertConTable answers an empty string when it succeeds and an error text otherwise, as the
    // refused calls below show.
    ASSERT_EQ(mine.Call("InsertConTable",
                        {VarArrayOf({"p1", "U1", "20240105", "ROVANC", "edCode.text;", "x\r\n", false})})
                  .AsString(),
              "");
    AnsiString job = mine.Call("Request", {test::JobRequest("U1")}).AsString();
    // A queued job's identifier has 12 characters. A refused Request answers "ERROR", which is 5,
    // so this check also catches a refusal.
    ASSERT_EQ(job.size(), 12u) << job;

    // The key of U1's plan p1 under ROVANC, given below to DeleteConTable and to both directions
    // of ChangeConName.
    const Variant key = VarArrayOf({"p1", "U1", "ROVANC"});
    // Calls answering an error text.
    const std::pair<const char*, std::vector<DispArg>> texts[] = {
        {"InsertConTable", {VarArrayOf({"p1", "U1", "20240105", "ROVANC", "", "stolen\r\n", true})}},
        {"DeleteConTable", {key}},
        {"ChangeConName", {key, VarArrayOf({"p1", "U2", "ROVANC"})}},
        {"ChangeConName", {VarArrayOf({"p2", "U2", "ROVANC"}), key}},
    };
    // Each call must both answer the refusal and leave it for ErrorDescript, so both are checked
    // after every call.
    for (const auto& [name, args] : texts) {
        EXPECT_EQ(theirs.Call(name, args).AsString(), kRefused) << name;
        EXPECT_EQ(theirs.Call("ErrorDescript").AsString(), kRefused) << name;
    }
    // Jobs queued as another user: "ERROR", the reason in ErrorDescript.
    EXPECT_EQ(theirs.Call("Request", {test::JobRequest("U1")}).AsString(), "ERROR");
    // After a refused Request the answer is only "ERROR"; the reason must come from ErrorDescript.
    EXPECT_EQ(theirs.Call("ErrorDescript").AsString(), kRefused);
    EXPECT_EQ(theirs.Call("Request1", {test::JobRequest("U1"), "PC"}).AsString(), "ERROR");
    EXPECT_EQ(theirs.Call("ErrorDescript").AsString(), kRefused);
    // Calls that raise.
    EXPECT_EQ(Raised([&] { theirs.Call("LoadTable", {VarArrayOf({"U1", "ROVANC"})}); }), kRefused);
    // The second user holds the real job id here, yet UpdateStatus1 must raise. The store check at
    // the end confirms the job's state is not "D" and its message is empty.
    EXPECT_EQ(Raised([&] { theirs.Call("UpdateStatus1", {job, "taken", Variant()}); }), kRefused);
    EXPECT_EQ(Raised([&] { theirs.Call("GetPower", {VarArrayOf({"db", "U1", "ROVANC", ""})}); }), kRefused);

    // The second user's own calls work and show nothing of the first's.
    theirs.Call("LoadTable", {VarArrayOf({"U2", "ROVANC"})});
    // Element 1 of the packet is the record array; high bound minus low bound plus one is its
    // length. For example, an empty array with bounds 0..-1 gives -1 - 0 + 1 = 0, meaning U2 sees
    // none of U1's plans.
    Variant packet = theirs.Call("AS_GetRecords", {"pvdConSave"});
    EXPECT_EQ(VarArrayHighBound(packet[1], 1) - VarArrayLowBound(packet[1], 1) + 1, 0);
    // GetPower on U2's own program answers an array whose element 1 starts with "0".
    EXPECT_EQ(theirs.Call("GetPower", {VarArrayOf({"db", "U2", "ROVANC", ""})})[1].AsString().substr(0, 1),
              "0");

    // The first user's plan and job are as they were.
    TinsleyStore store(db_);
    // The store is opened on the daemon's file while the daemon still runs, reading back what the
    // daemon wrote.
    auto plans = store.Plans("U1", "ROVANC");
    ASSERT_EQ(plans.size(), 1u);
    // The condition is still U1's "x\r\n", not the "stolen\r\n" of the refused InsertConTable.
    EXPECT_EQ(plans[0].VCondition, "x\r\n");
    EXPECT_TRUE(store.Plans("U2", "ROVANC").empty());
    ASSERT_EQ(store.Jobs().size(), 1u);
    EXPECT_NE(store.Jobs()[0].State, "D");
    EXPECT_TRUE(store.Jobs()[0].Message.empty());
}

// Each pair is tried on a fresh connection. The refusal comes during Open and leaves the
// connection closed. The pair "u1" shows that a user name differing only in case is refused.
TEST_F(TinsleySignIn, AWrongPasswordOrAnUnknownUserIsRefusedWhenConnecting) {
    ASSERT_GT(daemon_->Port(), 0);
    const std::pair<const char*, const char*> refused[] = {
        {"U1", "u2-secret"}, {"U1", ""}, {"NOBODY", "u1-secret"}, {"", ""}, {"u1", "u1-secret"}};
    for (const auto& [user, password] : refused) {
        TSocketConnection c;
        EXPECT_EQ(Raised([&] { Connect(c, user, password); }), "The user name or password is not correct")
            << user << "/" << password;
        EXPECT_FALSE(c.Connected());
    }
    // A correct pair after the failures shows that the daemon still accepts U1.
    TSocketConnection good;
    Connect(good, "U1", "u1-secret");
    EXPECT_TRUE(good.Connected());
}

// The greeting is written by hand: the Hello type byte, the magic bytes, then version 1 as a
// 16-bit number. The server must answer Failed with a message naming both versions, then close the
// connection.
TEST_F(TinsleySignIn, AClientOfTheFormerProtocolIsToldToUpdate) {
    ASSERT_GT(daemon_->Port(), 0);
    test::RawAppClient old("127.0.0.1", daemon_->Port());
    WireWriter w;
    w.U8(wire::Hello);
    w.Bytes(wire::kMagic);
    w.U16(1);
    old.Send(w.Data());
    std::string reply;
    ASSERT_TRUE(old.Read(reply));
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], wire::Failed);
    // Message takes the text out of the raw reply after its first byte, the Failed type checked
    // above.
    EXPECT_EQ(test::RawAppClient::Message(reply),
              "The application server speaks protocol version 2, the client version 1: update the client");
    EXPECT_TRUE(old.ClosedWithin(5000));
}

// Members whose names start with a double underscore belong to the server itself. The lower-case
// spelling shows they are refused whatever the case, and the message repeats the name as the
// client gave it.
TEST_F(TinsleySignIn, AClientCannotCallTheServersOwnMembers) {
    ASSERT_GT(daemon_->Port(), 0);
    TSocketConnection second;
    Connect(second, "U2", "u2-secret");
    Variant server = second.AppServer();
    const std::pair<const char*, std::vector<DispArg>> calls[] = {
        {"__BindUser", {"U1"}}, {"__binduser", {"U1"}}, {"__CheckPassword", {"U1", "u1-secret"}}};
    for (const auto& [name, args] : calls)
        EXPECT_EQ(Raised([&] { server.Call(name, args); }),
                  AnsiString("The member ") + name +
                      " is the application server's own; clients cannot call it");
    // Still bound to U2.
    EXPECT_EQ(Raised([&] { server.Call("LoadTable", {VarArrayOf({"U1", "ROVANC"})}); }), kRefused);
}

// No daemon and no password: CreateTinsleyServer makes the object in-process, and it is handed to
// the connection. It writes plans for either user and deletes U1's. The inner braces end the
// connection before the store file is removed.
TEST(TinsleyInProcess, TheObjectOfTheLocalAddressNeedsNoPasswordAndTrustsTheHostsUser) {
    const std::string db = CreateTempFile("tinsley");
    {
        TSocketConnection local;
        local.SetAppServer(Variant(CreateTinsleyServer(db)));
        Variant server = local.AppServer();
        for (const char* user : {"U1", "U2"})
            EXPECT_EQ(
                server.Call("InsertConTable", {VarArrayOf({"p", user, "20240105", "ROVANC", "", "", false})})
                    .AsString(),
                "")
                << user;
        // Queuing a job as U2 gives a 12-character id, just as it does for a signed-in user.
        EXPECT_EQ(server.Call("Request", {test::JobRequest("U2")}).AsString().size(), 12u);
        EXPECT_EQ(server.Call("DeleteConTable", {VarArrayOf({"p", "U1", "ROVANC"})}).AsString(), "");
    }
    std::remove(db.c_str());
}

TEST(TinsleyDaemonUsers, TheFixturesStoredPasswordIsTheClientSettingsForm) {
    // The fixture's password and its stored form must map to each other in both directions.
    EXPECT_EQ(ScramblePassword(test::kDaemonPassword), test::kDaemonPasswordStored);
    EXPECT_EQ(UnscramblePassword(test::kDaemonPasswordStored), test::kDaemonPassword);
}

} // namespace
