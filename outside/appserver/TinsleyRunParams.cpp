/*
 * Rebuilds, for one run of a stored job, the parameter array handed to the server-side library. It
 * decodes the stored request and resolves a periodic job's dynamic dates for the run's planned
 * date. It also forms the run's own report job number.
 */
#include "outside/appserver/TinsleyRunParams.h"

#include "framework/DynamicDate.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"

#include <cstdio>

namespace qz {

namespace {

// The integer code of the parameter array.
constexpr int kRunCode = 0;

AnsiString EnvText(const Variant& env, int index) {
    // Elements past the environment's end read as empty, so an environment without element 14 has
    // no extension name; arrays and objects raise.
    if (index > VarArrayHighBound(env, 1)) return "";
    const Variant& v = env[index];
    if (VarIsArray(v) || VarIsObject(v)) throw Exception("environment element " + IntToStr(index) + " is no text");
    return VarToStr(v);
}

} // namespace

TRunParams MakeRunParams(const JobRecord& job, const RunRecord& run) {
    WireReader reader(job.Request);
    Variant request = reader.Var();
    if (!VarIsArray(request) || VarArrayDimCount(request) != 1 || VarArrayLowBound(request, 1) != 0 ||
        VarArrayHighBound(request, 1) < 2)
        throw Exception("the stored request of job " + IntToStr(job.JobNo) + " cannot be read");
    const Variant& env = request[0];
    if (!VarIsArray(env) || VarArrayLowBound(env, 1) != 1 || VarArrayHighBound(env, 1) < 12)
        throw Exception("the stored request of job " + IntToStr(job.JobNo) + " has no environment");
    const AnsiString runDate = FormatDateTime("yyyymmdd", run.Planned);
    Variant values = request[2];
    // Dynamic dates are resolved only for a scheduled job whose request has element 4; otherwise
    // the stored values are passed unchanged.
    if (!job.Schedule.empty() && VarArrayHighBound(request, 1) >= 4) {
        values = ResolveDynamicDates(request[2], request[4], runDate);
        if (!VarIsArray(values)) throw Exception("the dynamic dates of job " + IntToStr(job.JobNo) + " cannot be resolved");
    }
    char seq[16];
    // Only the last four digits of the sequence are kept, so 7 gives 0007 and 12345 gives 2345.
    std::snprintf(seq, sizeof seq, "%04d", run.Seq % 10000);
    TRunParams p;
    p.ReportJobNo = runDate + seq;
    p.ExtName = EnvText(env, 14);
    const AnsiString jobId = IntToStr(job.JobNo);
    const AnsiString kind = UpperCase(EnvText(env, 9));
    const AnsiString company = EnvText(env, 4), user = EnvText(env, 5), db = EnvText(env, 6);
    // Kind "B", in any case, gets the seven-element array; every other kind gets the
    // twelve-element one, which adds the extension name, kind and code page.
    if (kind == "B")
        p.Params = VarArrayOf({jobId, company, user, values, db, p.ReportJobNo, kRunCode});
    else
        p.Params = VarArrayOf({jobId, p.ExtName, company, user, db, values, 1, kind, p.ReportJobNo, kRunCode, 1,
                               IntToStr(job.CodePage)});
    return p;
}

} // namespace qz
