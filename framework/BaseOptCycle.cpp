// The cycle of a periodic job: the cycle array from the period page, its first run date from the start
// date and the run date after each run.
#include "controls/QzRadioButton.h"
#ifndef QZ_SMALL
#include "controls/QzcEdit.h"
#endif
#include "framework/BaseOpt.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

// Year, month and day of a "YYYYMMDD" date; false for a text that is none.
bool SplitYMD(const AnsiString& ymd, int& year, int& month, int& day) {
    if (ymd.size() != 8 || !IsValidYMD(ymd)) return false;
    year = StrToInt(ymd.substr(0, 4));
    month = StrToInt(ymd.substr(4, 2));
    day = StrToInt(ymd.substr(6, 2));
    return true;
}

AnsiString YMD(TDateTime date) {
    return FormatDateTime("yyyymmdd", date);
}

// The first day of the month k months after the date's.
TDateTime MonthStart(const AnsiString& date, int k) {
    int year, month, day;
    SplitYMD(ShiftDate(Variant(date), "M", k), year, month, day);
    return EncodeDate(year, month, 1);
}

// Day d of the month starting at first, or the month's last day when it has no day d.
AnsiString DayOfMonth(TDateTime first, int d) {
    Word year, month, day;
    DecodeDate(first, year, month, day);
    return Format("%.4d%.2d%.2d", {int(year), int(month), IsValidDate(year, month, d) ? d : DaysOfMonth(year, month)});
}

// The q-th (0..3, 4 the last) weekday t (1 Sunday .. 7 Saturday) of the month starting at first.
TDateTime WeekdayOfMonth(TDateTime first, int q, int t) {
    if (q == 4) {
        Word year, month, day;
        DecodeDate(first, year, month, day);
        TDateTime last = EncodeDate(year, month, DaysOfMonth(year, month));
        int e = DayOfWeek(last) - t;
        return e >= 0 ? last - e : last - e - 7;
    }
    int c = t - DayOfWeek(first);
    return c >= 0 ? first + c + 7 * q : first + c + 7 * (q + 1);
}

} // namespace

AnsiString FirstRunDate(const AnsiString& Start, const Variant& Cycle) {
    int year, month, day;
    if (!SplitYMD(Start, year, month, day)) return "";
    TDateTime start = EncodeDate(year, month, day);
    switch (Cycle[0].AsInteger()) {
    case 0: return Start;
    case 1: {
        int n = Cycle[1][0].AsInteger(), t = Cycle[1][1].AsInteger() + 1, b = DayOfWeek(start);
        int k = t < b ? n : n - 1;
        return YMD(start + 7 * k + (t - b));
    }
    case 2: {
        const Variant& monthly = Cycle[1];
        int m = monthly[1].AsInteger();
        if (monthly[0].AsInteger() == 0) {
            int d = monthly[2].AsInteger();
            return DayOfMonth(MonthStart(Start, d >= day ? m - 1 : m), d);
        }
        // The weekday counts from 1 = Sunday, as for the weekly cycle.
        int q = monthly[2].AsInteger(), t = monthly[3].AsInteger() + 1;
        TDateTime run = WeekdayOfMonth(MonthStart(Start, m - 1), q, t);
        if (run < start) run = WeekdayOfMonth(MonthStart(Start, m), q, t);
        return YMD(run);
    }
    default: return "";
    }
}

AnsiString NextRunDate(const AnsiString& Run, const Variant& Cycle) {
    int year, month, day;
    if (!SplitYMD(Run, year, month, day)) return "";
    TDateTime run = EncodeDate(year, month, day);
    switch (Cycle[0].AsInteger()) {
    case 0: return YMD(run + Cycle[1].AsInteger());
    case 1: return YMD(run + 7 * Cycle[1][0].AsInteger());
    case 2: {
        const Variant& monthly = Cycle[1];
        TDateTime first = MonthStart(Run, monthly[1].AsInteger());
        if (monthly[0].AsInteger() == 0) return DayOfMonth(first, monthly[2].AsInteger());
        return YMD(WeekdayOfMonth(first, monthly[2].AsInteger(), monthly[3].AsInteger() + 1));
    }
    default: return "";
    }
}

void TfrmBaseOpt::BuildCycle() {
    FCycle = VarArrayCreate({0, 1}, varVariant);
    try {
        if (rdoEveryday->Checked()) {
            FCycle[0] = 0;
            FCycle[1] = meDay->Text();
        } else if (rdoEveryWeek->Checked()) {
            FCycle[0] = 1;
            FCycle[1] = VarArrayOf({meWeek->Text(), cboDayofWeek->ItemIndex()});
        } else if (rdoEveryMonth->Checked()) {
            FCycle[0] = 2;
            if (rdomonth_1->Checked())
                FCycle[1] = VarArrayOf({0, meMonth_M1->Text(), meMonth_D->Text()});
            else
                FCycle[1] = VarArrayOf({1, meMonth_M2->Text(), cbo1Month_M2->ItemIndex(), cbo2Month_M2->ItemIndex()});
#ifndef QZ_SMALL
        } else {
            FCycle[0] = 3;
            FCycle[1] = StrToFloatDefault(Trim(edEveryHour->Text()), 0);
#endif
        }
    } catch (const std::exception&) {
        // What could not be read stays out of the cycle.
    }
}

} // namespace qz
