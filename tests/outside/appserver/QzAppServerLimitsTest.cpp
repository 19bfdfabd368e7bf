// The daemon under clients that take more than their share: thousands of idle connections, frames that
// announce more than they send, a process out of descriptors, one client making many server objects.
// Each ends with the daemon still serving a good client, its memory and descriptors bounded.
#include "doubles/AppServerDaemon.h"
#include "doubles/RawAppClient.h"
#include "platform/core/Exceptions.h"
#include "platform/data/AppServer.h"
#include "platform/data/SocketConnection.h"
#include "platform/os/System.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <thread>

using namespace qz;
using test::AppServerDaemon;
using test::RawAppClient;

namespace {

// A field of /proc/PID/status ("VmHWM", "Threads"), in its own unit.
long ProcStatus(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::set<long> OpenFiles(pid_t pid) {
    std::set<long> fds;
    for (auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        fds.insert(std::stol(e.path().filename().string()));
    return fds;
}

// The descriptor the process would get next.
long LowestFree(pid_t pid) {
    std::set<long> fds = OpenFiles(pid);
    long n = 0;
    while (fds.count(n)) ++n;
    return n;
}

class QzAppServerLimits : public ::testing::Test {
protected:
    void SetUp() override {
        registry_ = CreateTempFile("qzreg");
        std::ofstream(registry_) << "[HKEY_CLASSES_ROOT\\Test.Echo]\nLibrary=" QZ_BIN_DIR "/QzEchoServer.so\n"
                                 << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=" QZ_LIB_DIR
                                    "/TinsleyS.so\n";
        database_ = CreateTempFile("qzdb");
    }
    void TearDown() override {
        std::remove(registry_.c_str());
        std::remove(database_.c_str());
    }

    std::unique_ptr<AppServerDaemon> Start(const std::vector<std::string>& options = {}) {
        auto daemon =
            std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", registry_, database_, 0, options);
        EXPECT_GT(daemon->Port(), 0);
        return daemon;
    }

    // A client as the module makes one, served within a bounded time.
    static void ExpectServed(int port) {
        TSocketConnection good;
        good.Address = "localhost";
        good.Port = port;
        good.ServerName = "Test.Echo";
        good.UserName = test::kDaemonUser;
        good.Password = test::kDaemonPassword;
        good.CallTimeout = 5000;
        good.Open();
        EXPECT_EQ(good.AppServer().Call("Echo", {AnsiString("served")}).AsString(), "served");
    }

    std::string registry_, database_;
};

TEST_F(QzAppServerLimits, TwoThousandIdleConnectionsAreRefusedOrDroppedAndAGoodClientIsServed) {
    constexpr int kClients = 2000;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < kClients + 100) GTEST_SKIP() << "the descriptor limit is below " << kClients;
    if (files.rlim_cur < kClients + 100) {
        files.rlim_cur = kClients + 100;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    auto daemon = Start({"--frame-timeout", "1"});
    std::vector<std::unique_ptr<RawAppClient>> idle;
    for (int i = 0; i < kClients; ++i) idle.push_back(std::make_unique<RawAppClient>("127.0.0.1", daemon->Port()));
    // At most the connection limit is served, each on a thread.
    EXPECT_LE(ProcStatus(daemon->Pid(), "Threads"), 256 + 8);

    int refused = 0, dropped = 0;
    for (auto& client : idle) {
        std::string reply;
        if (client->Read(reply, 10000)) {
            EXPECT_EQ(RawAppClient::Message(reply), TAppServerListener::BusyMessage(256));
            ++refused;
            EXPECT_TRUE(client->ClosedWithin(5000));
        } else {
            ++dropped;
        }
    }
    EXPECT_EQ(refused + dropped, kClients);
    EXPECT_GE(dropped, 256);
    EXPECT_GT(refused, 0);
    idle.clear();
    ExpectServed(daemon->Port());
}

TEST_F(QzAppServerLimits, MemoryStaysBoundedUnderOversizedFrames) {
    auto daemon = Start();
    // Frames announcing all the request limit allows, with one byte sent: nothing is taken for them.
    std::vector<std::unique_ptr<RawAppClient>> announcing;
    for (int i = 0; i < 96; ++i) {
        announcing.push_back(std::make_unique<RawAppClient>("127.0.0.1", daemon->Port()));
        ASSERT_TRUE(announcing.back()->Hello());
        announcing.back()->SendBytes(std::string("\xF0\xFF\x3F\x00\x03", 5)); // 4 MiB less 16
    }
    // A frame over the limit is refused at its length.
    RawAppClient huge("127.0.0.1", daemon->Port());
    ASSERT_TRUE(huge.Hello());
    huge.SendBytes(std::string("\x00\x00\x00\x04", 4)); // 64 MiB
    std::string reply;
    ASSERT_TRUE(huge.Read(reply));
    EXPECT_EQ(RawAppClient::Message(reply), "Message too large on the application server connection");
    // A frame of 1 MiB holding an array of half a million empty elements.
    RawAppClient many("127.0.0.1", daemon->Port());
    ASSERT_TRUE(many.Hello());
    std::uint32_t echo = many.Create("Test.Echo");
    ASSERT_NE(echo, 0u);
    WireWriter w;
    w.U8(wire::Invoke);
    w.U32(echo);
    w.Bytes("Echo");
    w.U8(1);
    w.U32(1);
    w.U8(0);
    w.U16(varArray | varVariant);
    w.U8(1);
    w.U32(1);
    w.U32(500000);
    for (int i = 0; i < 500000; ++i) w.U16(varEmpty);
    many.Send(w.Data());
    ASSERT_TRUE(many.Read(reply));
    EXPECT_EQ(RawAppClient::Message(reply), "Too many array elements in one message");

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long peakKb = ProcStatus(daemon->Pid(), "VmHWM");
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 160 * 1024) << "the daemon's peak memory";
    announcing.clear();
    ExpectServed(daemon->Port());
}

TEST_F(QzAppServerLimits, AcceptingGoesOnAfterTheDaemonRanOutOfDescriptors) {
    auto daemon = Start();
    ExpectServed(daemon->Port()); // its libraries loaded
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // and that session closed
    const pid_t pid = daemon->Pid();
    rlimit saved{};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(LowestFree(pid));
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &none, nullptr), 0);
    {
        // An accept already waiting holds the descriptor it will give: one client takes it.
        RawAppClient first("127.0.0.1", daemon->Port());
        EXPECT_TRUE(first.Hello());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // The connection waits in the queue while accepting fails, and is served once descriptors are back.
    std::thread restore([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        prlimit(pid, RLIMIT_NOFILE, &saved, nullptr);
    });
    EXPECT_NO_THROW(ExpectServed(daemon->Port()));
    restore.join();
    ExpectServed(daemon->Port());
}

TEST_F(QzAppServerLimits, ServerObjectsShareOneStoreAndAConnectionHoldsALimitedNumber) {
    auto daemon = Start();
    RawAppClient client("127.0.0.1", daemon->Port());
    ASSERT_TRUE(client.Hello());
    const Variant power = VarArrayOf({AnsiString("DEMO"), AnsiString("ADMIN"), AnsiString("ROVANC"), AnsiString()});
    const long before = static_cast<long>(OpenFiles(daemon->Pid()).size());
    for (int i = 0; i < 64; ++i) {
        std::string failure;
        std::uint32_t handle = client.Create("TinsleyS.dmTinsley", &failure);
        ASSERT_NE(handle, 0u) << i << ": " << failure;
        ASSERT_TRUE(client.Invoke(handle, "GetPower", {power}, &failure)) << i << ": " << failure;
    }
    EXPECT_LT(static_cast<long>(OpenFiles(daemon->Pid()).size()) - before, 16) << "descriptors taken by 64 server objects";
    std::string failure;
    EXPECT_EQ(client.Create("TinsleyS.dmTinsley", &failure), 0u);
    EXPECT_EQ(failure, "A connection may hold 64 server objects at most; release one first");
    ExpectServed(daemon->Port());
}

} // namespace
