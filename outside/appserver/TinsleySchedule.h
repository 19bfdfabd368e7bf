#pragma once
// The planned runs of a periodic job from the schedule the server keeps with it: ["Y", "hh:nn",
// cycle, range], the cycle [0, days] daily, [1, [weeks, weekday 0..6]] weekly, [2, [0, months, day]]
// or [2, [1, months, 0..3 first to fourth or 4 last, weekday 0..6]] monthly, [3, hours] hourly; the
// range [start, 0] without end, [start, 1, runs] or [start, 2, end date].
#include "platform/core/Types.h"
#include "platform/variant/Variant.h"

#include <string>
#include <vector>

namespace qz {

struct JobRecord;

struct TJobSchedule {
    int Hour = 0, Minute = 0;
    int Kind = 0;       // 0 daily, 1 weekly, 2 monthly, 3 hourly
    int Every = 1;      // days, weeks or months
    double Hours = 0;   // hourly
    bool ByWeekday = false; // monthly: the q-th weekday rather than a day
    int Day = 1;        // monthly by day: 1..31
    int Week = 0;       // monthly by weekday: 0..3 first to fourth, 4 the last
    int Weekday = 1;    // 1 Sunday .. 7 Saturday
    AnsiString Start;   // YYYYMMDD
    int EndKind = 0;    // 0 none, 1 after Runs runs, 2 until EndDate
    int Runs = 0;
    AnsiString EndDate; // YYYYMMDD
};

// The schedule's values; raises EConvertError naming what cannot be read.
TJobSchedule ReadJobSchedule(const Variant& Schedule);
// As ReadJobSchedule, from the wire-encoded schedule of a stored job.
TJobSchedule DecodeJobSchedule(const std::string& Encoded);
// Up to Count runs from the first (the job's start), each the cycle's step after the one before,
// within the range.
std::vector<TDateTime> PlannedRuns(const TJobSchedule& Schedule, TDateTime First, int Count);

struct TPlannedRun {
    TDateTime Moment = 0;
    Variant Values; // the condition values with the dynamic dates resolved for the run's date
};
// The next Count runs of a stored job (a job without a schedule has its one start).
std::vector<TPlannedRun> NextRuns(const JobRecord& Job, int Count);

} // namespace qz
