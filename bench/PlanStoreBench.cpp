// Plans through the server object (InsertConTable; LoadTable and AS_GetRecords) with 1k and 10k plans
// stored, beside the SQLite statement beneath each: one durable INSERT; the SELECT of the user's plans.
#include "outside/appserver/TinsleyServer.h"
#include "platform/variant/Dispatch.h"
#include "platform/variant/Variant.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace qz {
namespace {

// Every plan written by Fill and by the insert benchmarks uses this creator and programme, so a
// list filtered on the pair is expected to return all count plans.
const AnsiString kUser = "ADMIN";
const AnsiString kProgramme = "RPT0101";

// Zero-padding to ten digits makes text order match numeric order, and distinct i give distinct
// names, which keeps the primary key unique; e.g. i = 42 gives "Plan 0000000042".
std::string Name(long long i) {
    char text[32];
    std::snprintf(text, sizeof text, "Plan %010lld", i);
    return text;
}

// The 200-byte value is built once and lives for the whole program, which is what allows the binds
// below to pass it with SQLITE_STATIC.
const std::string& Values() {
    static const std::string values(200, 'v');
    return values;
}

// A database file in a fresh folder, removed afterwards.
class TempDb {
public:
    // The name keeps benchmarks in one process apart, and remove_all first clears anything left in
    // a folder of the same name.
    explicit TempDb(const char* name) {
        dir_ = std::filesystem::temp_directory_path() /
               ("qzbench-plans-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDb() { std::filesystem::remove_all(dir_); }
    std::string File() const { return (dir_ / "tinsley.db").string(); }

private:
    std::filesystem::path dir_;
};

// Any statement that does not return SQLITE_OK throws with SQLite's message for the connection.
void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Stores count plans of the user in one transaction; texts as blobs, as the store keeps them.
void Fill(const std::string& file, long long count) {
    // The ten-second busy timeout lets Fill wait out a lock held on the same file. CREATE TABLE IF
    // NOT EXISTS lets it run whether or not the table is already there when Fill opens the store.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    Exec(db, "CREATE TABLE IF NOT EXISTS PLANS (NCONDITION BLOB NOT NULL, CREATOR BLOB NOT NULL, PROGRAMME "
             "BLOB NOT NULL, CREATE_DATE BLOB NOT NULL, SCONDITION BLOB NOT NULL, VCONDITION BLOB NOT NULL, "
             "CODEPAGE INTEGER, PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME))");
    // One transaction around all count inserts means one commit instead of one per row.
    Exec(db, "BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO PLANS VALUES (?, ?, ?, '2024/05/01', 'a;b;c', ?, 950)", -1, &s, nullptr);
    for (long long i = 0; i < count; ++i) {
        const std::string name = Name(i);
        // The name is local to each pass, so SQLITE_TRANSIENT has SQLite copy it; the constants
        // outlive the statement, so SQLITE_STATIC is enough for them.
        sqlite3_bind_blob(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, kUser.data(), static_cast<int>(kUser.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 3, kProgramme.data(), static_cast<int>(kProgramme.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 4, Values().c_str(), -1, SQLITE_STATIC);
        sqlite3_step(s);
        // Resetting lets the one prepared statement run again for the next row; the next pass
        // rebinds every parameter.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The server object over a store holding count plans.
Variant ServerWith(const std::string& file, long long count) {
    // The store is opened through the server before Fill writes rows into the same file straight
    // through SQLite.
    Variant server(CreateTinsleyServer(file));
    server.Call("OpenStore", {});
    Fill(file, count);
    return server;
}

// next starts at count because Fill used names 0 to count-1, so each insert gets a new key. The
// store grows by one plan each pass. InsertConTable answers with an error text, and an empty one
// means success.
void BM_PlanInsert(benchmark::State& state) {
    TempDb db("insert");
    Variant server = ServerWith(db.File(), state.range(0));
    long long next = state.range(0);
    for (auto _ : state) {
        Variant error = server.Call(
            "InsertConTable",
            {VarArrayOf({AnsiString(Name(next++)), kUser, AnsiString("2024/05/01"), kProgramme, AnsiString("a;b;c"), AnsiString(Values()),
                         false})});
        if (!error.AsString().empty()) state.SkipWithError(error.AsString().c_str());
    }
}

// The same row goes in through one prepared statement on a separate connection, with no BEGIN, so
// each step is SQLite's own autocommit transaction.
void BM_PlanInsert_SqliteCommit(benchmark::State& state) {
    TempDb db("insert-raw");
    Fill(db.File(), state.range(0));
    sqlite3* raw = nullptr;
    sqlite3_open(db.File().c_str(), &raw);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO PLANS VALUES (?, ?, ?, '2024/05/01', 'a;b;c', ?, 950)", -1, &s, nullptr);
    long long next = state.range(0);
    for (auto _ : state) {
        const std::string name = Name(next++);
        sqlite3_bind_blob(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, kUser.data(), static_cast<int>(kUser.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 3, kProgramme.data(), static_cast<int>(kProgramme.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 4, Values().c_str(), -1, SQLITE_STATIC);
        // A successful INSERT step returns SQLITE_DONE; anything else, such as a repeated key,
        // ends the run with SQLite's message.
        if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(raw);
}

// LoadTable with the user and programme runs once, outside the timing, and each pass then fetches
// the loaded records by name.
void BM_PlanList(benchmark::State& state) {
    TempDb db("list");
    Variant server = ServerWith(db.File(), state.range(0));
    server.Call("LoadTable", {VarArrayOf({kUser, kProgramme})});
    for (auto _ : state) {
        Variant packet = server.Call("AS_GetRecords", {AnsiString("pvdConSave")});
        // packet[1] holds the rows, and its element count must equal the number of plans stored.
        if (packet[1].ElementCount() != state.range(0))
            state.SkipWithError(("plans missing: " + std::to_string(packet[1].ElementCount())).c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlanList_SqliteQuery(benchmark::State& state) {
    TempDb db("list-raw");
    Fill(db.File(), state.range(0));
    sqlite3* raw = nullptr;
    sqlite3_open(db.File().c_str(), &raw);
    for (auto _ : state) {
        // Preparing, binding and finalizing inside the loop puts statement compilation into every
        // timed pass.
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION, CODEPAGE "
                           "FROM PLANS WHERE CREATOR = ? AND PROGRAMME = ? ORDER BY NCONDITION",
                           -1, &s, nullptr);
        sqlite3_bind_blob(s, 1, kUser.data(), static_cast<int>(kUser.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 2, kProgramme.data(), static_cast<int>(kProgramme.size()), SQLITE_STATIC);
        size_t bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 6; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(s, c));
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(raw);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Wall-clock time is used because time spent waiting on the database file does not count as CPU
// time.
BENCHMARK(BM_PlanInsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanInsert_SqliteCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanList_SqliteQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qz
