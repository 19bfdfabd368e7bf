/*
 * Connects TSocketConnection to the application server over one socket held in a shared
 * AppServerChannel. Open connects, sets the send timeout, greets, then creates the server object
 * and wraps its handle in a RemoteObject, which becomes AppServer. Each RemoteObject call encodes
 * its handle, the member name, the kind and the arguments, waits for the reply under the channel's
 * mutex, and copies by-reference values back. Destroying a RemoteObject posts a Release and awaits
 * no reply. A timeout or a lost connection shuts the shared socket, so every later request through
 * the connection or any of its objects fails.
 */
#include "platform/data/SocketConnection.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/Protocol.h"
#include "platform/data/Wire.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/variant/Dispatch.h"

#include <mutex>
#include <unistd.h>

namespace qz {

// One socket shared by the connection and the remote objects it handed out; requests are serialised.
struct AppServerChannel {
    int fd = -1;
    int callTimeoutMs = -1;
    // Set only when a call timed out; Request appends it to the closed-connection error, so later
    // callers learn why.
    AnsiString closedBy; // why a call closed the connection, when it ran out of time
    std::mutex mutex;

    // The socket closes when the last holder of the channel, the connection or a remote object,
    // lets go of it.
    ~AppServerChannel() { Shut(); }

    void Shut() {
        if (fd >= 0) close(fd);
        fd = -1;
    }

    AnsiString NoAnswer() const {
        return "The application server did not answer within " + FormatSeconds(callTimeoutMs);
    }

    // 1500 gives "1500 ms", 1000 gives "1 second" and 60000 gives "60 seconds".
    static AnsiString FormatSeconds(int ms) {
        return ms % 1000 ? IntToStr(ms) + " ms" : IntToStr(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    }

    // Sends a request and returns the reader over its reply, past a successful status. A failed status
    // raises EOleError with the server's message.
    std::string Request(const std::string& payload) {
        // The lock keeps one request's write and its reply together, so objects sharing the socket
        // never read each other's answers.
        std::lock_guard<std::mutex> lock(mutex);
        if (fd < 0)
            throw EOleError("The application server connection is closed" +
                            (closedBy.empty() ? AnsiString() : ": " + closedBy));
        std::string reply;
        try {
            wire::WriteFrame(fd, payload);
            wire::FrameLimits limits;
            // The call timeout bounds both the wait for the reply's first byte and its whole
            // transfer; -1 waits for ever.
            limits.firstByteMs = limits.wholeFrameMs = callTimeoutMs;
            if (!wire::ReadFrame(fd, reply, limits))
                throw EWireError("The application server closed the connection");
        } catch (const EWireTimeout&) {
            // A late reply left on the socket would be read as the answer to the next request, so
            // the channel is shut for good.
            Shut();
            closedBy = NoAnswer();
            throw EOleError(closedBy);
        } catch (const EWireError&) {
            // A lost connection shuts the socket and the error goes on unchanged.
            Shut();
            throw;
        }
        if (reply.empty()) throw EWireError("Empty reply from the application server");
        // The first byte is the status; after a failure the rest is the server's message as a
        // length-prefixed string.
        if (static_cast<std::uint8_t>(reply[0]) != wire::Ok) {
            WireReader r(reply);
            r.U8();
            throw EOleError(r.Bytes());
        }
        // The reply comes back whole, status byte included, so callers skip it with U8 before
        // reading.
        return reply;
    }

    // Sends without waiting for a reply. A closed channel drops the message, and a lost connection
    // shuts the socket without raising.
    void Post(const std::string& payload) {
        std::lock_guard<std::mutex> lock(mutex);
        if (fd < 0) return;
        try {
            wire::WriteFrame(fd, payload);
        } catch (const EWireError&) {
            Shut();
        }
    }
};

namespace {

class RemoteObject : public IDispatchObject {
public:
    RemoteObject(std::shared_ptr<AppServerChannel> channel, std::uint32_t handle)
        : channel_(std::move(channel)), handle_(handle) {}

    // Tells the server to free its object; Post drops this quietly when the channel is closed or
    // lost.
    ~RemoteObject() override {
        WireWriter w;
        w.U8(wire::Release);
        w.U32(handle_);
        channel_->Post(w.Data());
    }

    Variant Invoke(const AnsiString& name, DispatchKind kind, DispArgs& args) override {
        WireWriter w;
        w.U8(wire::Invoke);
        w.U32(handle_);
        w.Bytes(name);
        w.U8(static_cast<std::uint8_t>(kind));
        // Each argument goes out with a by-reference flag and its value. The reply carries the
        // result, then a count of index and value pairs.
        w.U32(static_cast<std::uint32_t>(args.Count()));
        for (int i = 0; i < args.Count(); ++i) {
            w.U8(args.IsByRef(i) ? 1 : 0);
            w.Var(args[i]);
        }
        std::string reply = channel_->Request(w.Data());
        WireReader r(reply);
        r.U8();
        Variant result = r.Var();
        for (std::uint32_t n = r.U32(); n > 0; --n) {
            std::uint32_t index = r.U32();
            Variant value = r.Var();
            // A pair naming an index out of range or a by-value argument is still read, keeping
            // the reader aligned, but discarded.
            if (index < static_cast<std::uint32_t>(args.Count()) && args.IsByRef(static_cast<int>(index)))
                args[static_cast<int>(index)] = std::move(value);
        }
        return result;
    }

private:
    std::shared_ptr<AppServerChannel> channel_;
    std::uint32_t handle_;
};

} // namespace

TSocketConnection::TSocketConnection(TComponent* owner) : TComponent(owner) {}

TSocketConnection::~TSocketConnection() {
    Close();
}

bool TSocketConnection::Connected() const {
    // After a timeout the channel stays set with fd -1, so Connected turns false.
    return channel_ && channel_->fd >= 0;
}

void TSocketConnection::Open() {
    if (Connected()) return;
    auto channel = std::make_shared<AppServerChannel>();
    // A timeout of zero or less becomes -1, no limit, for both connecting and later calls.
    channel->fd = wire::ConnectTo(Address, Port, ConnectTimeout > 0 ? ConnectTimeout : -1);
    channel->callTimeoutMs = CallTimeout > 0 ? CallTimeout : -1;
    wire::SetSendTimeout(channel->fd, channel->callTimeoutMs);
    WireWriter hello;
    hello.U8(wire::Hello);
    hello.Bytes(wire::kMagic);
    hello.U16(wire::kVersion);
    hello.Bytes(UserName);
    hello.Bytes(Password);
    // A refused sign-in raises EOleError here; the still-local channel then closes its socket as
    // it goes out of scope.
    channel->Request(hello.Data());
    WireWriter create;
    create.U8(wire::Create);
    create.Bytes(ServerName);
    std::string reply = channel->Request(create.Data());
    WireReader r(reply);
    r.U8();
    // After the status byte, the create reply carries the server's handle for the new object.
    std::uint32_t handle = r.U32();
    // Assigned only after both requests succeed, so a failed Open leaves channel_ as it was.
    channel_ = channel;
    appServer_ = Variant(new RemoteObject(channel, handle));
}

void TSocketConnection::Close() {
    // Clearing the server object first lets its Release, if it is destroyed here, be posted while
    // the socket is still open.
    appServer_.Clear();
    if (channel_) {
        // Waits out any request in progress before the socket closes under it.
        std::lock_guard<std::mutex> lock(channel_->mutex);
        channel_->Shut();
    }
    // Remote objects still held elsewhere keep the shut channel, and their calls fail with the
    // closed-connection error.
    channel_.reset();
}

QZ_CLASS_INFO(TSocketConnection, TComponent) {
    b.Property("Address", &TSocketConnection::Address);
    b.Property("Port", &TSocketConnection::Port).Default(211);
    b.Property("ServerName", &TSocketConnection::ServerName);
    b.Property("UserName", &TSocketConnection::UserName);
    b.Property("SupportCallbacks", &TSocketConnection::SupportCallbacks).Default(true);
    b.Property("ConnectTimeout", &TSocketConnection::ConnectTimeout).Default(10000);
    b.Property("CallTimeout", &TSocketConnection::CallTimeout).Default(60000);
    b.Property("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected).Default(false);
}

QZ_CLASS_INFO(TSimpleObjectBroker, TComponent) {}

} // namespace qz
