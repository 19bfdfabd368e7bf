#pragma once
// What a run of a stored job hands the program's server-side module library: the parameter array of
// the in-process run, with the condition values of the run (a periodic job's dynamic dates resolved
// for the run's planned date) and a report job number of the run's own (its planned date and its
// sequence), so that the runs of a job write reports of their own.
#include "outside/appserver/TinsleyStore.h"
#include "platform/variant/Variant.h"

namespace qz {

struct TRunParams {
    Variant Params;
    AnsiString ReportJobNo; // YYYYMMDD of the planned moment and the four-digit sequence
    AnsiString ExtName;     // the report extension name of a report window's request
};

// Raises Exception naming what cannot be read from the stored request.
TRunParams MakeRunParams(const JobRecord& job, const RunRecord& run);

} // namespace qz
