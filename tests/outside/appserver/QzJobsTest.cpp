// qzjobs reads back what the server object stored: jobs as lines and requests in the fixed JSON form,
// plans, and clear errors without creating a store; passwd sets the password hash of a daemon's user.
#include "outside/appserver/TinsleyServer.h"
#include "outside/appserver/TinsleyStore.h"
#include "outside/appserver/TinsleyUsers.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/data/Wire.h"
#include "platform/os/System.h"
#include "platform/variant/Dispatch.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

using namespace qz;

namespace {

// status stays -1 when popen fails or the child does not exit normally.
struct JobsRun {
    std::string out;
    int status = -1;
};

// qzjobs runs through the shell with standard error merged into standard output, so error messages
// land in out. args go into the command line unquoted, so the shell splits them at spaces.
JobsRun Jobs(const std::string& args) {
    JobsRun run;
    FILE* pipe = popen((QZ_BIN_DIR "/qzjobs " + args + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    // fgets reads at most 511 characters per pass; a longer line arrives in pieces that
    // concatenate back to the same text.
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) run.out += buf.data();
    // pclose waits for the child and returns a wait status, which the WIF macros decode.
    int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

class QzJobs : public ::testing::Test {
protected:
    // CreateTempFile yields a unique file name; the file is replaced by a directory of that name,
    // which then holds the store.
    QzJobs() : dir_(CreateTempFile("qzjobs")) {
        std::filesystem::remove(dir_);
        std::filesystem::create_directories(dir_);
        db_ = dir_ + "/tinsley.db";
        // The server object works on db_ in that directory, the same store qzjobs is pointed at.
        server_ = CreateTinsleyServer(db_);
    }
    ~QzJobs() override {
        // The server is released before the directory holding its store is deleted.
        server_.Clear();
        std::filesystem::remove_all(dir_);
    }
    // Prepends --db for the fixture's store; tests that need another store, or none, call the free
    // ::Jobs.
    JobsRun Jobs(const std::string& args) { return ::Jobs("--db " + db_ + " " + args); }

    std::string dir_, db_;
    Variant server_;
};

TEST_F(QzJobs, ShowsAStoredRequestInTheFixedForm) {
    // A fixed clock makes the job number and times predictable; it is reset right after Request so
    // later code sees the real clock.
    SetClock([] { return 46367.25; }); // submitted 2026-12-11
    // env is 1-based with twelve slots: slots 4 and 8 are never set and print as {"empty":true},
    // while slot 6 holds Null and prints as null.
    Variant env = VarArrayCreate({1, 12}, varVariant);
    env[1] = "ROVANC";
    env[2] = 12;
    env[3] = 3;
    env[5] = "U1";
    env[6] = Null();
    env[7] = 0.25;
    env[9] = "f";
    env[10] = 2;
    env[11] = Variant::FromDate(46367.5); // 2026-12-11 12:00
    env[12] = "";
    Variant texts = VarArrayCreate({1, 3}, varVariant);
    texts[1] = VarArrayOf({GB("单据日期"), "sp02\t\"q\"\\"});
    texts[2] = VarArrayOf({"flag", "chk01"});
    texts[3] = VarArrayOf({"grid", "sg01"});
    // Bounds 0..1 and 1..2 make a two-dimensional array; show prints it with "lo":[0,1] and one
    // nested list per row.
    Variant grid = VarArrayCreate({0, 1, 1, 2}, varVariant);
    grid.PutElement({0, 1}, 1);
    grid.PutElement({0, 2}, "a");
    grid.PutElement({1, 1}, 2);
    grid.PutElement({1, 2}, "b");
    Variant values = VarArrayCreate({1, 3}, varVariant);
    values[1] = VarArrayOf({AnsiString(1, '\x04'), "20261201", ""});
    values[2] = true;
    values[3] = grid;
    AnsiString no = server_.Call("Request", {VarArrayOf({env, texts, values})}).AsString();
    SetClock(nullptr);
    // On a mismatch the server's ErrorDescript is printed to explain it.
    ASSERT_EQ(no, "202612110001") << server_.Call("ErrorDescript").AsString();

    JobsRun list = Jobs("list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "202612110001\tROVANC\tf\t2\t2026-12-11 12:00:00\tScheduled\n");

    JobsRun show = Jobs("show 202612110001");
    EXPECT_EQ(show.status, 0);
    // Every array prints as an object holding its lower bound "lo" and its "items", nested as
    // stored.
    EXPECT_EQ(
        show.out,
        "{\"lo\":0,\"items\":["
        "{\"lo\":1,\"items\":[\"ROVANC\",12,3,{\"empty\":true},\"U1\",null,0.25,{\"empty\":true},\"f\",2,"
        "{\"date\":\"2026-12-11T12:00:00.000\"},\"\"]},"
        "{\"lo\":1,\"items\":[{\"lo\":0,\"items\":[\"单据日期\",\"sp02\\u0009\\\"q\\\"\\\\\"]},"
        "{\"lo\":0,\"items\":[\"flag\",\"chk01\"]},{\"lo\":0,\"items\":[\"grid\",\"sg01\"]}]},"
        "{\"lo\":1,\"items\":[{\"lo\":0,\"items\":[\"\\u0004\",\"20261201\",\"\"]},true,"
        "{\"lo\":[0,1],\"items\":[[1,\"a\"],[2,\"b\"]]}]}]}\n");
}

TEST_F(QzJobs, ReadsAStoreOfTheOldNumberingAsItIs) {
    // The server is released before the test writes its own tables at the same path.
    server_.Clear();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    // The request blob is a wire-encoded one-element array; show decodes it to JSON with lower
    // bound 0.
    WireWriter w;
    w.Var(VarArrayOf({1}));
    std::string request = w.Data();
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE PLANS (NCONDITION BLOB, CREATOR BLOB, PROGRAMME BLOB, CREATE_DATE BLOB, "
                     "SCONDITION BLOB, VCONDITION BLOB);"
                     "CREATE TABLE JOBS (JOBNO INTEGER PRIMARY KEY AUTOINCREMENT, PROGRAMME BLOB, CREATOR "
                     "BLOB, JOBKIND BLOB, RUNMODE INTEGER, REQUEST BLOB, COMPUTER BLOB, STATE BLOB, "
                     "SUBMITTED REAL, START_TIME REAL, UPDATED REAL, MESSAGE BLOB);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // JOBNO is a plain 7 rather than the longer numbering; list and show must take it as it is.
    sqlite3_prepare_v2(
        db, "INSERT INTO JOBS VALUES (7, 'ROVANC', 'U1', 'R', 0, ?, '', 'Queued', 0, 46367.5, 0, '')", -1,
        &insert, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
    sqlite3_bind_blob(insert, 1, request.data(), static_cast<int>(request.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);

    // The columns are JOBNO, PROGRAMME, JOBKIND, RUNMODE, START_TIME and STATE; CREATOR is left
    // out, and the time comes from START_TIME because SUBMITTED is 0.
    EXPECT_EQ(Jobs("list").out, "7\tROVANC\tR\t0\t2026-12-11 12:00:00\tQueued\n");
    EXPECT_EQ(Jobs("show 7").out, "{\"lo\":0,\"items\":[1]}\n");
}

TEST_F(QzJobs, ListsPlansAndShowsOne) {
    // InsertConTable answers an empty string when the plan is stored.
    ASSERT_EQ(server_
                  .Call("InsertConTable", {VarArrayOf({GB("月报"), "U1", "20261211", "ROVANC", "sp02.range;",
                                                       AnsiString("a\x04z\r\n"), false})})
                  .AsString(),
              "");
    JobsRun plans = Jobs("plans");
    EXPECT_EQ(plans.status, 0);
    // plans prints the input's second, fourth, first and third fields in that order.
    EXPECT_EQ(plans.out, "U1\tROVANC\t月报\t20261211\n");
    JobsRun plan = Jobs("plan U1 ROVANC 月报");
    EXPECT_EQ(plan.status, 0);
    EXPECT_EQ(plan.out, "{\"lo\":0,\"items\":[\"月报\",\"U1\",\"ROVANC\",\"20261211\",\"sp02.range;\","
                        "\"a\\u0004z\\u000d\\u000a\"]}\n");
}

TEST_F(QzJobs, BadRequestsGiveOneLineAndStatus1) {
    // A stored plan makes the 'nothing' case a miss on the plan name, not on an empty store.
    ASSERT_EQ(server_.Call("InsertConTable", {VarArrayOf({"p", "U1", "20261211", "ROVANC", "", "", false})})
                  .AsString(),
              "");
    struct Case {
        std::string args;
        std::string out;
    } cases[] = {
        {"show 202612110001", "qzjobs: there is no job 202612110001\n"},
        {"show x", "qzjobs: 'x' is no job number\n"},
        {"plan U1 ROVANC nothing", "qzjobs: there is no plan 'nothing' of U1 for ROVANC\n"},
        {"frobnicate", "qzjobs: unknown command frobnicate\n"},
    };
    for (const Case& c : cases) {
        JobsRun run = Jobs(c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        // Only the first line of output is compared, up to and including its newline.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.out) << c.args;
    }
}

TEST_F(QzJobs, AStoreThatDoesNotExistIsNeverCreated) {
    std::string missing = dir_ + "/none.db";
    // The free ::Jobs is needed here because the fixture's wrapper would pass the existing store.
    JobsRun run = ::Jobs("--db " + missing + " list");
    EXPECT_EQ(run.status, 1);
    // The tail is SQLite's own message; the check below proves the failed open left no file
    // behind.
    EXPECT_EQ(run.out,
              "qzjobs: Cannot open the plan and job store " + missing + ": unable to open database file\n");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Without --db the store path comes from QZ_TINSLEY_DB, unset right after so later tests do
    // not inherit it.
    setenv("QZ_TINSLEY_DB", missing.c_str(), 1);
    JobsRun fromEnvironment = ::Jobs("show 202612110001");
    unsetenv("QZ_TINSLEY_DB");
    EXPECT_EQ(fromEnvironment.status, 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(QzJobs, PasswdKeepsASaltedHashThatSignsTheUserIn) {
    const std::string store = dir_ + "/users.db"; // made by passwd
    // Sets a password from the given standard input.
    auto set = [&](const std::string& user, const std::string& input) {
        JobsRun run;
        // In "w" mode the input string becomes the command's standard input; its output is thrown
        // away.
        FILE* pipe =
            popen((QZ_BIN_DIR "/qzjobs --db " + store + " passwd " + user + " >/dev/null 2>&1").c_str(), "w");
        if (!pipe) return run;
        std::fputs(input.c_str(), pipe);
        int status = pclose(pipe);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        return run;
    };
    EXPECT_EQ(set("U1", "first secret\n").status, 0);
    // Only the first line counts: the carriage return is dropped with the newline, as the U2 check
    // below shows.
    EXPECT_EQ(set("U2", "first secret\r\nignored\n").status, 0);
    EXPECT_EQ(set("U3", "\n").status, 1); // an empty password is refused
    EXPECT_EQ(set("U1", "second secret\n").status, 0); // replaced

    TinsleyStore users(store);
    auto u1 = users.PasswordHash("U1"), u2 = users.PasswordHash("U2");
    ASSERT_TRUE(u1 && u2);
    EXPECT_EQ(u1->rfind("$argon2id$", 0), 0u) << *u1;
    EXPECT_EQ(u1->find("secret"), std::string::npos);
    EXPECT_NE(*u1, *u2); // salted
    EXPECT_FALSE(users.PasswordHash("U3"));
    // Each row is user, password and expected answer; an empty answer means the sign-in succeeds,
    // and U1's replaced password must now be refused.
    const std::tuple<const char*, const char*, const char*> checks[] = {
        {"U1", "second secret", ""},
        {"U1", "first secret", kSignInRefused},
        {"U2", "first secret", ""},
        {"U3", "", kSignInRefused},
        {"U3", "anything", kSignInRefused},
    };
    for (const auto& [user, password, answer] : checks)
        EXPECT_EQ(CheckPassword(users, user, password), answer) << user << "/" << password;
}

} // namespace
