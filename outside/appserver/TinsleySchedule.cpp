// The planned runs of a periodic job, from its stored schedule and request.
#include "outside/appserver/TinsleySchedule.h"

#include "framework/DynamicDate.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"

#include <cmath>

namespace qz {

namespace {

// Each reading helper below ends here, so a malformed schedule raises EConvertError naming the
// part that failed, such as "the schedule's weekday cannot be read".
[[noreturn]] void Unreadable(const AnsiString& what) {
    throw EConvertError("the schedule's " + what + " cannot be read");
}

bool IsVector(const Variant& v, int low, int high) {
    return VarIsArray(v) && VarArrayDimCount(v) == 1 && VarArrayLowBound(v, 1) == low &&
           VarArrayHighBound(v, 1) >= high;
}

// A whole number given as a number or a text, within low..high.
int Whole(const Variant& v, const AnsiString& what, int low, int high) {
    // Only scalars get past this check. Their trimmed text must parse and lie within low..high, so
    // " 7" reads as 7 and "7.5" raises.
    if (VarIsArray(v) || VarIsEmpty(v) || VarIsNull(v) || VarIsObject(v)) Unreadable(what);
    int n = 0;
    if (!TryStrToInt(Trim(VarToStr(v)), n) || n < low || n > high) Unreadable(what);
    return n;
}

// Keeps the text unchanged after checking it is eight digits that encode a real calendar date, so
// a thirtieth of February raises.
AnsiString YMDOf(const Variant& v, const AnsiString& what) {
    if (VarIsArray(v) || VarIsObject(v)) Unreadable(what);
    AnsiString text = VarToStr(v);
    if (text.size() != 8) Unreadable(what);
    for (char c : text)
        if (c < '0' || c > '9') Unreadable(what);
    TDateTime date;
    if (!TryEncodeDate(StrToInt(text.substr(0, 4)), StrToInt(text.substr(4, 2)), StrToInt(text.substr(6, 2)), date))
        Unreadable(what);
    return text;
}

// Gives the same eight-digit form as YMDOf, so comparing the texts orders them as dates.
AnsiString YMD(TDateTime date) {
    return FormatDateTime("yyyymmdd", date);
}

// IncMonth moves by whole months, and the day is then forced to 1, so the result is the first day
// of the target month.
TDateTime MonthStart(TDateTime date, int months) {
    Word y, m, d;
    DecodeDate(IncMonth(date, months), y, m, d);
    return EncodeDate(y, m, 1);
}

// The run date in the month starting at first: the day (or the month's last), or the q-th weekday.
TDateTime RunInMonth(const TJobSchedule& s, TDateTime first) {
    Word y, m, d;
    DecodeDate(first, y, m, d);
    int days = DaysInAMonth(y, m);
    if (!s.ByWeekday) return EncodeDate(y, m, s.Day <= days ? s.Day : days);
    if (s.Week == 4) {
        TDateTime last = EncodeDate(y, m, days);
        // With the last day a Wednesday (4) and Friday (6) wanted, e is -2, so the result is last
        // - 5, the Friday before.
        int e = DayOfWeek(last) - s.Weekday;
        return e >= 0 ? last - e : last - e - 7;
    }
    // With the first a Thursday (5), Tuesday (3) and Week 1 wanted, c is -2, so the result is
    // first + 12, the 13th, the second Tuesday.
    int c = s.Weekday - DayOfWeek(first);
    return c >= 0 ? first + c + 7 * s.Week : first + c + 7 * (s.Week + 1);
}

} // namespace

TJobSchedule ReadJobSchedule(const Variant& Schedule) {
    TJobSchedule s;
    if (!IsVector(Schedule, 0, 3)) Unreadable("shape");
    // An array here reads as empty text, which fails the length check.
    AnsiString time = VarIsArray(Schedule[1]) ? AnsiString() : VarToStr(Schedule[1]);
    if (time.size() != 5 || time[2] != ':') Unreadable("run time");
    s.Hour = Whole(time.substr(0, 2), "run time", 0, 23);
    s.Minute = Whole(time.substr(3, 2), "run time", 0, 59);
    const Variant& cycle = Schedule[2];
    if (!IsVector(cycle, 0, 1)) Unreadable("cycle");
    s.Kind = Whole(cycle[0], "cycle kind", 0, 3);
    const Variant& values = cycle[1];
    switch (s.Kind) {
    case 0: s.Every = Whole(values, "number of days", 1, 99999); break;
    case 1:
        if (!IsVector(values, 0, 1)) Unreadable("weekly cycle");
        s.Every = Whole(values[0], "number of weeks", 1, 9999);
        // Stored weekdays 0..6 become 1..7 to match the numbers DayOfWeek gives.
        s.Weekday = Whole(values[1], "weekday", 0, 6) + 1;
        break;
    case 2:
        if (!IsVector(values, 0, 2)) Unreadable("monthly cycle");
        s.ByWeekday = Whole(values[0], "monthly cycle kind", 0, 1) == 1;
        s.Every = Whole(values[1], "number of months", 1, 9999);
        if (!s.ByWeekday) {
            s.Day = Whole(values[2], "day of the month", 1, 31);
        } else {
            if (!IsVector(values, 0, 3)) Unreadable("monthly cycle");
            s.Week = Whole(values[2], "week of the month", 0, 4);
            s.Weekday = Whole(values[3], "weekday", 0, 6) + 1;
        }
        break;
    default:
        if (VarIsArray(values) || VarIsObject(values)) Unreadable("number of hours");
        s.Hours = StrToFloatDef(VarToStr(values), 0);
        // StrToFloatDef turns text it cannot parse into 0. That value, NaN and infinity all fail
        // this test.
        if (!(s.Hours > 0) || !std::isfinite(s.Hours)) Unreadable("number of hours");
        break;
    }
    const Variant& range = Schedule[3];
    if (!IsVector(range, 0, 1)) Unreadable("range");
    s.Start = YMDOf(range[0], "start date");
    s.EndKind = Whole(range[1], "end of the range", 0, 2);
    // End kinds 1 and 2 need a third element; kind 0 needs none.
    if (s.EndKind && VarArrayHighBound(range, 1) < 2) Unreadable("range");
    // Zero runs is allowed and makes PlannedRuns return nothing.
    if (s.EndKind == 1) s.Runs = Whole(range[2], "number of runs", 0, 1 << 30);
    if (s.EndKind == 2) s.EndDate = YMDOf(range[2], "end date");
    return s;
}

TJobSchedule DecodeJobSchedule(const std::string& Encoded) {
    WireReader reader(Encoded);
    return ReadJobSchedule(reader.Var());
}

// The schedule's Start is not read here; the runs count from First.
std::vector<TDateTime> PlannedRuns(const TJobSchedule& Schedule, TDateTime First, int Count) {
    std::vector<TDateTime> runs;
    const TJobSchedule& s = Schedule;
    // A schedule that ends after Runs runs caps the count.
    if (s.EndKind == 1 && s.Runs < Count) Count = s.Runs;
    TDateTime time = EncodeTime(s.Hour, s.Minute, 0, 0);
    for (TDateTime run = First; int(runs.size()) < Count;) {
        // A run that falls on the end date itself is still kept.
        if (s.EndKind == 2 && YMD(run) > s.EndDate) break;
        runs.push_back(run);
        switch (s.Kind) {
        case 0: run += s.Every; break;
        case 1: run += 7 * s.Every; break;
        case 2: run = RunInMonth(s, MonthStart(run, s.Every)) + time; break;
        // From the first run, so that steps do not add up their rounding.
        default: run = First + runs.size() * s.Hours / 24; break;
        }
        // A step too small to move the moment (or past the calendar) plans no further run.
        if (!(run > runs.back()) || !std::isfinite(run)) break;
    }
    return runs;
}

std::vector<TPlannedRun> NextRuns(const JobRecord& Job, int Count) {
    WireReader reader(Job.Request);
    Variant request = reader.Var();
    std::vector<TPlannedRun> runs;
    if (Job.Schedule.empty()) {
        // A job without a schedule has one run, at its start time. Its values are element 2 of the
        // request as they stand, with no dynamic dates resolved.
        if (Count > 0) runs.push_back({Job.StartTime, request[2]});
        return runs;
    }
    TJobSchedule schedule = DecodeJobSchedule(Job.Schedule);
    for (TDateTime moment : PlannedRuns(schedule, Job.StartTime, Count))
        runs.push_back({moment, ResolveDynamicDates(request[2], request[4], YMD(moment))});
    return runs;
}

} // namespace qz
