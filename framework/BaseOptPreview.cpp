// The preview of a periodic job on the period page: its next five runs with the dynamic dates as they
// will be resolved for each. It shows what the schedule does and adds nothing to the request.
#include "controls/ExtPage.h"
#include "controls/QzRadioButton.h"
#include "controls/SelectPnl.h"
#include "framework/BaseOpt.h"
#include "framework/DynamicDate.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

// The number of preview rows: UpdatePreview fills the labels lblPreview1 to lblPreview5 and
// lblPreviewDates1 to lblPreviewDates5.
constexpr int kPreviewRuns = 5;
#ifndef QZ_SMALL
// The cycle kind in cycle[0] that steps by hours from now instead of by dates.
constexpr int kHourlyCycle = 3;
#endif
// A one-character tag that heads the value array of a range condition, so ResolveDynamicDates
// receives it with the range's two ends.
const AnsiString kRangeMark(1, '\x04');

// Dates as eight-digit "yyyymmdd" text. Such strings sort in date order, so PlannedRuns can
// compare them with <=.
AnsiString YMD(TDateTime date) {
    return FormatDateTime("yyyymmdd", date);
}

} // namespace

// Range kind 1 caps the count at the number in range[2]; text that is not a number gives 0 runs.
// For example, Count 5 and " 3 " give a limit of 3. Range kind 2 ends at the date in range[2], and
// an invalid end date gives no runs at all.
std::vector<TDateTime> TfrmBaseOpt::PlannedRuns(int Count) {
    std::vector<TDateTime> runs;
    Variant schedule = BuildSchedule();
    const Variant& cycle = schedule[2];
    const Variant& range = schedule[3];
    int limit = Count;
    AnsiString end;
    int rangeKind = range[1].AsInteger();
    if (rangeKind == 1) limit = std::min(Count, StrToIntDef(Trim(range[2].AsString()), 0));
    if (rangeKind == 2) {
        end = range[2].AsString();
        if (!IsValidYMD(end)) return runs;
    }
    // An empty end means the range has no end date. Only the run's day is compared, so a run on
    // the end day is kept whatever its hour.
    auto within = [&](TDateTime run) { return end.empty() || YMD(run) <= end; };
#ifndef QZ_SMALL
    // A step of 1.5 hours adds 0.0625 days per run. A step of zero or less returns no runs rather
    // than repeated or backward moments.
    if (cycle[0].AsInteger() == kHourlyCycle) {
        double hours = cycle[1].AsDouble();
        if (hours <= 0) return runs;
        TDateTime run = Now();
        for (int i = 0; i < limit && within(run); ++i, run += hours / 24) runs.push_back(run);
        return runs;
    }
#endif
    // Other cycles take their time of day from the period spin edits. Dates come from FirstRunDate
    // and then NextRunDate; an empty date ends the list, and the first run past the end date stops
    // it.
    TDateTime time = EncodeTime(sePeriodHour->Value(), sePeriodMin->Value(), 0, 0);
    AnsiString date = FirstRunDate(range[0].AsString(), cycle);
    for (int i = 0; i < limit && !date.empty(); ++i, date = NextRunDate(date, cycle)) {
        TDateTime run = YMDToDate(date) + time;
        if (!within(run)) break;
        runs.push_back(run);
    }
    return runs;
}

// Dynamic dates are paired by index with the items of cbocondition, so the loop stops at the
// shorter of the two lists. The result reads "condition value; condition value".
AnsiString TfrmBaseOpt::PreviewDates(const AnsiString& RunDate) {
    AnsiString separator;
    GetDateSeparator(separator);
    int style = GetDateStyle();
    // Only a valid eight-character date is turned into the user's date style; anything else is
    // shown as resolved.
    auto shown = [&](const AnsiString& ymd) {
        return ymd.size() == 8 && IsValidYMD(ymd) ? DateToText(style, separator, YMDToDate(ymd)) : ymd;
    };
    AnsiString text;
    for (int i = 0; i < FDynamicDates->Count() && i < cbocondition->Items()->Count(); ++i) {
        TDynamicDate d;
        // Entries that fail to parse, or whose ends are both fixed, add nothing to the preview.
        if (!ParseDynamicDate(FDynamicDates->Strings(i), d) || !(d.Start.Dynamic || (d.Range && d.End.Dynamic)))
            continue;
        // The condition's value as entered, for the end that does not move.
        Variant values = VarArrayCreate({1, 1}, varVariant);
        // A select panel supplies both ends and an edit a single value. Any other control leaves
        // values[1] empty.
        TComponent* c = FindComponent(d.Name);
        AnsiString from, to;
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            DateToParam(panel->BeginEdit->Text(), from);
            DateToParam(panel->EndEdit->Text(), to);
            values[1] = VarArrayOf({kRangeMark, from, to});
        } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
            DateToParam(edit->Text(), from);
            values[1] = from;
        }
        // The entry goes into a one-entry list, so only this condition is resolved against
        // RunDate.
        AnsiString entry = FormatDynamicDate(d) + AnsiString(1, kDynamicDateSeparator) + "1";
        Variant resolved = ResolveDynamicDates(values, VarArrayOf({1, entry}), RunDate);
        AnsiString value = d.Range ? shown(VarToStr(resolved[1][1])) + " - " + shown(VarToStr(resolved[1][2]))
                                   : shown(VarToStr(resolved[1]));
        text += (text.empty() ? "" : "; ") + cbocondition->Items()->Strings(i) + " " + value;
    }
    return text;
}

// The preview is skipped when there is no preview group, the job is not periodic, or
// FFirstPeriodOpen is set.
void TfrmBaseOpt::UpdatePreview() {
    if (!gbPreview || !IsPeriodic() || FFirstPeriodOpen) return;
    std::vector<TDateTime> runs;
    try {
        runs = PlannedRuns(kPreviewRuns);
    } catch (const std::exception&) {
        // A schedule that cannot be read yet shows no runs.
    }
    AnsiString separator;
    GetDateSeparator(separator);
    // With 2 runs, rows 1 and 2 get a moment and their dates, row 3 says there is no later run,
    // and rows 4 and 5 are cleared. With no runs, row 1 says there is no run.
    for (int i = 0; i < kPreviewRuns; ++i) {
        auto* moment = dynamic_cast<TLabel*>(FindComponent("lblPreview" + IntToStr(i + 1)));
        auto* dates = dynamic_cast<TLabel*>(FindComponent("lblPreviewDates" + IntToStr(i + 1)));
        if (!moment || !dates) continue;
        AnsiString when, conditions;
        if (i < int(runs.size())) {
            when = DateToText(GetDateStyle(), separator, runs[i]) + FormatDateTime(" hh:nn", runs[i]);
            try {
                // The dates are resolved for the run's own day. If that fails, the row shows the
                // moment alone.
                conditions = PreviewDates(YMD(runs[i]));
            } catch (const std::exception&) {
                conditions.clear();
            }
        } else if (i == int(runs.size())) {
            if (i == 0)
                GetLangText("TfrmBaseOpt", "sNoRun", when, true, GB("(没有运行)"));
            else
                GetLangText("TfrmBaseOpt", "sNoLaterRun", when, true, GB("(以后没有运行)"));
        }
        moment->SetCaption(when);
        dates->SetCaption(conditions);
    }
}

// The preview stands right of the period page's groups: the window is made wide enough for it.
void TfrmBaseOpt::ShowPreviewRoom() {
    if (!gbPreview) return;
    // This is the form's width outside the page control, plus the preview's right edge, plus a
    // 16-pixel margin. Width 600, pgOption 580, preview left 400 and width 250 give 686. The
    // window only grows.
    int needed = Width() - pgOption->Width() + gbPreview->Left() + gbPreview->Width() + 16;
    if (Width() < needed) SetWidth(needed);
}

} // namespace qz
