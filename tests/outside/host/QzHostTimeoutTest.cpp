// The module's window against a server that stops answering: the call fails within the time the client
// settings give, the user is told as for any failed call, and the window is not frozen.
#include "HostRun.h"
#include "doubles/AppServerDaemon.h"
#include "doubles/TestInstallation.h"
#include "platform/data/Protocol.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::test {
namespace {

using Clock = std::chrono::steady_clock;

// Passes connections through to a server until it is told to stall; from then on it takes what clients
// send and answers nothing, to them or to clients that connect later.
class StallingProxy {
public:
    // port_ starts at 0 and is passed to wire::ListenOn; Port() reports whatever it holds
    // afterwards.
    explicit StallingProxy(int serverPort) : serverPort_(serverPort) {
        listenFd_ = wire::ListenOn("127.0.0.1", port_);
        accepter_ = std::thread([this] { Accept(); });
    }
    ~StallingProxy() {
        // stopping_ is set first so each pump leaves its loop within one 50 ms poll; shutting the
        // listening socket makes accept fail, so Accept returns.
        stopping_ = true;
        shutdown(listenFd_, SHUT_RDWR);
        // The accepter is joined before the pumps, since only its thread adds to pumps_ and could
        // otherwise grow the vector while it is iterated.
        accepter_.join();
        for (auto& t : pumps_) t.join();
        close(listenFd_);
    }
    int Port() const { return port_; }
    // Holds for bytes pumped from then on, and connections accepted later get no server connection
    // at all.
    void Stall() { stalled_ = true; }

private:
    void Accept() {
        for (;;) {
            int client = accept(listenFd_, nullptr, nullptr);
            if (client < 0) return;
            pumps_.emplace_back([this, client] { Pump(client); });
        }
    }

    void Pump(int client) {
        // A client that connects after Stall gets no server socket, so only its own socket is
        // polled.
        int server = stalled_ ? -1 : wire::ConnectTo("127.0.0.1", serverPort_);
        char buf[65536];
        while (!stopping_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            // The 50 ms limit keeps stopping_ checked; a timeout or a poll error just loops again.
            if (poll(p, server >= 0 ? 2 : 1, 50) <= 0) continue;
            if (p[0].revents) {
                ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                // Once stalled, the client's bytes are read and dropped, so its sends succeed but
                // no answer ever comes.
                if (!stalled_ && send(server, buf, n, MSG_NOSIGNAL) != n) break;
            }
            // With one descriptor polled, p[1].revents keeps its initial 0, and the server < 0
            // check also keeps this branch off.
            if (server >= 0 && p[1].revents) {
                ssize_t n = recv(server, buf, sizeof buf, 0);
                if (n <= 0) break;
                if (!stalled_ && send(client, buf, n, MSG_NOSIGNAL) != n) break;
            }
        }
        close(client);
        if (server >= 0) close(server);
    }

    int serverPort_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<bool> stalled_{false}, stopping_{false};
    std::thread accepter_;
    std::vector<std::thread> pumps_;
};

class QzHostTimeout : public ::testing::Test {
protected:
    void SetUp() override {
        daemon_ = std::make_unique<AppServerDaemon>(QZ_BIN_DIR "/qzappserver", installation_.Registry(),
                                                    installation_.Dir() + "/tinsley.db");
        ASSERT_GT(daemon_->Port(), 0);
        proxy_ = std::make_unique<StallingProxy>(daemon_->Port());
        // The host talks to the proxy, not the daemon, with 2-second connect and call limits; the
        // expected message confirms the seconds.
        installation_.WriteClientSettings("[Server Information]\nComputerName=localhost\nServerPort=" +
                                          std::to_string(proxy_->Port()) +
                                          "\nConnectTimeout=2\nCallTimeout=2\n" +
                                          qz::test::kDaemonPasswordLine);
    }
    HostRun Session(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }

    TestInstallation installation_;
    std::unique_ptr<AppServerDaemon> daemon_;
    std::unique_ptr<StallingProxy> proxy_;
};

TEST_F(QzHostTimeout, OkAgainstAStalledServerReportsTheFailureInTimeAndTheWindowStaysUsable) {
    HostRun run;
    // The session runs on its own thread so the test can stall the proxy while the window is still
    // open.
    std::thread session([&] { run = Session("job-server-stalls.qzs"); });
    const std::string pause = installation_.Dir() + "/server-stall";
    auto until = Clock::now() + std::chrono::seconds(60);
    // Waits up to 60 s for server-stall to appear in the installation folder, then stalls the
    // proxy and removes the file so the session goes on against a silent server.
    while (!std::filesystem::exists(pause) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(pause));
    proxy_->Stall();
    const auto stalled = Clock::now();
    std::filesystem::remove(pause);
    session.join();
    const auto seconds = std::chrono::duration<double>(Clock::now() - stalled).count();
    EXPECT_EQ(run.status, 0) << run.output;
    // The failure must come after the 2-second call limit but well before 20 s.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 20.0);
    EXPECT_NE(run.output.find("[E;000013] 作业提交失败: The application server connection is closed: The "
                              "application server did not answer within 2 seconds -> OK\n"),
              std::string::npos)
        << run.output;
    // The failed job leaves ResultCode=2 and an empty ResultValue.
    EXPECT_TRUE(run.output.ends_with("notify 0x120\nnotify 0x130\nResultCode=2\nResultValue=\n")) << run.output;
}

TEST_F(QzHostTimeout, AWindowOpenedAgainstASilentServerFailsToConnectInTime) {
    // Stalled before the window opens, so the proxy accepts the connection but never forwards it,
    // and the 2-second connect limit decides.
    proxy_->Stall();
    const auto start = Clock::now();
    HostRun run = Session("connect-silent-server.qzs");
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 30.0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[E;000006]"), std::string::npos) << run.output;
}

} // namespace
} // namespace qz::test
