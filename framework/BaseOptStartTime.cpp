// When a job starts: the run mode and start moment of the environment.
#include "controls/PropUtils.h"
#include "controls/QzRadioButton.h"
#include "framework/BaseOpt.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Spin.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

#ifndef QZ_SMALL
// The value of FCycle[0] for an hourly cycle, whose start is the current moment.
constexpr int kHourlyCycle = 3;

// Reads the "Checked" property by name. A missing component counts as unticked.
bool Checked(const TComponent* c) {
    return c && GetOrdPropByName(c, "Checked") != 0;
}
#endif

} // namespace

// For a periodic job, BuildCycle fills FCycle, and the first run date is kept in FFirstRunDate for
// CollectParams. The period's hour and minute are copied into edHour and edMin. StrToInt throws on
// text that is not a number, and GetEnvironment catches it.
bool TfrmBaseOpt::StartMoment(TDateTime& Start) {
    TDateTime date = 0;
    bool hourly = false;
    if (IsPeriodic()) {
        BuildCycle();
        AnsiString first;
        DateToParam(GetStrPropByName(FindComponent("meStartDate"), "Text"), first);
#ifndef QZ_SMALL
        hourly = FCycle[0].AsInteger() == kHourlyCycle;
#endif
        FFirstRunDate = FirstRunDate(first, FCycle);
        date = YMDToDate(FFirstRunDate);
        edHour->SetText(GetStrPropByName(FindComponent("sePeriodHour"), "Text"));
        edMin->SetText(GetStrPropByName(FindComponent("sePeriodMin"), "Text"));
        edSec->SetText("00");
    } else {
        AnsiString separator;
        GetDateSeparator(separator);
        date = TextToDate(edDate->Text(), GetDateStyle(), separator);
    }
    TDateTime time = EncodeTime(StrToInt(Trim(edHour->Text())), StrToInt(Trim(edMin->Text())),
                                StrToInt(Trim(edSec->Text())), 0);
    // The time fields are parsed before this point, so a bad hour still throws even for an hourly
    // job.
    if (hourly) {
        Start = Now();
        return true;
    }
    // A date that reads as none would start the job at the beginning of the calendar.
    if (date == 0) return false;
    Start = date + time;
    return true;
}

// Env[10] holds the run mode: 0 for the queue, 1 for real time, 2 for a given moment. Env[11]
// holds the moment, which is now unless a start was given. A start that cannot be read sets the
// mode back to 0, reports "E;000005" and returns false.
bool TfrmBaseOpt::GetEnvironment(Variant& Env, int Count) {
    if (!TfrmBaseGene::GetEnvironment(Env, Count)) return false;
    ShortDateFormat = "yyyy/mm/dd";
    if (IsPeriodic()) Env[9] = LowerCase(FJobKind);
    Env[11] = VarFromDateTime(Now());
    if (rdoQueue->Checked()) {
        Env[10] = 0;
    } else if (rdoRealTime->Checked()) {
        Env[10] = 1;
    } else {
        Env[10] = 2;
        TDateTime start = 0;
        bool read = false;
        try {
            read = StartMoment(start);
        } catch (const std::exception&) {
            read = false;
        }
        if (!read) {
            Env[10] = 0;
            AnsiString date, time;
            GetMessageText("I", "000009", date);
            GetMessageText("I", "000010", time);
            ReportMessages("E;000005;" + date + time);
            return false;
        }
        Env[11] = VarFromDateTime(start);
    }
#ifndef QZ_SMALL
    // The notification XML is sent only when a chkNotify component exists and is ticked.
    TComponent* notify = FindComponent("chkNotify");
    Env[12] = Checked(notify) ? FNotifyXml : AnsiString();
#else
    // No recipients: nobody is notified.
    Env[12] = AnsiString();
#endif
    return true;
}

} // namespace qz
