// Job submission of the job-options window.
#include "framework/BaseOpt.h"

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "support/LibStrs.h"

namespace qz {

// A periodic job adds the schedule (element 3) and the dynamic-date list (element 4), and its condition
// values come resolved against the first run date.
bool TfrmBaseOpt::CollectParams() {
    if (!TfrmBaseGene::CollectParams()) return false;
    if (!IsPeriodic()) return true;
    try {
        Variant schedule = BuildSchedule();
        Variant list = BuildDynamicDateList(FResultParams[1]);
        Variant work = VarArrayCreate({1, 3}, varVariant);
        work[1] = FResultParams[2];
        work[2] = schedule;
        work[3] = list;
        AnsiString runDate = FFirstRunDate;
#ifndef QZ_SMALL
        // An hourly job has no first run date; its dates move from the day it starts.
        if (FCycle[0].AsInteger() == 3) runDate = FormatDateTime("yyyymmdd", Now());
#endif
        Variant values = ApplyDynamicDates(work, runDate);
        // Condition values that could not be resolved are not sent in place of the conditions.
        if (!VarIsArray(values)) {
            ReportMessages("E;000030");
            return false;
        }
        FResultParams[2] = values;
        VarArrayRedim(FResultParams, 4);
        FResultParams[3] = schedule;
        FResultParams[4] = list;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseOpt::btnOkClick(TObject* Sender) {
    TfrmBaseGene::btnOkClick(Sender);
    if (!CollectParams()) return;
    FResultParams = VarFromCodePage(FResultParams, 936);
    AnsiString answer;
    try {
        answer = VarToStr(FServerObject.Call("Request", {FResultParams}));
    } catch (const std::exception&) {
        answer = "ERROR";
    }
    if (!SameText(answer, "ERROR")) {
        ReportMessages((FShowConfirmation ? "I;000004;" : "I;-000004;") + answer);
        FOutcomeCode = 1;
        FOutcomeValue = answer;
        if (FCloseAfterOk) Close();
        return;
    }
    AnsiString why;
    try {
        why = VarToStr(FServerObject.Call("ErrorDescript", {}));
    } catch (const std::exception& e) {
        why = e.what();
    }
    ReportMessages("E;000013;" + why);
}

} // namespace qz
