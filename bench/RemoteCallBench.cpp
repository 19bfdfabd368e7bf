// A remote call carrying N bytes out and back through the connection and the server's listener (in
// this process, over loopback TCP), beside the anchor: a raw loopback echo of the same framed bytes.
#include "platform/data/AppServer.h"
#include "platform/data/Protocol.h"
#include "platform/data/SocketConnection.h"
#include "platform/variant/Dispatch.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qz {
namespace {

// Echo hands back its first argument, so the reply carries as many bytes as the request.
class EchoServer : public TAutoObject {
public:
    EchoServer() {
        RegisterMethod("Echo", [](DispArgs& a) { return a[0]; });
    }
};

// 16u << 20 is 16 MiB, which leaves room above the largest 4 MiB argument sent below.
TAppServerLimits BenchLimits() {
    TAppServerLimits limits;
    limits.maxRequest = 16u << 20;
    return limits;
}

// Port 0 lets the system choose a free port, which is read back through Port(). The factory builds
// a new EchoServer for each connection it is asked for. The bytes are counted twice, once out and
// once back.
void BM_RemoteCall(benchmark::State& state) {
    TAppServerListener listener(
        [](const AnsiString&) { return Variant(static_cast<IDispatchObject*>(new EchoServer)); },
        BenchLimits());
    listener.Start("127.0.0.1", 0);
    TSocketConnection connection;
    connection.Port = listener.Port();
    connection.ServerName = "Bench.Echo";
    connection.Open();
    Variant server = connection.AppServer();
    const Variant bytes(AnsiString(static_cast<size_t>(state.range(0)), 'x'));
    for (auto _ : state) {
        Variant back = server.Call("Echo", {bytes});
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    connection.Close();
    listener.Stop();
}

// send may write only part of the buffer, so the loop carries on from where it stopped.
// MSG_NOSIGNAL turns a closed peer into a failed call instead of SIGPIPE. The function returns
// false on error or when nothing was written.
bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// recv returns 0 when the peer has closed, and that counts as failure here as well.
bool RecvAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The anchor: a length and the bytes sent over loopback TCP, echoed by a thread, read back.
void BM_RemoteCall_RawEcho(benchmark::State& state) {
    int port = 0;
    const int listenFd = wire::ListenOn("127.0.0.1", port);
    // The thread serves one connection with TCP_NODELAY, so small replies are not held back. It
    // reads a 4-byte length in host order and then that many bytes, and sends both back. It ends
    // when a read fails, which is when the client closes.
    std::thread echo([listenFd] {
        const int fd = accept(listenFd, nullptr, nullptr);
        if (fd < 0) return;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string buffer;
        for (;;) {
            std::uint32_t len = 0;
            if (!RecvAll(fd, reinterpret_cast<char*>(&len), 4)) break;
            buffer.resize(len);
            if (!RecvAll(fd, buffer.data(), len)) break;
            if (!SendAll(fd, reinterpret_cast<char*>(&len), 4) || !SendAll(fd, buffer.data(), len)) break;
        }
        close(fd);
    });
    const int fd = wire::ConnectTo("127.0.0.1", port);
    const std::string out(static_cast<size_t>(state.range(0)), 'x');
    std::string in;
    for (auto _ : state) {
        auto len = static_cast<std::uint32_t>(out.size());
        std::uint32_t back = 0;
        if (!SendAll(fd, reinterpret_cast<char*>(&len), 4) || !SendAll(fd, out.data(), out.size()) ||
            !RecvAll(fd, reinterpret_cast<char*>(&back), 4)) {
            state.SkipWithError("echo failed");
            break;
        }
        in.resize(back);
        if (!RecvAll(fd, in.data(), back)) {
            state.SkipWithError("echo failed");
            break;
        }
        benchmark::DoNotOptimize(in.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    // Closing the client socket before join is what makes the thread's next RecvAll fail and the
    // thread exit; without it, join would wait forever.
    close(fd);
    echo.join();
    close(listenFd);
}

// The sizes are 8 bytes, 1 KiB, 100 KiB and 4 MiB.
#define QZ_SIZES Arg(8)->Arg(1024)->Arg(100 * 1024)->Arg(4 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime()
BENCHMARK(BM_RemoteCall)->QZ_SIZES;
BENCHMARK(BM_RemoteCall_RawEcho)->QZ_SIZES;

} // namespace
} // namespace qz
