// The period page of the job-options window: the period button, the cycle mode and range with their
// required controls, the checks on leaving its controls, and the first run moment on the system page.
#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/QzRadioButton.h"
#ifndef QZ_SMALL
#include "controls/QzcEdit.h"
#endif
#include "framework/BaseOpt.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

#ifndef QZ_SMALL
// The cycle code BuildCycle writes for the hourly mode.
constexpr int kHourlyCycle = 3;
#endif

// Joins the non-empty parts with commas; for example {"a", "", "b"} gives "a,b", and all-empty
// parts give "".
AnsiString JoinNonEmpty(std::initializer_list<AnsiString> parts) {
    AnsiString list;
    for (const AnsiString& part : parts)
        if (!part.empty()) list += (list.empty() ? "" : ",") + part;
    return list;
}

// For example " 5 " and "-2" pass, while "0", "" and "x" do not.
bool IsNonZeroInteger(const AnsiString& text) {
    int n = 0;
    return TryStrToInt(Trim(text), n) && n != 0;
}

TCustomEdit* EditOf(TObject* sender) {
    return dynamic_cast<TCustomEdit*>(sender);
}

} // namespace

// Today in the user's date style and separator, the form the date controls show.
AnsiString TfrmBaseOpt::TodayText() {
    AnsiString separator;
    GetDateSeparator(separator);
    return DateToText(GetDateStyle(), separator, Date());
}

void TfrmBaseOpt::PeriodRequiredChanged() {
    // The job's required controls are rebuilt from four parts, and every handler that changes one
    // part calls this. For example, saved "A", cycle "meDay,meStartDate" and two empty parts give
    // "A,meDay,meStartDate".
    SetJobOptionRequired(JoinNonEmpty({FSavedRequired, FCycleRequired, FRangeRequired, FRunModeRequired}));
    UpdatePreview();
}

// The period button.

void TfrmBaseOpt::btnPeriodClick(TObject*) {
    if (btnPeriod->Down()) {
        try {
            pnEdit->SetVisible(false);
            if (Panel1->CanFocus()) Panel1->SetFocus();
            tsPeriodOption->SetTabVisible(true);
            // The form's required list is saved only on the first open, so later opens keep it.
            // The three panels are put where ShowCyclePanel places them for their modes.
            if (FFirstPeriodOpen) {
                FSavedRequired = FRequiredFields;
                for (TControl* panel : {static_cast<TControl*>(pnDay), static_cast<TControl*>(pnWeek),
                                        static_cast<TControl*>(pnMonth)})
                    panel->SetBounds(110, 13, panel->Width(), panel->Height());
            }
            // Must run after the first-open block above, because BuildDynamicDates clears
            // FFirstPeriodOpen.
            BuildDynamicDates();
            pgOption->SetActivePage(tsPeriodOption);
            // A periodic job takes its time from sePeriodHour and sePeriodMin, which
            // pgOptionChange copies to the system page, so the own time group is disabled.
            grpGenTime->SetEnabled(false);
            rdoExceptTime->SetChecked(true);
            CheckDateControl(edDate, true);
            // The system page's date starts as the cycle's start date.
            edDate->SetText(meStartDate->Text());
            SetJobOptionRequired(JobOptionRequired());
            UpdatePreview();
        } catch (const std::exception&) {
            // The page stays as far as it was prepared.
        }
        return;
    }
    // With the button up, the job is no longer periodic: the period page is hidden and queued
    // running is chosen.
    pnEdit->SetVisible(false);
    tsPeriodOption->SetTabVisible(false);
    pgOption->SetActivePage(pgOption->Pages(0));
    grpGenTime->SetEnabled(true);
    rdoQueue->SetChecked(true);
    rdoQueueClick(rdoQueue);
    // Drops the saved, cycle and range parts and leaves only the run-mode part.
    SetJobOptionRequired(FRunModeRequired);
}

// The first preparation's defaults of the cycle, and the start date of every preparation.
void TfrmBaseOpt::PrepareCycle() {
    // Only the first preparation resets the combos to their first item and the spins to "1".
    if (FFirstPeriodOpen) {
        for (TComboBox* combo : {cboDayofWeek, cbo1Month_M2, cbo2Month_M2}) combo->SetItemIndex(0);
        for (TSpinEdit* edit : {meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2}) edit->SetText("1");
    }
    CheckDateControl(meStartDate, true);
    // Every preparation sets the start date back to today.
    meStartDate->SetText(TodayText());
    // The daily default; on later opens the checked mode's handler below replaces it.
    FCycleRequired = "meDay,meStartDate";
    // The first open stops here, with daily values and no handler run.
    if (FFirstPeriodOpen) return;
    if (rdoEveryday->Checked()) {
        rdoEverydayClick(rdoEveryday);
    } else if (rdoEveryWeek->Checked()) {
        rdoEveryWeekClick(rdoEveryWeek);
    } else if (rdoEveryMonth->Checked()) {
        rdoEveryMonthClick(rdoEveryMonth);
        // The month choice's handler runs after the month handler because both set FCycleRequired,
        // and the second choice's list "meMonth_M2,meStartDate" must win.
        if (rdomonth_1->Checked())
            rdomonth_1Click(rdomonth_1);
        else
            rdomonth_2Click(rdomonth_2);
#ifndef QZ_SMALL
    } else {
        rbEveryHourClick(rbEveryHour);
#endif
    }
}

// The cycle mode.

void TfrmBaseOpt::ShowCyclePanel(TPanel* Panel, int Left, int Top) {
#ifndef QZ_SMALL
    // Every other cycle panel is hidden, so only one shows.
    for (TPanel* p : {pnDay, pnWeek, pnMonth, pnEveryHour})
#else
    for (TPanel* p : {pnDay, pnWeek, pnMonth})
#endif
        if (p != Panel) p->SetVisible(false);
    Panel->SetBounds(Left, Top, Panel->Width(), Panel->Height());
    Panel->SetVisible(true);
}

void TfrmBaseOpt::rdoEverydayClick(TObject*) {
    ShowCyclePanel(pnDay, 110, 13);
    FCycleRequired = "meDay,meStartDate";
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rdoEveryWeekClick(TObject*) {
    ShowCyclePanel(pnWeek, 110, 13);
    FCycleRequired = "meWeek,meStartDate";
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rdoEveryMonthClick(TObject*) {
    ShowCyclePanel(pnMonth, 110, 13);
    FCycleRequired = "meMonth_M1,meMonth_D,meStartDate";
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rdomonth_1Click(TObject*) {
    FCycleRequired = "meMonth_M1,meMonth_D,meStartDate";
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rdomonth_2Click(TObject*) {
    FCycleRequired = "meMonth_M2,meStartDate";
    PeriodRequiredChanged();
}

#ifndef QZ_SMALL
void TfrmBaseOpt::rbEveryHourClick(TObject*) {
    ShowCyclePanel(pnEveryHour, 103, 70);
    // pnDay was hidden by the line above and is moved to 76,12; rdoEverydayClick puts it back to
    // 110,13.
    pnDay->SetBounds(76, 12, pnDay->Width(), pnDay->Height());
    FCycleRequired = "edEveryHour,meStartDate";
    PeriodRequiredChanged();
}
#endif

// The cycle range.

void TfrmBaseOpt::rbCycleRang_1Click(TObject*) {
    // Without an end no range control is required.
    FRangeRequired.clear();
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rbCycleRang_2Click(TObject*) {
    FRangeRequired = "meCycleRang_2";
    PeriodRequiredChanged();
}

void TfrmBaseOpt::rbCycleRang_3Click(TObject*) {
    FRangeRequired = "meEndDate";
    PeriodRequiredChanged();
}

// Typing a number of runs or an end date chooses its range (its click handler runs when the choice
// changes).
void TfrmBaseOpt::meCycleRang_2Change(TObject*) {
    if (rbCycleRang_2->Checked()) return UpdatePreview();
    rbCycleRang_2->SetChecked(true);
}

void TfrmBaseOpt::meEndDateChange(TObject*) {
    if (rbCycleRang_3->Checked()) return UpdatePreview();
    rbCycleRang_3->SetChecked(true);
}

// The shared change handler of the period values that only refresh the preview.
void TfrmBaseOpt::PeriodValueChange(TObject*) {
    UpdatePreview();
}

// Checks on leaving a control.

void TfrmBaseOpt::meDayExit(TObject* Sender) {
    // For example "0", "" or "x" become "1".
    if (TCustomEdit* edit = EditOf(Sender); edit && !IsNonZeroInteger(edit->Text())) edit->SetText("1");
}

void TfrmBaseOpt::meMonth_DExit(TObject* Sender) {
    TCustomEdit* edit = EditOf(Sender);
    if (!edit) return;
    // For example "0" becomes "1" and "45" becomes "31", while "-3" is non-zero and below 32, so
    // it stays.
    if (!IsNonZeroInteger(edit->Text()))
        edit->SetText("1");
    else if (StrToInt(Trim(edit->Text())) >= 32)
        edit->SetText("31");
}

void TfrmBaseOpt::sePeriodHourExit(TObject* Sender) {
    // A zero, empty or non-number hour becomes "0".
    if (TCustomEdit* edit = EditOf(Sender); edit && !IsNonZeroInteger(edit->Text())) edit->SetText("0");
}

#ifndef QZ_SMALL
void TfrmBaseOpt::edEveryHourExit(TObject*) {
    // For example "0", "" and "abc" become "1", while "0.5" stays.
    if (StrToFloatDefault(Trim(edEveryHour->Text()), 0) == 0) edEveryHour->SetText("1");
}

void TfrmBaseOpt::edEveryHourKeyPress(TObject*, char& Key) {
    // Digits and backspace pass. A dot passes only after some text and when there is no dot yet,
    // so ".5" cannot be typed from an empty box. Any other key is set to 0, which drops it.
    if ((Key >= '0' && Key <= '9') || Key == '\b') return;
    const AnsiString& text = edEveryHour->Text();
    if (Key == '.' && !text.empty() && text.find('.') == AnsiString::npos) return;
    Key = 0;
}
#endif

void TfrmBaseOpt::meEndDateExit(TObject*) {
    // Not while its message is open: the focus coming back from it leaves the end date again.
    if (!rbCycleRang_3->Checked() || FCheckingDate) return;
    // Compared as dates: the displayed texts sort by their first field, which is not the year in
    // every date style.
    AnsiString start, end;
    DateToParam(meStartDate->Text(), start);
    DateToParam(meEndDate->Text(), end);
    // An unreadable date on either side leaves FInvalid as it was.
    if (!IsValidYMD(start) || !IsValidYMD(end)) return;
    // Both texts are 8-digit YYYYMMDD, so comparing them as strings orders them as dates; for
    // example "20240131" < "20240201".
    if (end < start) {
        FCheckingDate = true;
        try {
            ReportMessages("E;100082;" + rbCycleRang_3->Caption() + ";" + lblPeriod11->Caption());
            if (meEndDate->CanFocus()) meEndDate->SetFocus();
        } catch (...) {
            FCheckingDate = false;
            throw;
        }
        FCheckingDate = false;
        // After the focus is back: entering the date field clears the flag.
        FInvalid = true;
    } else {
        FInvalid = false;
    }
}

void TfrmBaseOpt::tsPeriodOptionShow(TObject*) {
    // Keeps the window at least 538 by 424 while the period page shows.
    if (Height() < 424) SetHeight(424);
    if (Width() < 538) SetWidth(538);
    ShowPreviewRoom();
}

// The first run moment on the system page.
void TfrmBaseOpt::pgOptionChange(TObject* Sender) {
    TfrmBaseGene::pgOptionChange(Sender);
    // The base handler always runs; only a periodic job fills the first run moment.
    if (!IsPeriodic()) return;
    try {
        BuildCycle();
        AnsiString start;
        DateToParam(meStartDate->Text(), start);
        // FirstRunDate gives "" for an unreadable start or for a cycle code other than 0..2.
        AnsiString first = FirstRunDate(start, FCycle);
        CheckDateControl(edDate, true);
#ifndef QZ_SMALL
        // FirstRunDate has no case for the hourly code, so the first run is shown as now: today
        // with the current hour and minute.
        if (FCycle[0].AsInteger() == kHourlyCycle) {
            edDate->SetText(TodayText());
            edHour->SetText(FormatDateTime("hh", Now()));
            edMin->SetText(FormatDateTime("nn", Now()));
            return;
        }
#endif
        AnsiString separator;
        GetDateSeparator(separator);
        edDate->SetText(DateToText(GetDateStyle(), separator, YMDToDate(first)));
        // The time comes from the period page's own hour and minute.
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
    } catch (const std::exception&) {
        // The system page keeps what it showed.
    }
}

// Request element 3.
Variant TfrmBaseOpt::BuildSchedule() {
    // FCycle is refreshed from the controls before it goes into the request.
    BuildCycle();
    AnsiString start, end;
    DateToParam(meStartDate->Text(), start);
    Variant range;
    // The three range forms: {start, 0} has no end, {start, 1, runs text} ends after that many
    // runs, and {start, 2, end as YYYYMMDD} ends on a date.
    if (rbCycleRang_1->Checked()) {
        range = VarArrayOf({start, 0});
    } else if (rbCycleRang_2->Checked()) {
        range = VarArrayOf({start, 1, meCycleRang_2->Text()});
    } else {
        DateToParam(meEndDate->Text(), end);
        range = VarArrayOf({start, 2, end});
    }
    // For example hour 9 and minute 5 give "09:05".
    AnsiString time = Format("%.2d:%.2d", {sePeriodHour->Value(), sePeriodMin->Value()});
    return VarArrayOf({AnsiString("Y"), time, FCycle, range});
}

void TfrmBaseOpt::BuildPeriodInfo(ClassBuilder<TfrmBaseOpt>& b) {
    // Registers each period-page control and handler with the class builder by name, including the
    // dynamic-date members of BaseOptDynamicDates.cpp; the hourly members are registered only when
    // QZ_SMALL is not defined.
    b.Field("btnPeriod", &TfrmBaseOpt::btnPeriod);
    b.Field("tsPeriodOption", &TfrmBaseOpt::tsPeriodOption);
    b.Field("sePeriodHour", &TfrmBaseOpt::sePeriodHour);
    b.Field("sePeriodMin", &TfrmBaseOpt::sePeriodMin);
    b.Field("gbCycleStyle", &TfrmBaseOpt::gbCycleStyle);
    b.Field("rdoEveryday", &TfrmBaseOpt::rdoEveryday);
    b.Field("rdoEveryWeek", &TfrmBaseOpt::rdoEveryWeek);
    b.Field("rdoEveryMonth", &TfrmBaseOpt::rdoEveryMonth);
#ifndef QZ_SMALL
    b.Field("rbEveryHour", &TfrmBaseOpt::rbEveryHour);
#endif
    b.Field("pnDay", &TfrmBaseOpt::pnDay);
    b.Field("meDay", &TfrmBaseOpt::meDay);
    b.Field("pnWeek", &TfrmBaseOpt::pnWeek);
    b.Field("meWeek", &TfrmBaseOpt::meWeek);
    b.Field("cboDayofWeek", &TfrmBaseOpt::cboDayofWeek);
    b.Field("pnMonth", &TfrmBaseOpt::pnMonth);
    b.Field("rdomonth_1", &TfrmBaseOpt::rdomonth_1);
    b.Field("meMonth_M1", &TfrmBaseOpt::meMonth_M1);
    b.Field("meMonth_D", &TfrmBaseOpt::meMonth_D);
    b.Field("rdomonth_2", &TfrmBaseOpt::rdomonth_2);
    b.Field("meMonth_M2", &TfrmBaseOpt::meMonth_M2);
    b.Field("cbo1Month_M2", &TfrmBaseOpt::cbo1Month_M2);
    b.Field("cbo2Month_M2", &TfrmBaseOpt::cbo2Month_M2);
#ifndef QZ_SMALL
    b.Field("pnEveryHour", &TfrmBaseOpt::pnEveryHour);
    b.Field("edEveryHour", &TfrmBaseOpt::edEveryHour);
#endif
    b.Field("gbCycleRang", &TfrmBaseOpt::gbCycleRang);
    b.Field("lblPeriod11", &TfrmBaseOpt::lblPeriod11);
    b.Field("meStartDate", &TfrmBaseOpt::meStartDate);
    b.Field("btnStartDate", &TfrmBaseOpt::btnStartDate);
    b.Field("rbCycleRang_1", &TfrmBaseOpt::rbCycleRang_1);
    b.Field("rbCycleRang_2", &TfrmBaseOpt::rbCycleRang_2);
    b.Field("meCycleRang_2", &TfrmBaseOpt::meCycleRang_2);
    b.Field("rbCycleRang_3", &TfrmBaseOpt::rbCycleRang_3);
    b.Field("meEndDate", &TfrmBaseOpt::meEndDate);
    b.Field("btnEndDate", &TfrmBaseOpt::btnEndDate);
    b.Field("gbDynamicFields", &TfrmBaseOpt::gbDynamicFields);
    b.Field("cbocondition", &TfrmBaseOpt::cbocondition);
    b.Field("pnSp", &TfrmBaseOpt::pnSp);
    b.Field("spChangeDate_B", &TfrmBaseOpt::spChangeDate_B);
    b.Field("seDay_B1", &TfrmBaseOpt::seDay_B1);
    b.Field("cboDay_B1", &TfrmBaseOpt::cboDay_B1);
    b.Field("cboDay_B2", &TfrmBaseOpt::cboDay_B2);
    b.Field("seDay_B2", &TfrmBaseOpt::seDay_B2);
    b.Field("spChangeDate_E", &TfrmBaseOpt::spChangeDate_E);
    b.Field("seDay_E1", &TfrmBaseOpt::seDay_E1);
    b.Field("cboDay_E1", &TfrmBaseOpt::cboDay_E1);
    b.Field("cboDay_E2", &TfrmBaseOpt::cboDay_E2);
    b.Field("seDay_E2", &TfrmBaseOpt::seDay_E2);
    b.Field("pnEdit", &TfrmBaseOpt::pnEdit);
    b.Field("edChangeDate", &TfrmBaseOpt::edChangeDate);
    b.Field("seDay1", &TfrmBaseOpt::seDay1);
    b.Field("cboDay1", &TfrmBaseOpt::cboDay1);
    b.Field("cboDay2", &TfrmBaseOpt::cboDay2);
    b.Field("seDay2", &TfrmBaseOpt::seDay2);
    b.Field("gbPreview", &TfrmBaseOpt::gbPreview);
    b.Method("btnPeriodClick", &TfrmBaseOpt::btnPeriodClick);
    b.Method("rdoEverydayClick", &TfrmBaseOpt::rdoEverydayClick);
    b.Method("rdoEveryWeekClick", &TfrmBaseOpt::rdoEveryWeekClick);
    b.Method("rdoEveryMonthClick", &TfrmBaseOpt::rdoEveryMonthClick);
#ifndef QZ_SMALL
    b.Method("rbEveryHourClick", &TfrmBaseOpt::rbEveryHourClick);
#endif
    b.Method("rdomonth_1Click", &TfrmBaseOpt::rdomonth_1Click);
    b.Method("rdomonth_2Click", &TfrmBaseOpt::rdomonth_2Click);
    b.Method("rbCycleRang_1Click", &TfrmBaseOpt::rbCycleRang_1Click);
    b.Method("rbCycleRang_2Click", &TfrmBaseOpt::rbCycleRang_2Click);
    b.Method("rbCycleRang_3Click", &TfrmBaseOpt::rbCycleRang_3Click);
    b.Method("meCycleRang_2Change", &TfrmBaseOpt::meCycleRang_2Change);
    b.Method("meEndDateChange", &TfrmBaseOpt::meEndDateChange);
    b.Method("meDayExit", &TfrmBaseOpt::meDayExit);
    b.Method("meMonth_DExit", &TfrmBaseOpt::meMonth_DExit);
    b.Method("sePeriodHourExit", &TfrmBaseOpt::sePeriodHourExit);
#ifndef QZ_SMALL
    b.Method("edEveryHourExit", &TfrmBaseOpt::edEveryHourExit);
    b.Method("edEveryHourKeyPress", &TfrmBaseOpt::edEveryHourKeyPress);
#endif
    b.Method("meEndDateExit", &TfrmBaseOpt::meEndDateExit);
    b.Method("tsPeriodOptionShow", &TfrmBaseOpt::tsPeriodOptionShow);
    b.Method("pgOptionChange", &TfrmBaseOpt::pgOptionChange);
    b.Method("cboconditionChange", &TfrmBaseOpt::cboconditionChange);
    b.Method("spChangeDate_BClick", &TfrmBaseOpt::spChangeDate_BClick);
    b.Method("spChangeDate_EClick", &TfrmBaseOpt::spChangeDate_EClick);
    b.Method("edChangeDateClick", &TfrmBaseOpt::edChangeDateClick);
    b.Method("cboDay2Change", &TfrmBaseOpt::cboDay2Change);
    b.Method("cboDay_B2Change", &TfrmBaseOpt::cboDay_B2Change);
    b.Method("cboDay_E2Change", &TfrmBaseOpt::cboDay_E2Change);
    b.Method("seDay1Change", &TfrmBaseOpt::seDay1Change);
    b.Method("seDay_B1Change", &TfrmBaseOpt::seDay_B1Change);
    b.Method("seDay1Enter", &TfrmBaseOpt::seDay1Enter);
    b.Method("seDay_B1Enter", &TfrmBaseOpt::seDay_B1Enter);
    b.Method("seDay_B1Exit", &TfrmBaseOpt::seDay_B1Exit);
    b.Method("PeriodValueChange", &TfrmBaseOpt::PeriodValueChange);
}

} // namespace qz
