/*
 * Serves the application-server protocol over TCP. An accept thread admits clients up to
 * maxConnections and runs each on a detached thread. That thread's Serve loop reads a frame,
 * passes it to a TAppServerSession and writes back any reply. The session requires a greeting
 * first (magic, protocol version, credentials); after that it creates server objects under
 * handles, invokes their members by name and releases them, and it drops whatever is left when it
 * ends. The listener's sessions_ list, stopping_ flag and changed_ condition are guarded by
 * mutex_, and Stop shuts every socket and waits until each Serve has removed its own entry.
 */
#include "platform/data/AppServer.h"

#include "platform/data/Protocol.h"
#include "platform/data/Wire.h"
#include "platform/variant/ComObj.h"
#include "platform/variant/Dispatch.h"

#include "platform/core/Strings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <system_error>
#include <sys/socket.h>
#include <unistd.h>

namespace qz {

// Kept in the listener's list through a unique_ptr, so the Session& a Serve thread holds stays
// valid until Serve itself removes the entry.
struct TAppServerListener::Session {
    int fd = -1;
};

namespace {

// A failure reply is the Failed code followed by the message as a byte string.
std::string Failure(const AnsiString& message) {
    WireWriter w;
    w.U8(wire::Failed);
    w.Bytes(message);
    return w.Data();
}

} // namespace

// The objects of one client, by handle; released when the client goes.
class TAppServerSession::Objects {
public:
    Objects(const TServerObjectFactory& factory, int maxObjects, const TAuthenticator& authenticator)
        : factory_(factory), authenticator_(authenticator), maxObjects_(maxObjects) {}

    const AnsiString& User() const { return user_; }

    // Answers one request; an empty answer means none is due (a release). A request that is not
    // understood ends the session; one whose contents are malformed is answered with the failure.
    std::string Handle(const std::string& request) {
        WireReader r(request);
        std::uint8_t op = r.U8();
        // Until a greeting succeeds, every request is taken as the greeting. A wrong opcode or
        // magic, another protocol version or a refusal raises, and Serve then sends the message
        // and drops the client.
        if (!greeted_) {
            if (op != wire::Hello || r.Bytes() != wire::kMagic) throw EWireError("Not an application server client");
            std::uint16_t version = r.U16();
            if (version != wire::kVersion)
                throw EWireError("The application server speaks protocol version " + IntToStr(wire::kVersion) +
                                 ", the client version " + IntToStr(version) + ": update the client");
            AnsiString user = r.Bytes(), password = r.Bytes();
            if (authenticator_) {
                AnsiString refusal = authenticator_(user, password);
                if (!refusal.empty()) throw EWireError(refusal);
            }
            // greeted_ and user_ are set only after the authenticator accepts, so User() stays
            // empty for a refused client.
            user_ = user;
            greeted_ = true;
            return std::string(1, static_cast<char>(wire::Ok));
        }
        switch (op) {
        case wire::Create:
        case wire::Invoke:
            // Errors inside Create and Invoke, including a malformed body, are answered with a
            // Failure and keep the session open.
            try {
                return op == wire::Create ? Create(r.Bytes()) : Invoke(r);
            } catch (const std::exception& e) {
                return Failure(e.what());
            }
        case wire::Release:
            try {
                // Erasing an unknown handle does nothing, and a release too short to hold a handle
                // is ignored; neither case gets a reply.
                objects_.erase(r.U32());
            } catch (const EWireError&) {}
            return "";
        default: throw EWireError("Unknown request on the application server connection");
        }
    }

private:
    std::string Create(const AnsiString& progId) {
        // The limit counts live objects, so releasing one makes room again.
        if (static_cast<int>(objects_.size()) >= maxObjects_)
            return Failure("A connection may hold " + IntToStr(maxObjects_) +
                           " server objects at most; release one first");
        try {
            Variant object = factory_ ? factory_(progId) : CreateOleObject(progId);
            if (!VarIsObject(object)) return Failure("Invalid class string");
            // Binding happens before the object is stored or numbered. If it fails, the Variant is
            // dropped here and no handle is spent.
            Bind(object);
            // Handles count up from 1 within the session and travel back in the Ok reply.
            std::uint32_t handle = ++next_;
            objects_[handle] = object;
            WireWriter w;
            w.U8(wire::Ok);
            w.U32(handle);
            return w.Data();
        } catch (const std::exception& e) {
            return Failure(e.what());
        }
    }

    // Tells a new object the session's user; an object without the member keeps no users' data.
    void Bind(Variant& object) {
        // With an empty user name no bind call is made.
        if (user_.empty()) return;
        Variant user(user_);
        DispArgs args;
        args.Add(user, false);
        try {
            object.Object()->Invoke(wire::kBindUser, DispatchKind::Method, args);
        } catch (const EOleError& e) {
            // Only the error for an object lacking the member is swallowed. Any other failure
            // reaches Create, which discards the object and answers with that error.
            if (AnsiString(e.what()) != AnsiString("Unknown name: ") + wire::kBindUser) throw;
        }
    }

    std::string Invoke(WireReader& r) {
        std::uint32_t handle = r.U32();
        AnsiString name = r.Bytes();
        // The kind byte is cast first and then checked; any other value raises, and Handle answers
        // it with a failure.
        auto kind = static_cast<DispatchKind>(r.U8());
        if (kind != DispatchKind::Method && kind != DispatchKind::PropertyGet &&
            kind != DispatchKind::PropertyPut)
            throw EWireError("Invalid call kind on the application server connection");
        std::uint32_t count = r.U32();
        std::vector<Variant> values;
        std::vector<bool> byRef;
        // All arguments are read before any check, so the request is fully parsed whatever the
        // outcome.
        for (std::uint32_t i = 0; i < count; ++i) {
            byRef.push_back(r.U8() != 0);
            values.push_back(r.Var());
        }
        // sizeof - 1 is the prefix's length without its terminating zero, so any name that starts
        // with the reserved prefix is refused to clients.
        if (name.compare(0, sizeof wire::kReservedPrefix - 1, wire::kReservedPrefix) == 0)
            return Failure("The member " + name + " is the application server's own; clients cannot call it");
        auto it = objects_.find(handle);
        // A handle never created, or already released, gets a failure rather than ending the
        // session.
        if (it == objects_.end()) return Failure("The server object no longer exists");
        try {
            DispArgs args;
            for (size_t i = 0; i < values.size(); ++i) args.Add(values[i], byRef[i]);
            Variant result = it->second.Object()->Invoke(name, kind, args);
            WireWriter w;
            w.U8(wire::Ok);
            w.Var(result);
            // The reply is Ok, the result, the number of by-reference arguments, and then each
            // such argument's index and its value as held after the call.
            std::uint32_t refs = 0;
            for (bool b : byRef) refs += b ? 1 : 0;
            w.U32(refs);
            for (size_t i = 0; i < values.size(); ++i) {
                if (!byRef[i]) continue;
                w.U32(static_cast<std::uint32_t>(i));
                w.Var(values[i]);
            }
            return w.Data();
        } catch (const std::exception& e) {
            return Failure(e.what());
        } catch (...) {
            // A server object that throws something other than a std::exception is answered like
            // any other failure.
            return Failure("Unknown error in the server object");
        }
    }

    // Copies: a session may outlive the arguments it was made with (a default argument is a temporary).
    const TServerObjectFactory factory_;
    const TAuthenticator authenticator_;
    const int maxObjects_;
    AnsiString user_;
    // Each stored Variant keeps its object alive; erasing it or destroying the session releases
    // the object.
    std::map<std::uint32_t, Variant> objects_;
    std::uint32_t next_ = 0;
    bool greeted_ = false;
};

TAppServerSession::TAppServerSession(const TServerObjectFactory& factory, int maxObjects,
                                     const TAuthenticator& authenticator)
    : objects_(std::make_unique<Objects>(factory, maxObjects, authenticator)) {}

AnsiString TAppServerSession::User() const {
    return objects_->User();
}

TAppServerSession::~TAppServerSession() = default;

std::string TAppServerSession::Handle(const std::string& request) {
    return objects_->Handle(request);
}

namespace {

// Sends a client the reason it is not served and closes its socket, without waiting on it: what it sent
// is read first, so that closing sends an orderly end after the message rather than a reset.
void Refuse(int fd, const AnsiString& message) {
    auto drain = [fd] {
        char buf[4096];
        while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {}
    };
    drain();
    // The short send timeout keeps a client that does not read from holding up the accept thread,
    // which is the thread that calls Refuse.
    wire::SetSendTimeout(fd, 100);
    try {
        wire::WriteFrame(fd, Failure(message));
    } catch (const EWireError&) {}
    shutdown(fd, SHUT_WR);
    drain();
    close(fd);
}

} // namespace

TAppServerListener::TAppServerListener(Factory factory, TAppServerLimits limits, TAuthenticator authenticator)
    : factory_(std::move(factory)), limits_(limits), authenticator_(std::move(authenticator)) {}

TAppServerListener::~TAppServerListener() {
    Stop();
}

AnsiString TAppServerListener::BusyMessage(int maxConnections) {
    return "The application server is serving its limit of " + IntToStr(maxConnections) +
           " connections; try again later";
}

void TAppServerListener::Start(const AnsiString& address, int port) {
    // ListenOn writes the bound port back, so port 0 leaves the chosen port in port_.
    port_ = port;
    listenFd_ = wire::ListenOn(address, port_);
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// Waits ms unless the listener stops first; false when it stops.
bool TAppServerListener::WaitUnlessStopping(int ms) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns the predicate's value, which is true when stopping, hence
    // the negation.
    return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void TAppServerListener::AcceptLoop() {
    int backoffMs = 0;
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            backoffMs = 0;
            Admit(fd);
            continue;
        }
        // Interrupted calls and clients that gave up before being accepted are retried at once.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return; // the listening socket was shut down
        }
        // Out of descriptors or memory: the waiting clients stay queued until sessions end.
        backoffMs = std::min(backoffMs ? backoffMs * 2 : 10, 1000);
        if (!WaitUnlessStopping(backoffMs)) return;
    }
}

void TAppServerListener::Admit(int fd) {
    // The stopping_ check and the push into sessions_ happen under one lock. Either Stop sees the
    // new session and shuts its socket, or this client is closed here.
    std::unique_lock lock(mutex_);
    if (stopping_) {
        close(fd);
        return;
    }
    if (static_cast<int>(sessions_.size()) >= limits_.maxConnections) {
        // The lock is released before Refuse, which may wait on the socket, so ending sessions are
        // not held up.
        lock.unlock();
        Refuse(fd, BusyMessage(limits_.maxConnections));
        return;
    }
    // This timeout bounds each reply's write; Serve gives reads their own deadlines.
    wire::SetSendTimeout(fd, limits_.frameTimeoutMs);
    auto session = std::make_unique<Session>();
    session->fd = fd;
    Session& s = *session;
    // The session is listed before its thread starts, so the reference s stays valid and Stop
    // waits for it even if the thread has not run yet.
    sessions_.push_back(std::move(session));
    try {
        std::thread([this, &s] { Serve(s); }).detach();
    } catch (const std::system_error&) {
        // The lock is still held and this entry is last, so pop_back removes exactly this session.
        sessions_.pop_back();
        lock.unlock();
        Refuse(fd, "The application server cannot start another session now; try again later");
    }
}

void TAppServerListener::Serve(Session& session) {
    {
        // The inner scope destroys the session, releasing its objects, before the socket is closed
        // and the entry removed.
        TAppServerSession objects(factory_, limits_.maxObjects, authenticator_);
        bool greeted = false;
        wire::FrameLimits frames{limits_.maxRequest, limits_.frameTimeoutMs, limits_.frameTimeoutMs};
        try {
            std::string request;
            for (;;) {
                // Until the first request has been answered, the client has frameTimeoutMs to
                // begin one; after that it has idleTimeoutMs. A failed greeting raises inside
                // Handle, so greeted is never set for it.
                frames.firstByteMs = greeted ? limits_.idleTimeoutMs : limits_.frameTimeoutMs;
                // false means the client closed between frames, which is an ordinary end.
                if (!wire::ReadFrame(session.fd, request, frames)) break;
                std::string reply = objects.Handle(request);
                greeted = true;
                if (!reply.empty()) wire::WriteFrame(session.fd, reply);
            }
        } catch (const EWireTimeout&) {
            // A silent or stalled client is dropped.
        } catch (const std::exception& e) {
            // A broken or foreign client: tell it why where possible, then drop it.
            try {
                wire::WriteFrame(session.fd, Failure(e.what()));
            } catch (const std::exception&) {}
        }
    } // the client's objects go before the socket is closed
    // Removing the entry and notifying under the lock ensures that Stop sees the list empty only
    // once this thread has closed its socket.
    std::lock_guard lock(mutex_);
    close(session.fd);
    sessions_.remove_if([&](const std::unique_ptr<Session>& s) { return s.get() == &session; });
    changed_.notify_all();
}

int TAppServerListener::SessionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sessions_.size());
}

void TAppServerListener::Stop() {
    // A listener that was never started or is already stopped returns here, which also makes the
    // destructor's call harmless.
    if (listenFd_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting the listening socket makes the blocked accept fail, and shutting each client
        // socket ends its pending read, so every thread notices that the listener is stopping.
        shutdown(listenFd_, SHUT_RDWR);
        for (auto& s : sessions_) shutdown(s->fd, SHUT_RDWR);
        changed_.notify_all();
    }
    // The accept thread is joined before the descriptor is closed, so accept never runs on a
    // closed or reused descriptor number.
    if (acceptThread_.joinable()) acceptThread_.join();
    close(listenFd_);
    listenFd_ = -1;
    std::unique_lock lock(mutex_);
    // The detached Serve threads are awaited through the list, since each one removes itself and
    // notifies changed_.
    changed_.wait(lock, [this] { return sessions_.empty(); });
}

} // namespace qz
