// qzjobs: reads the jobs, runs, messages and plans the application server keeps, for people and tests
// checking what reached the server. Writes nothing but the extra runs of run-now and the password hashes
// of passwd; only passwd creates a store.
#include "outside/appserver/TinsleyClock.h"
#include "outside/appserver/TinsleySchedule.h"
#include "outside/appserver/TinsleyStore.h"
#include "outside/appserver/TinsleyUsers.h"
#include "outside/appserver/VariantJson.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"
#include "platform/os/System.h"
#include "support/TesselGeneratorU.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace qz;

namespace {

// Written to standard output for --help or -h; written to standard error when no command is given
// or the arguments are wrong, in which case the exit status is 1.
void Usage(FILE* out) {
    std::fprintf(
        out, "usage: qzjobs [--db FILE] list | show JOB | next JOB [N] | runs JOB | run-now JOB |\n"
             "              messages USER | plans | plan USER PROGRAM NAME | passwd USER\n"
             "  the store is FILE, else QZ_TINSLEY_DB, else tinsley.db in the server installation's\n"
             "  folder, else in ~/.local/share/rovanc\n"
             "  list    one line a job, oldest first: number, program, kind, run mode, planned start, state\n"
             "  show    the stored request of a job as JSON on one line\n"
             "  next    the next N (5) planned runs of a job from its first: the moment, a tab and the\n"
             "          condition values as JSON, its dynamic dates resolved for the run\n"
             "  runs    one line a run of a job: sequence, planned moment, state (running, done, failed,\n"
             "          missed, queued), start, end, report file, message\n"
             "  run-now queues an extra run of a job, started by the server's runner at once\n"
             "  messages the server messages of a user: sent, job, run, text\n"
             "  plans   one line a plan: user, program, name, creation date\n"
             "  plan    the stored record of a plan as JSON on one line\n"
             "  passwd  sets the password with which USER signs in to qzappserver: the first line of\n"
             "          standard input, kept as a salted hash (the store is made when there is none);\n"
             "          prints the Password= line of the client settings for it\n");
}

// Stored texts are kept in the code page of their record; every name, state and message printed
// from a record goes through this conversion first.
AnsiString Utf8(const AnsiString& text, int codePage) {
    return AnsiToUtf8(text, codePage);
}

// One tab-separated line per job, in the order store.Jobs returns them. The run mode is printed as
// its number.
int List(TinsleyStore& store) {
    for (const JobRecord& j : store.Jobs())
        std::printf("%lld\t%s\t%s\t%d\t%s\t%s\n", j.JobNo, Utf8(j.Programme, j.CodePage).c_str(),
                    Utf8(j.JobKind, j.CodePage).c_str(), j.RunMode,
                    FormatDateTime("yyyy-mm-dd hh:nn:ss", j.StartTime).c_str(),
                    Utf8(j.State, j.CodePage).c_str());
    return 0;
}

// The number must parse as a 64-bit integer above zero. The stored request is a wire-encoded
// Variant, decoded here and printed as JSON in the job's code page.
int Show(TinsleyStore& store, const AnsiString& number) {
    long long no = 0;
    if (!TryStrToInt64(number, no) || no <= 0) throw Exception("'" + number + "' is no job number");
    std::optional<JobRecord> job = store.Job(no);
    if (!job) throw Exception("there is no job " + number);
    WireReader reader(job->Request);
    Variant request = reader.Var();
    std::printf("%s\n", VariantToJson(request, job->CodePage).c_str());
    return 0;
}

// Applies the same checks as Show and returns a copy. "0", "-3", "abc" or an unknown number throws
// before anything is printed.
JobRecord StoredJob(TinsleyStore& store, const AnsiString& number) {
    long long no = 0;
    if (!TryStrToInt64(number, no) || no <= 0) throw Exception("'" + number + "' is no job number");
    std::optional<JobRecord> job = store.Job(no);
    if (!job) throw Exception("there is no job " + number);
    return *job;
}

int Next(TinsleyStore& store, const AnsiString& number, const AnsiString& count) {
    int n = 0;
    // The count is checked before the job is looked up, so "next 7 0" reports the count even when
    // job 7 does not exist.
    if (!TryStrToInt(count, n) || n < 1 || n > 10000) throw Exception("'" + count + "' is no number of runs");
    JobRecord job = StoredJob(store, number);
    for (const TPlannedRun& run : NextRuns(job, n))
        std::printf("%s\t%s\n", FormatDateTime("yyyy-mm-dd hh:nn", run.Moment).c_str(),
                    VariantToJson(run.Values, job.CodePage).c_str());
    return 0;
}

AnsiString Moment(TDateTime t) {
    // A zero moment means unset and prints as an empty field, so the tab-separated columns keep
    // their places.
    return t == 0 ? AnsiString() : FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

// A text on one line.
AnsiString OneLine(AnsiString text) {
    // For example "a\r\nb" becomes "a  b", so a message cannot break the one-line-per-run,
    // tab-separated output.
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return text;
}

int Runs(TinsleyStore& store, const AnsiString& number) {
    // Checks the job first, so an unknown job throws instead of printing no lines. State and
    // report are printed as stored; only the message is converted.
    JobRecord job = StoredJob(store, number);
    for (const RunRecord& r : store.Runs(job.JobNo))
        std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\n", r.Seq, Moment(r.Planned).c_str(), r.State.c_str(),
                    Moment(r.Started).c_str(), Moment(r.Ended).c_str(), r.Report.c_str(),
                    OneLine(Utf8(r.Message, job.CodePage)).c_str());
    return 0;
}

int RunNow(const AnsiString& db, const AnsiString& number) {
    long long no = 0;
    if (!TryStrToInt64(number, no) || no <= 0) throw Exception("'" + number + "' is no job number");
    // Opens its own writable store instead of main's read-only one, and first checks that the file
    // exists.
    const AnsiString file = db.empty() ? TinsleyStore::DefaultFileName() : db;
    if (!FileExists(file)) throw Exception("there is no store " + file);
    // The extra run is timed by the server's clock, not the local one.
    std::optional<TDateTime> now = ServerNow();
    if (!now) throw Exception("the server clock (QZ_SERVER_CLOCK) cannot be read");
    TinsleyStore store(file);
    // Returns an error text on failure and an empty one on success.
    AnsiString error = store.AddExtraRun(no, *now);
    if (!error.empty()) throw Exception(error);
    std::printf("an extra run of job %lld is queued\n", no);
    return 0;
}

int Messages(TinsleyStore& store, const AnsiString& user) {
    for (const MessageRecord& m : store.Messages(user))
        std::printf("%s\t%lld\t%d\t%s\n", Moment(m.Sent).c_str(), m.JobNo, m.Seq,
                    OneLine(Utf8(m.Text, m.CodePage)).c_str());
    return 0;
}

int Plans(TinsleyStore& store) {
    for (const PlanRecord& p : store.AllPlans())
        std::printf("%s\t%s\t%s\t%s\n", Utf8(p.Key.Creator, p.CodePage).c_str(),
                    Utf8(p.Key.Programme, p.CodePage).c_str(), Utf8(p.Key.Name, p.CodePage).c_str(),
                    Utf8(p.CreateDate, p.CodePage).c_str());
    return 0;
}

// The plan named in UTF-8, compared in UTF-8 whatever code page it was stored in.
int Plan(TinsleyStore& store, const AnsiString& user, const AnsiString& program, const AnsiString& name) {
    // Each stored key is converted to UTF-8 before comparing; the first plan matching all three is
    // printed.
    for (const PlanRecord& p : store.AllPlans()) {
        if (Utf8(p.Key.Creator, p.CodePage) != user || Utf8(p.Key.Programme, p.CodePage) != program ||
            Utf8(p.Key.Name, p.CodePage) != name)
            continue;
        // The JSON array is ordered name, creator, programme, creation date, then the two
        // conditions, which differs from the order of the arguments.
        Variant record = VarArrayOf(
            {p.Key.Name, p.Key.Creator, p.Key.Programme, p.CreateDate, p.SCondition, p.VCondition});
        std::printf("%s\n", VariantToJson(record, p.CodePage).c_str());
        return 0;
    }
    throw Exception("there is no plan '" + name + "' of " + user + " for " + program);
}

// The first line of standard input, asked for without echo on a terminal.
AnsiString ReadPassword(const AnsiString& user) {
    termios saved{};
    // Only a terminal whose settings can be read gets a prompt and hidden input; piped input is
    // read silently.
    const bool terminal = isatty(0) && tcgetattr(0, &saved) == 0;
    if (terminal) {
        // The prompt goes to standard error so standard output holds only the result.
        std::fprintf(stderr, "new password of %s: ", user.c_str());
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input typed before the prompt.
        tcsetattr(0, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        // Echo is restored before the missing-input check, so a failed read cannot leave the
        // terminal silent.
        tcsetattr(0, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!read) throw Exception("no password on standard input");
    // Drops the carriage return of a CRLF line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int Passwd(const AnsiString& db, const AnsiString& user) {
    // An empty user or password is rejected before the store is opened.
    if (user.empty()) throw Exception("no user named");
    AnsiString password = ReadPassword(user);
    if (password.empty()) throw Exception("an empty password is not accepted");
    // Opened without the ReadOnly mode used by main's other commands.
    TinsleyStore store(db.empty() ? TinsleyStore::DefaultFileName() : db);
    store.SetPasswordHash(user, HashPassword(password));
    std::printf("the password of %s is set; for [Server Information] of the user's CorvaneC.ini:\n"
                "Password=%s\n",
                user.c_str(), ScramblePassword(password).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<AnsiString> args(argv + 1, argv + argc);
    AnsiString db;
    // --db is recognised only as the first two arguments.
    if (args.size() >= 2 && args[0] == "--db") {
        db = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        Usage(args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const AnsiString& verb = args[0];
    const bool oneArg =
        verb == "show" || verb == "runs" || verb == "run-now" || verb == "messages" || verb == "passwd";
    // The exact argument count, including the verb; 0 marks an unknown verb. For example, "plan U
    // P N" needs 4.
    size_t wanted = oneArg ? 2 : verb == "plan" ? 4 : verb == "list" || verb == "plans" ? 1 : 0;
    bool nextArgs = verb == "next" && (args.size() == 2 || args.size() == 3);
    // "next" accepts 2 or 3 arguments. With any other count, wanted becomes 2, so "next" alone or
    // "next 1 2 3" reports wrong arguments rather than an unknown command.
    if (verb == "next") wanted = nextArgs ? args.size() : 2;
    if (!wanted || args.size() != wanted) {
        std::fprintf(stderr, "qzjobs: %s\n",
                     wanted ? ("wrong arguments for " + verb).c_str() : ("unknown command " + verb).c_str());
        Usage(stderr);
        return 1;
    }
    try {
        // Both writing commands return before main's read-only store is opened.
        if (verb == "run-now") return RunNow(db, args[1]);
        if (verb == "passwd") return Passwd(db, args[1]);
        TinsleyStore store(db.empty() ? TinsleyStore::DefaultFileName() : db, TinsleyStore::TOpen::ReadOnly);
        if (verb == "list") return List(store);
        if (verb == "show") return Show(store, args[1]);
        if (verb == "next") return Next(store, args[1], args.size() == 3 ? args[2] : AnsiString("5"));
        if (verb == "runs") return Runs(store, args[1]);
        if (verb == "messages") return Messages(store, args[1]);
        if (verb == "plans") return Plans(store);
        // Every other verb has been handled, so only "plan" reaches this line.
        return Plan(store, args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        // Every failure is reported as "qzjobs: " and its message, with exit status 1.
        std::fprintf(stderr, "qzjobs: %s\n", e.what());
        return 1;
    }
}
