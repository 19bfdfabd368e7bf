#pragma once
// The server side of the application-server protocol: a listener that serves every client on its own
// thread, creating each client's server objects by ProgID and invoking their members by name.
#include "platform/variant/Variant.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qz {

// What one server lets its clients take.
struct TAppServerLimits {
    int maxConnections = 256;            // more are refused with a message
    int maxObjects = 64;                 // server objects of one connection
    std::uint32_t maxRequest = 4u << 20; // bytes of one request
    int idleTimeoutMs = 30 * 60 * 1000;  // a greeted client's silence between requests
    int frameTimeoutMs = 30 * 1000;      // the greeting after connecting, a request once begun, a reply
};

using TServerObjectFactory = std::function<Variant(const AnsiString& progId)>;
// Checks the user and password of a client's greeting: "" accepts them, anything else is the reason the
// client is told. May be called from several sessions' threads at once.
using TAuthenticator = std::function<AnsiString(const AnsiString& user, const AnsiString& password)>;

// The requests of one client: its greeting, then the creation of its server objects, calls on them and
// their release. Handle answers a request ("" when no answer is due) and raises for a request that
// ends the session (no greeting or a refused one, an unknown request). The session belongs to the user
// of its greeting, whom it tells every object it creates (wire::kBindUser).
class TAppServerSession {
public:
    // Objects are made by factory (CreateOleObject when none is given). Without an authenticator the
    // user a greeting names is taken as it stands.
    TAppServerSession(const TServerObjectFactory& factory, int maxObjects,
                      const TAuthenticator& authenticator = nullptr);
    ~TAppServerSession();
    TAppServerSession(const TAppServerSession&) = delete;
    TAppServerSession& operator=(const TAppServerSession&) = delete;
    std::string Handle(const std::string& request);
    // The signed-in user; "" before the greeting.
    AnsiString User() const;

private:
    class Objects;
    std::unique_ptr<Objects> objects_;
};

class TAppServerListener {
public:
    using Factory = TServerObjectFactory;

    // Objects are made by factory (CreateOleObject when none is given); clients sign in with
    // authenticator (see TAppServerSession).
    explicit TAppServerListener(Factory factory = nullptr, TAppServerLimits limits = {},
                                TAuthenticator authenticator = nullptr);
    ~TAppServerListener();
    TAppServerListener(const TAppServerListener&) = delete;
    TAppServerListener& operator=(const TAppServerListener&) = delete;

    // Listens on address:port (empty address: every interface; port 0: any free port) and starts
    // accepting. Raises EOSError when it cannot listen.
    void Start(const AnsiString& address, int port);
    int Port() const { return port_; }
    // Stops accepting, ends every client's session and waits for their threads.
    void Stop();
    // Clients being served now.
    int SessionCount() const;

    // The text a client over the connection limit is sent before it is closed.
    static AnsiString BusyMessage(int maxConnections);

private:
    struct Session;
    void AcceptLoop();
    void Admit(int fd);
    void Serve(Session& session);
    bool WaitUnlessStopping(int ms);

    Factory factory_;
    TAppServerLimits limits_;
    TAuthenticator authenticator_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_; // a session ended, or the listener is stopping
    std::list<std::unique_ptr<Session>> sessions_;
    bool stopping_ = false;
};

} // namespace qz
