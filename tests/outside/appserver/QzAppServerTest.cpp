// The daemon as a user runs it: started with a port, serving objects from the class registry to
// clients over loopback, stopped with SIGTERM.
#include "doubles/AppServerDaemon.h"
#include "platform/core/Exceptions.h"
#include "platform/data/SocketConnection.h"
#include "platform/os/System.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qz;

namespace {

TEST(QzAppServer, ServesRegistryObjectsOverLoopbackAndStopsOnSigterm) {
    std::string registry = CreateTempFile("qzreg"), db = CreateTempFile("qzdb");
    std::ofstream(registry) << "[HKEY_CLASSES_ROOT\\Test.Echo]\nLibrary=" QZ_BIN_DIR "/QzEchoServer.so\n"
                            << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=" QZ_LIB_DIR "/TinsleyS.so\n";
    // The daemon is started on the temporary registry and database; a port above zero is required
    // before any client connects.
    test::AppServerDaemon daemon(QZ_BIN_DIR "/qzappserver", registry, db);
    ASSERT_GT(daemon.Port(), 0);

    TSocketConnection a, b;
    // Two connections to the same daemon each open their own Test.Echo object, so the calls below
    // run in separate sessions.
    for (TSocketConnection* c : {&a, &b}) {
        c->Address = "localhost";
        c->Port = daemon.Port();
        c->ServerName = "Test.Echo";
        c->UserName = test::kDaemonUser;
        c->Password = test::kDaemonPassword;
        c->Open();
    }
    // The first element of the echoed array must come back typed as a date, so the type survives
    // the round trip and not only the value.
    Variant rows = a.AppServer().Call("Echo", {VarArrayOf({Variant::FromDate(45292), AnsiString("x")})});
    EXPECT_EQ(rows[0].Type(), varDate);
    Variant filled;
    // Fill writes through its by-reference argument, so filled holds the server's value once the
    // call returns.
    EXPECT_TRUE(b.AppServer().Call("Fill", {VarRef(filled)}).AsBoolean());
    EXPECT_EQ(filled[0].AsString(), "filled");
    // The server's exception text must reach the client unchanged, raised as EOleError.
    try {
        a.AppServer().Call("Fail");
        ADD_FAILURE() << "no exception";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "no such plan");
    }

    TSocketConnection unknown;
    unknown.Address = "localhost";
    unknown.Port = daemon.Port();
    unknown.ServerName = "No.Such.Class";
    unknown.UserName = test::kDaemonUser;
    unknown.Password = test::kDaemonPassword;
    // A class absent from the registry makes Open throw.
    EXPECT_THROW(unknown.Open(), EOleError);

    std::string last;
    EXPECT_EQ(daemon.Stop(&last), 0);
    EXPECT_EQ(last.rfind("qzappserver stopped", 0), 0u) << last;
    // Connection a is still open on the client side, but after the daemon stops any call on it
    // must throw.
    EXPECT_THROW(a.AppServer().Call("Echo", {1}), Exception);
    std::remove(registry.c_str());
    std::remove(db.c_str());
}

} // namespace
