/*
 * Runs an application server and its socket clients in one process, as a loopback test. The
 * listener builds one object per session through a factory keyed by the connection's ServerName.
 * The client calls that object's methods and properties by name through the dispatch Variant that
 * AppServer returns. The tests cover how values cross the socket, how errors come back as
 * EOleError, how sessions end and objects are released, and how sign-in with an authenticator
 * works. g_liveObjects shows whether every object the factory made was destroyed.
 */
#include "platform/data/AppServer.h"
#include "platform/core/Exceptions.h"
#include "platform/data/SocketConnection.h"
#include "platform/variant/Dispatch.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace qz;

namespace {

// TestServer's constructor raises this count and its destructor lowers it, so a count of 0 after
// the sessions end shows the server released every object it created.
std::atomic<int> g_liveObjects{0};

// A server object of the tests: echoes, computes, writes a by-reference result, fails on demand.
class TestServer : public TAutoObject {
public:
    TestServer() {
        ++g_liveObjects;
        RegisterMethod("Echo", [](DispArgs& a) { return a[0]; });
        RegisterMethod("NextDay", [](DispArgs& a) { return Variant::FromDate(a[0].AsDateTime() + 1); });
        RegisterMethod("QueryData", [](DispArgs& a) {
            // The client passes this argument with VarRef, so the array stored in a[1] must travel
            // back into the caller's variable.
            a[1] = VarArrayOf({a[0], AnsiString("row")});
            return Variant(true);
        });
        RegisterMethod("Fail", [](DispArgs&) -> Variant { throw Exception("disk full"); });
        // The counter belongs to each object, so every client session counts from 1 on its own.
        RegisterMethod("Count", [this](DispArgs&) { return Variant(++calls_); });
        RegisterProperty(
            "BaseLimited", [this] { return limits_; }, [this](const Variant& v) { limits_ = v; });
    }
    ~TestServer() override { --g_liveObjects; }

private:
    int calls_ = 0;
    Variant limits_;
};

class AppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, and Port() after Start reports the port it
        // chose.
        listener_.Start("127.0.0.1", 0);
        connection_.Address = "localhost"; // not the local address: a real socket
        connection_.Port = listener_.Port();
        connection_.ServerName = "Test.Server";
    }

    // Only "Test.Server" is accepted; any other name raises "Invalid class string", and that
    // message reaches the client through Open.
    static Variant Make(const AnsiString& progId) {
        if (progId != "Test.Server") throw EOleError("Invalid class string");
        return Variant(static_cast<IDispatchObject*>(new TestServer));
    }

    // The server ends a session on its own thread; give it a bounded while.
    bool WaitForSessions(int count) {
        // At most 500 waits of 10 ms each, about five seconds, before the count is taken as final.
        for (int i = 0; i < 500 && listener_.SessionCount() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return listener_.SessionCount() == count;
    }

    // Members are destroyed in reverse order, so connection_ closes before the listener it talks
    // to.
    TAppServerListener listener_{&AppServerTest::Make};
    TSocketConnection connection_;
};

TEST_F(AppServerTest, CallsByNameWithArraysDatesAndByReferenceResults) {
    connection_.Open();
    ASSERT_TRUE(connection_.Connected());
    Variant server = connection_.AppServer();

    // "echo" is spelled in lower case while "Echo" is registered, so methods are found without
    // regard to case; the argument nests an array inside an array.
    Variant rows = server.Call("echo", {VarArrayOf({1, AnsiString("\xB6\xA9"), VarArrayOf({2.5})})});
    EXPECT_EQ(rows[1].AsString(), "\xB6\xA9");
    EXPECT_DOUBLE_EQ(rows[2][0].AsDouble(), 2.5);

    // The object adds 1 to the date, so 45351 comes back as 45352, still typed varDate.
    Variant next = server.Call("NextDay", {Variant::FromDate(45351)});
    EXPECT_EQ(next.Type(), varDate);
    EXPECT_DOUBLE_EQ(next.AsDateTime(), 45352);

    Variant result;
    EXPECT_TRUE(server.Call("QueryData", {AnsiString("ADMMB"), VarRef(result)}).AsBoolean());
    EXPECT_EQ(result[0].AsString(), "ADMMB");
    EXPECT_EQ(result[1].AsString(), "row");

    // Properties are set and read back through the same session object.
    server.Set("BaseLimited", AnsiString("limits"));
    EXPECT_EQ(server.Get("BaseLimited").AsString(), "limits");
}

TEST_F(AppServerTest, ServerErrorsComeBackWithTheirMessage) {
    connection_.Open();
    Variant server = connection_.AppServer();
    try {
        server.Call("Fail");
        FAIL() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    try {
        server.Call("NoSuchMethod");
        FAIL() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "Unknown name: NoSuchMethod");
    }
    // The failed calls did not end the session, so the object's first Count still returns 1.
    EXPECT_EQ(server.Call("Count").AsInteger(), 1); // the session goes on after errors
}

TEST_F(AppServerTest, UnknownServerNameAndRefusedConnection) {
    connection_.ServerName = "No.Such.Server";
    try {
        connection_.Open();
        FAIL() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "Invalid class string");
    }
    // A factory error leaves the connection closed.
    EXPECT_FALSE(connection_.Connected());

    TSocketConnection refused;
    refused.Address = "localhost";
    int port = 0;
    {
        // The listener is destroyed at the end of this block, so nothing listens on its port any
        // more and Open must fail at the socket with EOSError.
        TAppServerListener closed;
        closed.Start("127.0.0.1", 0);
        port = closed.Port();
    }
    refused.Port = port;
    refused.ServerName = "Test.Server";
    EXPECT_THROW(refused.Open(), EOSError);
    EXPECT_FALSE(refused.Connected());
}

TEST_F(AppServerTest, ClientsHaveTheirOwnObjectsAndReleaseThem) {
    TSocketConnection second;
    second.Address = "localhost";
    second.Port = listener_.Port();
    second.ServerName = "Test.Server";
    connection_.Open();
    second.Open();
    EXPECT_EQ(connection_.AppServer().Call("Count").AsInteger(), 1);
    EXPECT_EQ(connection_.AppServer().Call("Count").AsInteger(), 2);
    // The second client's object has its own counter, unaffected by the two calls above.
    EXPECT_EQ(second.AppServer().Call("Count").AsInteger(), 1);
    EXPECT_TRUE(WaitForSessions(2));

    Variant kept = connection_.AppServer();
    connection_.Close();
    second.Close();
    // The Variant outlives its connection, and calls through it raise instead of reaching a
    // destroyed object.
    EXPECT_THROW(kept.Call("Count"), EOleError); // the connection is gone
    EXPECT_TRUE(WaitForSessions(0));
    // Both session objects were released once their sessions ended.
    EXPECT_EQ(g_liveObjects.load(), 0);
}

TEST_F(AppServerTest, LocalServerObjectNeedsNoSocket) {
    TSocketConnection local; // "127.0.0.1": the caller creates the object and hands it over
    // The object is handed over directly, so no session or socket exists and Connected stays
    // false.
    local.SetAppServer(Make("Test.Server"));
    EXPECT_FALSE(local.Connected());
    EXPECT_EQ(local.AppServer().Call("Echo", {7}).AsInteger(), 7);
}

TEST_F(AppServerTest, StopEndsOpenSessions) {
    connection_.Open();
    EXPECT_TRUE(WaitForSessions(1));
    listener_.Stop();
    // Stop ends the session, so the next call raises an Exception and the session's object is
    // destroyed.
    EXPECT_THROW(connection_.AppServer().Call("Count"), Exception);
    EXPECT_EQ(g_liveObjects.load(), 0);
}

// A server with an authenticator: the greeting's user and password are checked, the session's objects
// are told its user, and the members reserved to the server cannot be called by clients.
class SignedInServer : public TAutoObject {
public:
    SignedInServer() {
        // The test shows the session's user arriving here after sign-in, because Who then returns
        // "ann".
        RegisterMethod("__BindUser", [this](DispArgs& a) {
            user_ = a[0].AsString();
            return Variant();
        });
        RegisterMethod("Who", [this](DispArgs&) { return Variant(user_); });
    }

private:
    AnsiString user_;
};

class AppServerSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener_.Start("127.0.0.1", 0);
        connection_.Address = "localhost";
        connection_.Port = listener_.Port();
        connection_.ServerName = "Test.SignedIn";
    }
    static Variant Make(const AnsiString& progId) {
        if (progId == "Test.SignedIn") return Variant(static_cast<IDispatchObject*>(new SignedInServer));
        return Variant(static_cast<IDispatchObject*>(new TestServer));
    }
    static AnsiString Check(const AnsiString& user, const AnsiString& password) {
        // An empty result lets the user in; any other text is the refusal message the client
        // receives as an EOleError.
        return user == "ann" && password == "pw" ? "" : "Who are you?";
    }
    TAppServerListener listener_{&AppServerSignInTest::Make, {}, &AppServerSignInTest::Check};
    TSocketConnection connection_;
};

TEST_F(AppServerSignInTest, TheAuthenticatorDecidesAndTheObjectsLearnTheSessionsUser) {
    // A wrong password, an unknown user and empty credentials must all be refused.
    const std::pair<const char*, const char*> refused[] = {{"ann", "wrong"}, {"bob", "pw"}, {"", ""}};
    for (const auto& [user, password] : refused) {
        connection_.UserName = user;
        connection_.Password = password;
        try {
            connection_.Open();
            ADD_FAILURE() << user << " was let in";
        } catch (const EOleError& e) {
            EXPECT_STREQ(e.what(), "Who are you?");
        }
        EXPECT_FALSE(connection_.Connected());
    }
    connection_.UserName = "ann";
    connection_.Password = "pw";
    connection_.Open();
    EXPECT_EQ(connection_.AppServer().Call("Who").AsString(), "ann");
    // An object without the member is served as it is.
    TSocketConnection plain;
    plain.Address = "localhost";
    plain.Port = listener_.Port();
    plain.ServerName = "Test.Server";
    plain.UserName = "ann";
    plain.Password = "pw";
    // TestServer has no __BindUser, yet the signed-in session still opens and serves it.
    plain.Open();
    EXPECT_EQ(plain.AppServer().Call("Echo", {5}).AsInteger(), 5);
}

TEST_F(AppServerSignInTest, ClientsCannotCallTheReservedMembers) {
    connection_.UserName = "ann";
    connection_.Password = "pw";
    connection_.Open();
    // The check ignores case and covers every name starting with "__", not only the members an
    // object registers.
    for (const char* name : {"__BindUser", "__bInDuSeR", "__Anything"}) {
        try {
            connection_.AppServer().Call(name, {AnsiString("bob")});
            ADD_FAILURE() << name << " was called";
        } catch (const EOleError& e) {
            EXPECT_EQ(AnsiString(e.what()),
                      AnsiString("The member ") + name + " is the application server's own; clients cannot call it");
        }
    }
    // The refused calls did not rebind the user.
    EXPECT_EQ(connection_.AppServer().Call("Who").AsString(), "ann");
}

} // namespace
