/*
 * Carries frames over stream sockets, each a 4-byte little-endian length followed by that many
 * payload bytes. ReadFrame applies two deadlines: one for the first byte, and one started when
 * that byte arrives that covers the rest of the frame. It grows its buffer only as bytes arrive.
 * WriteFrame sends header and payload with scatter writes and relies on the send timeout that
 * SetSendTimeout sets. Waiting goes through poll with deadlines from DeadlineIn and Remaining; a
 * timeout raises EWireTimeout and other socket failures raise EWireError, while ConnectTo and
 * ListenOn open the client and server ends.
 */
#include "platform/data/Protocol.h"

#include "platform/data/Wire.h"

#include "platform/core/Strings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qz::wire {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read at a time into a frame: a frame's buffer grows with what arrived, not with what its
// length announced.
constexpr size_t kChunk = 64 * 1024;
// Caps what ReadFrame reserves from an announced length: a frame announcing 4 MiB reserves 1 MiB
// and grows past it only as data arrives.
constexpr size_t kReserveAtOnce = 1024 * 1024;

// Milliseconds left until deadline (-1 when there is none), at least 0.
int Remaining(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // The result is clamped to INT_MAX for poll's int timeout. A passed deadline gives 0, so poll
    // checks once without waiting.
    return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

std::optional<Clock::time_point> DeadlineIn(int ms) {
    if (ms < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Waits until fd has bytes (or is closed) before deadline; raises EWireTimeout otherwise.
void AwaitReadable(int fd, const std::optional<Clock::time_point>& deadline) {
    // Without a deadline, recv simply blocks.
    if (!deadline) return;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, Remaining(deadline));
        // Readiness also covers a hang-up or error, which the following recv then reports.
        if (r > 0) return;
        if (r == 0) throw EWireTimeout("The application server connection timed out");
        // EINTR retries with whatever time is left.
        if (errno != EINTR)
            throw EWireError(AnsiString("The application server connection failed: ") + std::strerror(errno));
    }
}

// Up to n bytes, at least one; 0 when the peer closed the connection.
size_t ReadSome(int fd, char* p, size_t n, const std::optional<Clock::time_point>& deadline) {
    for (;;) {
        AwaitReadable(fd, deadline);
        ssize_t r = recv(fd, p, n, 0);
        if (r >= 0) return static_cast<size_t>(r);
        if (errno == EINTR) continue;
        // EAGAIN from recv is reported as a timeout rather than a failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            throw EWireTimeout("The application server connection timed out");
        throw EWireError(AnsiString("The application server connection failed: ") + std::strerror(errno));
    }
}

[[noreturn]] void LostInFrame() {
    throw EWireError("The application server connection was closed");
}

} // namespace

bool ReadFrame(int fd, std::string& payload, const FrameLimits& limits) {
    unsigned char head[4];
    // A close before the first byte is an orderly end between frames and returns false; any later
    // close raises.
    size_t got = ReadSome(fd, reinterpret_cast<char*>(head), 4, DeadlineIn(limits.firstByteMs));
    if (got == 0) return false;
    // The whole-frame deadline starts only after the first byte, so time spent idle does not
    // shorten the time allowed for the frame itself.
    const auto frameDeadline = DeadlineIn(limits.wholeFrameMs);
    while (got < 4) {
        size_t r = ReadSome(fd, reinterpret_cast<char*>(head) + got, 4 - got, frameDeadline);
        if (r == 0) LostInFrame();
        got += r;
    }
    std::uint32_t len =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    // The length is checked before anything is allocated.
    if (len > limits.maxFrame) throw EWireError("Message too large on the application server connection");
    payload.clear();
    // Room for the announced length up front, up to a bound: larger frames still grow as bytes come.
    payload.reserve(std::min<size_t>(len, kReserveAtOnce));
    while (payload.size() < len) {
        size_t at = payload.size(), want = std::min<size_t>(len - at, kChunk);
        // The buffer grows by at most kChunk and is then cut back to what recv returned. A
        // 200000-byte frame is read in pieces of at most 65536, and a peer that stops early leaves
        // allocated only what it sent.
        payload.resize(at + want);
        size_t r = ReadSome(fd, payload.data() + at, want, frameDeadline);
        if (r == 0) LostInFrame();
        payload.resize(at + r);
    }
    return true;
}

void WriteFrame(int fd, const std::string& payload) {
    if (payload.size() > kMaxFrame)
        throw EWireError("Message too large for the application server connection");
    auto len = static_cast<std::uint32_t>(payload.size());
    unsigned char head[4];
    for (int i = 0; i < 4; ++i) head[i] = static_cast<unsigned char>(len >> (8 * i));
    // The length and the payload go out together, without copying the payload.
    const size_t total = payload.size() + 4;
    size_t sent = 0;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        // After a partial send, the header resumes at head + sent and the payload at sent - 4. If
        // 2 bytes went out, the next call sends head[2..3] and the whole payload; an empty payload
        // sends only the header.
        if (sent < 4) parts[count++] = {head + sent, 4 - sent};
        const size_t from = sent < 4 ? 0 : sent - 4;
        if (from < payload.size())
            parts[count++] = {const_cast<char*>(payload.data()) + from, payload.size() - from};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        ssize_t r = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        // With SO_SNDTIMEO set, a send that cannot progress in time fails with EAGAIN, which is
        // raised as a timeout.
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            throw EWireTimeout("The application server connection timed out");
        if (r <= 0)
            throw EWireError(AnsiString("The application server connection failed: ") + std::strerror(errno));
        sent += static_cast<size_t>(r);
    }
}

void SetSendTimeout(int fd, int ms) {
    timeval tv{};
    // A value of 0 or less leaves a zero timeval, which SO_SNDTIMEO takes as no timeout. 1500 ms
    // becomes 1 s and 500000 µs.
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

namespace {

// Connects fd to address within timeoutMs; false with errno set otherwise (ETIMEDOUT on time).
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
    // A negative timeout means a plain blocking connect.
    if (timeoutMs < 0) return connect(fd, address, length) == 0;
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = connect(fd, address, length) == 0;
    // A non-blocking connect reports EINPROGRESS. Writability then marks completion, and SO_ERROR
    // holds the outcome.
    if (!connected && errno == EINPROGRESS) {
        const auto deadline = DeadlineIn(timeoutMs);
        pollfd p{fd, POLLOUT, 0};
        int r;
        while ((r = poll(&p, 1, Remaining(deadline))) < 0 && errno == EINTR) {}
        if (r == 0) {
            errno = ETIMEDOUT;
        } else if (r > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            connected = error == 0;
            errno = error;
        }
    }
    // Restoring the flags could change errno, so the connect result's errno is saved around it.
    int saved = errno;
    fcntl(fd, F_SETFL, flags);
    errno = saved;
    return connected;
}

} // namespace

int ConnectTo(const AnsiString& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    AnsiString service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) throw EOSError("Cannot find the host " + host + ": " + gai_strerror(rc));
    AnsiString reason = "no address";
    int fd = -1;
    // Addresses are tried in getaddrinfo's order. The first connection wins, and the reason
    // reported is the last failure's.
    for (addrinfo* a = list; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (ConnectWithin(fd, a->ai_addr, a->ai_addrlen, timeoutMs)) break;
        reason = errno == ETIMEDOUT && timeoutMs >= 0
                     ? "no answer within " + IntToStr(timeoutMs) + " ms"
                     : AnsiString(std::strerror(errno));
        close(fd);
        fd = -1;
    }
    freeaddrinfo(list);
    if (fd < 0) throw EOSError("Cannot connect to " + host + ":" + service + ": " + reason);
    int one = 1;
    // Turns off Nagle's delay so small frames go out at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int ListenOn(const AnsiString& address, int& port) {
    // Listens on IPv4 only.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw EOSError(AnsiString("Cannot create a socket: ") + std::strerror(errno));
    int one = 1;
    // Lets a restarted server bind its port while old connections still linger.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (address.empty())
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        close(fd);
        throw EOSError("Invalid listening address " + address);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, SOMAXCONN) != 0) {
        AnsiString reason = std::strerror(errno);
        close(fd);
        throw EOSError("Cannot listen on port " + std::to_string(port) + ": " + reason);
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    // With port 0 the system picks a free port, which is written back into the caller's variable
    // here.
    port = ntohs(sa.sin_port);
    return fd;
}

} // namespace qz::wire
