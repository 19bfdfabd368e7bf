#pragma once
// A client of the application-server protocol that sends what a test tells it, frame by frame or byte
// by byte, and reads the server's answers with a bound on the wait.
#include "doubles/DaemonUsers.h"
#include "platform/data/Protocol.h"
#include "platform/data/Wire.h"

#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qz::test {

class RawAppClient {
public:
    RawAppClient(const char* host, int port) : fd_(wire::ConnectTo(host, port, 5000)) {}
    ~RawAppClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawAppClient(const RawAppClient&) = delete;
    RawAppClient& operator=(const RawAppClient&) = delete;

    int Fd() const { return fd_; }

    void Send(const std::string& payload) { wire::WriteFrame(fd_, payload); }
    void SendBytes(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // The next frame within ms; false when the server closed the connection (or reset it) first.
    bool Read(std::string& payload, int ms = 5000) {
        wire::FrameLimits limits;
        limits.firstByteMs = limits.wholeFrameMs = ms;
        try {
            return wire::ReadFrame(fd_, payload, limits);
        } catch (const EWireTimeout&) {
            throw;
        } catch (const EWireError&) {
            return false;
        }
    }

    // True when the server closed the connection within ms (any frames before the end are skipped).
    bool ClosedWithin(int ms) {
        std::string payload;
        try {
            while (Read(payload, ms)) {}
            return true;
        } catch (const EWireTimeout&) {
            return false;
        }
    }

    // The greeting, signing in as user, answered with its status (and, when refused, the message).
    bool Hello(const std::string& user = kDaemonUser, const std::string& password = kDaemonPassword,
               std::string* failure = nullptr) {
        WireWriter w;
        w.U8(wire::Hello);
        w.Bytes(wire::kMagic);
        w.U16(wire::kVersion);
        w.Bytes(user);
        w.Bytes(password);
        Send(w.Data());
        std::string reply;
        if (!Read(reply) || reply.empty()) return false;
        if (reply[0] == wire::Ok) return true;
        if (failure) *failure = Message(reply);
        return false;
    }

    // Creates a server object: its handle, or 0 with the server's message.
    std::uint32_t Create(const std::string& progId, std::string* failure = nullptr) {
        WireWriter w;
        w.U8(wire::Create);
        w.Bytes(progId);
        Send(w.Data());
        return Answer(failure);
    }

    // Invokes a method with the given encoded arguments: the server's status and, on failure, message.
    bool Invoke(std::uint32_t handle, const std::string& name, const std::vector<Variant>& args,
                std::string* failure = nullptr) {
        WireWriter w;
        w.U8(wire::Invoke);
        w.U32(handle);
        w.Bytes(name);
        w.U8(static_cast<std::uint8_t>(DispatchKind::Method));
        w.U32(static_cast<std::uint32_t>(args.size()));
        for (const Variant& a : args) {
            w.U8(0);
            w.Var(a);
        }
        Send(w.Data());
        std::string reply;
        if (!Read(reply) || reply.empty()) return false;
        if (reply[0] == wire::Ok) return true;
        if (failure) *failure = Message(reply);
        return false;
    }

    // The message of a failed reply.
    static std::string Message(const std::string& reply) {
        WireReader r(reply);
        r.U8();
        return r.Bytes();
    }

private:
    std::uint32_t Answer(std::string* failure) {
        std::string reply;
        if (!Read(reply) || reply.empty()) return 0;
        WireReader r(reply);
        if (r.U8() == wire::Ok) return r.U32();
        if (failure) *failure = r.Bytes();
        return 0;
    }

    int fd_;
};

} // namespace qz::test
