// What one client may take from the server, and what a stalled server may take from the client: every
// limit ends with a clear answer, and the others go on being served.
#include "doubles/RawAppClient.h"
#include "platform/core/Exceptions.h"
#include "platform/data/AppServer.h"
#include "platform/data/SocketConnection.h"
#include "platform/variant/Dispatch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <netinet/in.h>
#include <thread>

using namespace qz;
using test::RawAppClient;
using Clock = std::chrono::steady_clock;

namespace {

// An object with one method, Text, that returns its first argument as a string; calling it shows a
// session is still served.
class TextServer : public TAutoObject {
public:
    TextServer() {
        RegisterMethod("Text", [](DispArgs& a) { return Variant(a[0].AsString()); });
    }
};

// The listener calls this for each object a client creates; any other name throws EOleError, whose
// text reaches the client as its failure.
Variant Make(const AnsiString& progId) {
    if (progId != "Test.Text") throw EOleError("Invalid class string");
    return Variant(static_cast<IDispatchObject*>(new TextServer));
}

// Kept small so each limit is reached quickly: 3 connections, 2 objects per connection, 64 KiB per
// request, 400 ms idle, and 300 ms to finish a frame once begun. The drop cases below expect these
// times.
TAppServerLimits SmallLimits() {
    TAppServerLimits limits;
    limits.maxConnections = 3;
    limits.maxObjects = 2;
    limits.maxRequest = 64 * 1024;
    limits.idleTimeoutMs = 400;
    limits.frameTimeoutMs = 300;
    return limits;
}

class AppServerLimitsTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose; Port() gives the port taken.
    void SetUp() override { listener_.Start("127.0.0.1", 0); }

    // Sessions start and end on the server's threads, so this polls every 10 ms for about 3 s and
    // reports whether count was reached.
    bool WaitForSessions(int count) {
        for (int i = 0; i < 300 && listener_.SessionCount() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return listener_.SessionCount() == count;
    }

    std::unique_ptr<RawAppClient> Client() {
        return std::make_unique<RawAppClient>("127.0.0.1", listener_.Port());
    }

    TAppServerListener listener_{&Make, SmallLimits()};
};

TEST_F(AppServerLimitsTest, ConnectionsOverTheLimitAreRefusedWithAMessageAndFinishedOnesMakeRoom) {
    std::vector<std::unique_ptr<RawAppClient>> served;
    // Each client greets, so all three hold sessions before the fourth connects.
    for (int i = 0; i < 3; ++i) {
        served.push_back(Client());
        ASSERT_TRUE(served.back()->Hello());
    }
    ASSERT_TRUE(WaitForSessions(3));

    // A raw client and the client's own connection both learn why.
    auto refused = Client();
    std::string reply;
    ASSERT_TRUE(refused->Read(reply));
    EXPECT_EQ(RawAppClient::Message(reply), TAppServerListener::BusyMessage(3));
    // After its message, the refused connection is closed within 1 s.
    EXPECT_TRUE(refused->ClosedWithin(1000));
    TSocketConnection connection;
    connection.Address = "localhost";
    connection.Port = listener_.Port();
    connection.ServerName = "Test.Text";
    try {
        connection.Open();
        ADD_FAILURE() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_EQ(AnsiString(e.what()), TAppServerListener::BusyMessage(3));
    }

    // A session that ends gives its place at once.
    served.pop_back();
    ASSERT_TRUE(WaitForSessions(2));
    connection.Open();
    EXPECT_EQ(connection.AppServer().Call("Text", {AnsiString("x")}).AsString(), "x");
}

TEST_F(AppServerLimitsTest, SilentStalledAndIdleClientsAreDropped) {
    struct Case {
        const char* what;
        bool greet;
        std::string sent; // after the greeting
        int within;       // ms
    };
    const Case cases[] = {
        {"never greets", false, "", 300},
        {"stops inside the greeting", false, std::string("\x10\x00\x00\x00\x01", 5), 300},
        {"idle after greeting", true, "", 400},
        {"stops inside a request", true, std::string("\x40\x00\x00\x00\x03\x01", 6), 300},
        {"stops inside a length", true, std::string("\x40\x00", 2), 300},
    };
    // Time is measured from the last bytes sent; the window runs from 100 ms before the case's
    // limit to 1.5 s after it, to allow for scheduling delays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = Client();
        if (c.greet) {
            ASSERT_TRUE(client->Hello());
        }
        if (!c.sent.empty()) client->SendBytes(c.sent);
        auto start = Clock::now();
        EXPECT_TRUE(client->ClosedWithin(3000));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(ms, c.within - 100);
        EXPECT_LT(ms, c.within + 1500);
    }
    // No dropped client leaves a session behind.
    EXPECT_TRUE(WaitForSessions(0));

    // A client that keeps talking is kept past the idle time.
    auto busy = Client();
    ASSERT_TRUE(busy->Hello());
    std::uint32_t handle = busy->Create("Test.Text");
    ASSERT_NE(handle, 0u);
    // Four calls 200 ms apart keep the session for 800 ms, twice the 400 ms idle limit, and each
    // call must still be answered.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(busy->Invoke(handle, "Text", {Variant(i)}));
    }
}

TEST_F(AppServerLimitsTest, OversizedAndMalformedRequestsAreAnsweredWithTheirError) {
    auto client = Client();
    ASSERT_TRUE(client->Hello());
    std::uint32_t handle = client->Create("Test.Text");
    ASSERT_NE(handle, 0u);

    // Malformed contents in a whole frame: answered, and the session goes on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN, the infinities and values far outside the calendar each fail with a text containing
    // Invalid date.
    for (double date : {nan, std::numeric_limits<double>::infinity(), 1e300, -1e7}) {
        SCOPED_TRACE(date);
        std::string failure;
        EXPECT_FALSE(client->Invoke(handle, "Text", {Variant::FromDate(date)}, &failure));
        EXPECT_NE(failure.find("Invalid date"), std::string::npos) << failure;
    }
    std::string unknown;
    EXPECT_EQ(client->Create("No.Such", &unknown), 0u);
    EXPECT_EQ(unknown, "Invalid class string");
    {
        // An array announcing more elements than its bytes could hold.
        WireWriter w;
        w.U8(wire::Invoke);
        w.U32(handle);
        w.Bytes("Text");
        w.U8(1);
        w.U32(1);
        w.U8(0);
        w.U16(varArray | varVariant);
        w.U8(1);
        w.U32(0);
        w.U32(0x7FFFFFFE);
        // The frame itself is a few bytes, far under the 64 KiB limit, so only the announced
        // element count is refused.
        client->Send(w.Data());
        std::string reply;
        ASSERT_TRUE(client->Read(reply));
        EXPECT_EQ(RawAppClient::Message(reply), "Invalid array size in message");
    }
    EXPECT_TRUE(client->Invoke(handle, "Text", {AnsiString("still served")}));

    // Objects per connection are limited, and a release makes room.
    std::string failure;
    // handle and second fill the two objects a connection may hold.
    std::uint32_t second = client->Create("Test.Text");
    EXPECT_NE(second, 0u);
    EXPECT_EQ(client->Create("Test.Text", &failure), 0u);
    EXPECT_EQ(failure, "A connection may hold 2 server objects at most; release one first");
    WireWriter release;
    release.U8(wire::Release);
    release.U32(second);
    // The release is sent without waiting for anything; the Create that follows on the same
    // connection succeeds, so the release was applied before it.
    client->Send(release.Data());
    EXPECT_NE(client->Create("Test.Text"), 0u);

    // A frame over the request limit ends the session with the reason, before its bytes are taken.
    client->SendBytes(std::string("\x00\x00\x00\x01", 4)); // 16 MiB announced
    std::string reply;
    ASSERT_TRUE(client->Read(reply));
    // The reason is read before the connection is found closed.
    EXPECT_EQ(RawAppClient::Message(reply), "Message too large on the application server connection");
    EXPECT_TRUE(client->ClosedWithin(1000));
}

// A listener that takes connections and never says a word.
class SilentListener {
public:
    SilentListener() { fd_ = wire::ListenOn("127.0.0.1", port_); }
    ~SilentListener() { close(fd_); }
    int Port() const { return port_; }

private:
    int port_ = 0;
    int fd_ = -1;
};

TEST(SocketConnectionTimeouts, AServerThatNeverAnswersFailsTheCallInTime) {
    SilentListener silent;
    TSocketConnection connection;
    connection.Address = "localhost";
    connection.Port = silent.Port();
    connection.ServerName = "Test.Text";
    // Each answer may take at most 300 ms; Open waits for the first answer and so fails.
    connection.CallTimeout = 300;
    auto start = Clock::now();
    try {
        connection.Open();
        ADD_FAILURE() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "The application server did not answer within 300 ms");
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 2000);
    EXPECT_FALSE(connection.Connected());
}

TEST(SocketConnectionTimeouts, AServerThatStopsDuringACallFailsItAndEveryLaterCall) {
    class Stalling : public TAutoObject {
    public:
        explicit Stalling(std::atomic<bool>& release) {
            // Stall holds the server's thread until release is set. The lambda captures release by
            // reference, and release is declared before the listener so that it outlives the
            // listener.
            RegisterMethod("Stall", [&release](DispArgs&) {
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return Variant(1);
            });
            RegisterMethod("Quick", [](DispArgs&) { return Variant(2); });
        }
    };
    std::atomic<bool> release{false};
    TAppServerListener listener(
        [&](const AnsiString&) { return Variant(static_cast<IDispatchObject*>(new Stalling(release))); });
    listener.Start("127.0.0.1", 0);
    TSocketConnection connection;
    connection.Address = "localhost";
    connection.Port = listener.Port();
    connection.ServerName = "Test.Stalling";
    // 1000 ms for each call, which the message below gives as 1 second.
    connection.CallTimeout = 1000;
    connection.Open();
    Variant server = connection.AppServer();
    EXPECT_EQ(server.Call("Quick").AsInteger(), 2);

    auto start = Clock::now();
    EXPECT_THROW(server.Call("Stall"), EOleError);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    // The late answer is never taken for another call's: the connection is closed and says why.
    try {
        server.Call("Quick");
        ADD_FAILURE() << "no exception";
    } catch (const EOleError& e) {
        // The later error names the closed connection and repeats the first reason.
        EXPECT_STREQ(e.what(),
                     "The application server connection is closed: The application server did not answer "
                     "within 1 second");
    }
    // Lets the stalled method return, so the thread it holds can finish before the listener goes
    // out of scope.
    release = true;
}

TEST(SocketConnectionTimeouts, ConnectingToAnAddressThatNeverAnswersEndsInTime) {
    // A listener whose queue is full leaves further connection attempts unanswered.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    // A backlog of 0 leaves room for few or no queued connections, and how many depends on the
    // system, so up to 8 attempts are made.
    ASSERT_EQ(listen(fd, 0), 0);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int port = ntohs(sa.sin_port);
    std::vector<int> fillers;
    bool stalled = false;
    for (int i = 0; i < 8 && !stalled; ++i) {
        auto start = Clock::now();
        try {
            // Each connection that succeeds stays open, so the queue stays full.
            fillers.push_back(wire::ConnectTo("127.0.0.1", port, 300));
        } catch (const EOSError& e) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            EXPECT_LT(ms, 2000);
            EXPECT_NE(std::string(e.what()).find("no answer within 300 ms"), std::string::npos) << e.what();
            stalled = true;
        }
    }
    EXPECT_TRUE(stalled);
    for (int f : fillers) close(f);
    close(fd);
}

} // namespace
