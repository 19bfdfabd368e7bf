// qzappserver: serves application-server objects to clients over TCP, on the loopback address unless
// told otherwise. Each client gets its own server objects, created by ProgID from the class registry.
// Clients sign in with a user and password that the resident server object checks against its store;
// without that object no one is let in. Stops cleanly on SIGTERM or SIGINT.
#include "platform/core/Strings.h"
#include "platform/data/AppServer.h"
#include "platform/variant/ComObj.h"
#include "platform/variant/Dispatch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>

using namespace qz;

namespace {

void Usage(FILE* out) {
    std::fprintf(out, "usage: qzappserver [--port N] [--bind ADDRESS] [--max-connections N]\n"
                      "                   [--idle-timeout SECONDS] [--frame-timeout SECONDS]\n"
                      "  --port N                 port to listen on (default 211; 0 picks a free port)\n"
                      "  --bind ADDRESS           IPv4 address to listen on (default 127.0.0.1; 0.0.0.0\n"
                      "                           for every interface)\n"
                      "  --max-connections N      clients served at once; more are refused (default 256)\n"
                      "  --idle-timeout SECONDS   a client silent this long between requests is dropped\n"
                      "                           (default 1800)\n"
                      "  --frame-timeout SECONDS  time for the greeting and for each request once begun\n"
                      "                           (default 30)\n"
                      "Server objects come from the class registry of QZ_REGISTRY. Clients sign in with\n"
                      "a user and password of the store of TinsleyS.dmTinsley (qzjobs passwd USER).\n");
}

} // namespace

int main(int argc, char** argv) {
    int port = 211;
    AnsiString bind = "127.0.0.1";
    TAppServerLimits limits;
    for (int i = 1; i < argc; ++i) {
        AnsiString arg = argv[i];
        auto number = [&](int low, int high, int& value) {
            AnsiString text = i + 1 < argc ? argv[++i] : "";
            if (!TryStrToInt(text, value) || value < low || value > high) {
                std::fprintf(stderr, "qzappserver: invalid value '%s' for %s\n", text.c_str(), arg.c_str());
                std::exit(2);
            }
        };
        int seconds = 0;
        if (arg == "--bind" && i + 1 < argc) {
            bind = argv[++i];
        } else if (arg == "--port") {
            number(0, 65535, port);
        } else if (arg == "--max-connections") {
            number(1, 100000, limits.maxConnections);
        } else if (arg == "--idle-timeout") {
            number(1, 7 * 24 * 3600, seconds);
            limits.idleTimeoutMs = seconds * 1000;
        } else if (arg == "--frame-timeout") {
            number(1, 3600, seconds);
            limits.frameTimeoutMs = seconds * 1000;
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "qzappserver: unknown argument '%s'\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // A descriptor for every client served, and a few for the stores and libraries.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        const rlim_t wanted = static_cast<rlim_t>(limits.maxConnections) * 2 + 256;
        files.rlim_cur = std::max(files.rlim_cur, std::min(files.rlim_max, wanted));
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals are taken by this thread only, with sigwait, once the server runs.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The module's server object of the daemon's own: its store, and the job runner with it, stay open
    // while the daemon runs, whether clients come or not; it checks the clients' passwords.
    Variant resident;
    try {
        resident = CreateOleObject("TinsleyS.dmTinsley");
        AnsiString error = VarToStr(resident.Call("OpenStore", {}));
        if (!error.empty()) std::fprintf(stderr, "qzappserver: the job store: %s\n", error.c_str());
    } catch (const std::exception&) {
        std::fprintf(stderr, "qzappserver: no TinsleyS.dmTinsley in the class registry: no one can sign in\n");
    }
    IDispatchObject* users = VarIsObject(resident) ? resident.Object() : nullptr;
    auto signIn = [users](const AnsiString& user, const AnsiString& password) -> AnsiString {
        if (!users) return "The application server has no users";
        try {
            Variant u(user), p(password);
            DispArgs args;
            args.Add(u, false);
            args.Add(p, false);
            return VarToStr(users->Invoke("__CheckPassword", DispatchKind::Method, args));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qzappserver: checking the password of %s: %s\n", user.c_str(), e.what());
            return "The application server cannot check passwords now";
        }
    };

    TAppServerListener listener(nullptr, limits, signIn);
    try {
        listener.Start(bind, port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qzappserver: %s\n", e.what());
        return 1;
    }
    std::printf("qzappserver listening on port %d\n", listener.Port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    listener.Stop();
    resident = Variant();
    std::printf("qzappserver stopped (%s)\n", strsignal(signal));
    return 0;
}
