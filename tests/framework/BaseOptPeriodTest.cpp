// The period page: the button down and up with the required list, the cycle modes and ranges, the
// checks on leaving its controls, the end date against the start in every date style, the dynamic
// dates of a window's date conditions and the periodic request they make.
#include "BaseOptTestWindow.h"
#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/QzRadioButton.h"
#include "controls/QzcEdit.h"
#include "controls/SelectPnl.h"
#include "platform/core/DateTime.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz::test {

// A job window with a date (edDay) and a date range (spDates) among its conditions.
class TfrmDatesProbe : public TfrmJobProbe {
    QZ_CLASS(TfrmDatesProbe)
public:
    explicit TfrmDatesProbe(TComponent* owner) : TfrmJobProbe(owner) {}
    // Both stay null until the form is built from kDatesResource; QZ_CLASS_INFO binds them by name
    // to the edDay and spDates objects there.
    TMaskEdit* edDay = nullptr;
    TSelectPanel* spDates = nullptr;

    // The option count is raised to 3 after the base definition, and the two overrides below fill
    // slots 2 and 3 themselves. AddDateFields names spDates before edDay, and the test later finds
    // that same order in cbocondition and FDynamicDates.
    void DefineModule() override {
        TfrmJobProbe::DefineModule();
        SetOptionCount(3);
        AddDateFields("spDates,edDay");
    }
    // Each row is [caption, control name]. When the base returns false, that result is passed on
    // and slots 2 and 3 are left untouched.
    bool GetOptionTexts(Variant& Texts, int Index) override {
        if (!TfrmJobProbe::GetOptionTexts(Texts, Index)) return false;
        Texts[2] = VarArrayOf({AnsiString("Day"), AnsiString("edDay")});
        Texts[3] = VarArrayOf({AnsiString("Dates"), AnsiString("spDates")});
        return true;
    }
    // Slot 2 gets edDay's text as DateToParam converts it, and slot 3 gets the panel's two edits
    // through PutRangeParam. The test later reads them back resolved for the run, e.g.
    // request[2][3][1] as 20261201.
    bool GetOptionValues(Variant& Values, int Index) override {
        if (!TfrmJobProbe::GetOptionValues(Values, Index)) return false;
        AnsiString day;
        DateToParam(edDay->Text(), day);
        Values[2] = day;
        PutRangeParam(spDates->BeginEdit->Text(), spDates->EndEdit->Text(), Values, 3);
        return true;
    }
};

namespace {

// The form resource is layered on the job window and adds edDay and a range-style spDates to the
// first option sheet.
const char kDatesResource[] = R"(inherited frmRovJob: TfrmDatesProbe
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object edDay: TMaskEdit
        Left = 8
        Top = 40
        Width = 85
        Height = 21
        TabOrder = 1
      end
      object spDates: TSelectPanel
        Left = 8
        Top = 70
        Width = 287
        Height = 52
        Caption = 'Dates'
        TabOrder = 2
        Style = sp_Range
      end
    end
  end
end
)";

// The fixed clock for every test is Wednesday 2026/12/09 09:15. The expected start dates and the
// first Monday run, 2026/12/14, are counted from it.
const TDateTime kNow = EncodeDate(2026, 12, 9) + EncodeTime(9, 15, 0, 0);
// One character of code 3 separates the fields of a dynamic-date entry.
const AnsiString S(1, '\x03');

// Puts S between the fields but not before the first, so Join({"a","b"}) is a, S, b. An empty list
// gives an empty string.
AnsiString Join(std::initializer_list<const char*> fields) {
    AnsiString text;
    for (const char* f : fields) text += (text.empty() ? "" : S) + f;
    return text;
}

} // namespace

// Registers the probe under its base with kDatesResource and binds the two named objects of that
// resource to the members.
QZ_CLASS_INFO(TfrmDatesProbe, TfrmJobProbe) {
    b.Resource(kDatesResource);
    b.Field("edDay", &TfrmDatesProbe::edDay);
    b.Field("spDates", &TfrmDatesProbe::spDates);
}

namespace {

class PeriodTest : public JobWindowTest {
protected:
    // Every test sees kNow as the current time; TearDown resets the clock with nullptr.
    void SetUp() override {
        JobWindowTest::SetUp();
        SetClock([] { return kNow; });
    }
    // dates_ is created with a null owner, so it is freed here, and only when a test made one.
    void TearDown() override {
        if (dates_) dates_->Free();
        SetClock(nullptr);
        JobWindowTest::TearDown();
    }

    // Module path, host object and HostParams(5) are all set before InitFromHost. Show then makes
    // the window visible for the clicks and focus changes the tests make.
    TfrmDatesProbe* NewDatesWindow() {
        dates_ = CreateForm<TfrmDatesProbe>(nullptr);
        dates_->SetModulePath("/opt/qz/RovanC.so");
        dates_->FHostObject = hostVariant;
        EXPECT_TRUE(dates_->InitFromHost(HostParams(5)));
        dates_->Show();
        return dates_;
    }

    // The period button pressed, as its click does it: down or up, then its handler.
    static void Press(TfrmBaseOpt* w) {
        // The state is toggled before Click because the handler acts on the new Down state. The
        // handler may put the button back up, as it does while a required condition is empty.
        w->btnPeriod->SetDown(!w->btnPeriod->Down());
        w->btnPeriod->Click();
    }

    // Set only by NewDatesWindow; TearDown frees it.
    TfrmDatesProbe* dates_ = nullptr;
};

TEST_F(PeriodTest, TheButtonMakesTheJobPeriodicAndReleasedGoesBackToTheQueue) {
    TfrmJobProbe* w = NewJobWindow();
    // The required list holds comma-separated entries, and edCode;Y;2 is one whole entry.
    w->SetRequiredFields("edCode;Y;2");
    // An empty required condition keeps the button up.
    Press(w);
    // edCode is still empty, so the press is undone and the period sheet stays hidden.
    EXPECT_FALSE(w->btnPeriod->Down());
    EXPECT_FALSE(w->tsPeriodOption->TabVisible());
    w->edCode->SetText("A1");
    Press(w);
    EXPECT_TRUE(w->btnPeriod->Down());
    EXPECT_TRUE(w->tsPeriodOption->TabVisible());
    EXPECT_EQ(w->pgOption->ActivePage(), w->tsPeriodOption);
    EXPECT_FALSE(w->grpGenTime->Enabled());
    EXPECT_TRUE(w->rdoExceptTime->Checked());
    // Both the start date and the run date default to today from the fixed clock, in the
    // yyyy/mm/dd style.
    EXPECT_EQ(w->meStartDate->Text(), "2026/12/09");
    EXPECT_EQ(w->edDate->Text(), "2026/12/09");
    // Every cycle count starts at 1, and every combo box starts at its first item.
    for (TSpinEdit* e : {w->meDay, w->meWeek, w->meMonth_M1, w->meMonth_D, w->meMonth_M2}) EXPECT_EQ(e->Text(), "1");
    for (TComboBox* c : {w->cboDayofWeek, w->cbo1Month_M2, w->cbo2Month_M2}) EXPECT_EQ(c->ItemIndex(), 0);
    // The daily cycle's meDay and the two dates are put in front of the module's entry.
    EXPECT_EQ(w->FRequiredFields, "meDay,meStartDate,edDate,edCode;Y;2");
    EXPECT_FALSE(w->gbDynamicFields->Enabled()); // no date condition
    // The request: bounds 0..4, the kind in lower case, no dynamic dates.
    ASSERT_TRUE(w->CollectParams());
    // With the button down the request has rows 0..4. Row 0 element 9 is the job kind, lower-case
    // r for a periodic job. Row 4 element 0 counts the dynamic dates, here 0.
    EXPECT_EQ(VarArrayHighBound(w->FResultParams, 1), 4);
    EXPECT_EQ(w->FResultParams[0][9].AsString(), "r");
    EXPECT_EQ(w->FResultParams[4][0].AsInteger(), 0);
    EXPECT_EQ(w->FResultParams[3][1].AsString(), "00:00");

    Press(w);
    EXPECT_FALSE(w->tsPeriodOption->TabVisible());
    EXPECT_EQ(w->pgOption->ActivePage(), w->tsOption1);
    EXPECT_TRUE(w->grpGenTime->Enabled());
    EXPECT_TRUE(w->rdoQueue->Checked());
    EXPECT_FALSE(w->pnlTime->Enabled());
    EXPECT_EQ(w->FRequiredFields, "edCode;Y;2");
    ASSERT_TRUE(w->CollectParams());
    // Once released, the request falls back to rows 0..2 and the kind becomes upper-case R.
    EXPECT_EQ(VarArrayHighBound(w->FResultParams, 1), 2);
    EXPECT_EQ(w->FResultParams[0][9].AsString(), "R");

    // Down again: the start is today again, the cycle chosen stays with its required controls.
    Press(w);
    // The weekly choice and the edited start survive a release and a second press. Only the start
    // is reset to today, and the required list follows the weekly cycle with meWeek.
    Application->Click(w->rdoEveryWeek);
    w->meStartDate->SetText("2027/01/05");
    Press(w);
    Press(w);
    EXPECT_TRUE(w->rdoEveryWeek->Checked());
    EXPECT_EQ(w->meStartDate->Text(), "2026/12/09");
    EXPECT_EQ(w->FRequiredFields, "meWeek,meStartDate,edDate,edCode;Y;2");
}

TEST_F(PeriodTest, EachCycleModeAndRangeShowsItsControlsAndRequiresThem) {
    TfrmJobProbe* w = NewJobWindow();
    w->SetRequiredFields("edCode;Y;2");
    w->edCode->SetText("A1");
    Press(w);
    // The cases run in order and each builds on the one before. The end-date range chosen with
    // rbCycleRang_3 is still set when rbEveryHour is clicked, so that list keeps meEndDate.
    // rbCycleRang_1 then drops the range entry.
    struct Case {
        TControl* button;
        TPanel* panel;
        const char* required;
    } cases[] = {
        {w->rdoEveryWeek, w->pnWeek, "edCode;Y;2,meWeek,meStartDate,edDate"},
        {w->rdoEveryMonth, w->pnMonth, "edCode;Y;2,meMonth_M1,meMonth_D,meStartDate,edDate"},
        {w->rdomonth_2, w->pnMonth, "edCode;Y;2,meMonth_M2,meStartDate,edDate"},
        {w->rbCycleRang_3, w->pnMonth, "edCode;Y;2,meMonth_M2,meStartDate,meEndDate,edDate"},
        {w->rbEveryHour, w->pnEveryHour, "edCode;Y;2,edEveryHour,meStartDate,meEndDate,edDate"},
        {w->rbCycleRang_2, w->pnEveryHour, "edCode;Y;2,edEveryHour,meStartDate,meCycleRang_2,edDate"},
        {w->rbCycleRang_1, w->pnEveryHour, "edCode;Y;2,edEveryHour,meStartDate,edDate"},
        {w->rdoEveryday, w->pnDay, "edCode;Y;2,meDay,meStartDate,edDate"},
    };
    // For each click, exactly the case's panel among the four must be visible.
    for (const Case& c : cases) {
        Application->Click(c.button);
        for (TPanel* p : {w->pnDay, w->pnWeek, w->pnMonth, w->pnEveryHour})
            EXPECT_EQ(p->Visible(), p == c.panel) << c.button->Name() << " " << p->Name();
        EXPECT_EQ(w->FRequiredFields, c.required) << c.button->Name();
    }
    // pnDay starts at Left 110. Once the hourly panel has been shown at 103,70, pnDay sits at 76.
    EXPECT_EQ(w->pnDay->Left(), 110);
    Application->Click(w->rbEveryHour);
    EXPECT_EQ(w->pnEveryHour->Left(), 103);
    EXPECT_EQ(w->pnEveryHour->Top(), 70);
    EXPECT_EQ(w->pnDay->Left(), 76);

    // Typing a number of runs or an end date chooses its range.
    w->meCycleRang_2->SetText("3");
    // Setting the text alone, with no click, checks the matching range button and sets
    // FRangeRequired to that control's name.
    EXPECT_TRUE(w->rbCycleRang_2->Checked());
    EXPECT_EQ(w->FRangeRequired, "meCycleRang_2");
    w->meEndDate->SetText("2027/01/01");
    EXPECT_TRUE(w->rbCycleRang_3->Checked());
    EXPECT_EQ(w->FRangeRequired, "meEndDate");
}

TEST_F(PeriodTest, LeavingAControlPutsItsValueRight) {
    TfrmJobProbe* w = NewJobWindow();
    Press(w);
    // Several edits share one exit handler; meDayExit, for instance, serves the day, week,
    // run-count and month-count edits.
    struct Case {
        TCustomEdit* edit;
        void (TfrmBaseOpt::*exit)(TObject*);
        const char* text;
        const char* result;
    } cases[] = {
        {w->meDay, &TfrmBaseOpt::meDayExit, "0", "1"},
        {w->meWeek, &TfrmBaseOpt::meDayExit, " x ", "1"},
        {w->meCycleRang_2, &TfrmBaseOpt::meDayExit, "", "1"},
        {w->meMonth_M2, &TfrmBaseOpt::meDayExit, "12", "12"},
        {w->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "0", "1"},
        {w->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "32", "31"},
        {w->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "31", "31"},
        {w->sePeriodHour, &TfrmBaseOpt::sePeriodHourExit, "x", "0"},
        {w->sePeriodMin, &TfrmBaseOpt::sePeriodHourExit, "45", "45"},
        {w->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0.0", "1"},
        {w->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "1.5", "1.5"},
        {w->seDay_B1, &TfrmBaseOpt::seDay_B1Exit, "-", "0"},
        {w->seDay2, &TfrmBaseOpt::seDay_B1Exit, "-3", "-3"},
    };
    // Counts below 1, blanks and non-numbers become 1. The month day is clamped to 1..31, so 32
    // becomes 31. A non-number hour becomes 0, and an hourly step of 0.0 becomes 1 while 1.5
    // stays. Day offsets keep negatives, and a lone "-" becomes 0. The handler is called through
    // the member pointer with the edit as sender.
    for (const Case& c : cases) {
        c.edit->SetText(c.text);
        (w->*c.exit)(c.edit);
        EXPECT_EQ(c.edit->Text(), c.result) << c.edit->Name() << " '" << c.text << "'";
    }

    // Hours: digits, backspace and one "." after a digit.
    struct Key {
        // Each case gives the text already in edEveryHour, the key pressed, and whether the key
        // press handler lets it through.
        const char* text;
        char key;
        bool taken;
    } keys[] = {{"", '5', true}, {"", '.', false}, {"1", '.', true}, {"1.5", '.', false},
                {"1", '\b', true}, {"1", 'a', false}, {"1", '-', false}};
    for (const Key& k : keys) {
        w->edEveryHour->SetText(k.text);
        char key = k.key;
        // key is passed by reference, and a refused key is set to 0, which the check reads as key
        // != 0.
        w->edEveryHourKeyPress(w->edEveryHour, key);
        EXPECT_EQ(key != 0, k.taken) << "'" << k.text << "' + " << int(k.key);
    }
}

TEST_F(PeriodTest, AnEndDateBeforeTheStartIsRefusedAsDatesInEveryStyle) {
    TfrmJobProbe* w = NewJobWindow();
    Press(w);
    // The end date is only compared once the end-date range is chosen.
    Application->Click(w->rbCycleRang_3);
    struct Case {
        const char* style;
        const char* start;
        const char* end;
        bool refused;
    } cases[] = {
        {"1", "2026/12/20", "2026/12/19", true},
        {"1", "2026/12/20", "2026/12/20", false},
        // month-day-year: as texts these sort the other way round
        {"2", "12/20/2026", "01/05/2027", false},
        {"2", "01/05/2027", "12/20/2026", true},
        {"3", "20/12/2026", "05/01/2027", false},
    };
    for (const Case& c : cases) {
        // Sys001 selects the date style. It is set before the edits are checked and filled, so
        // each case's texts are read in that case's style.
        w->FSysInfo->SetValue("Sys001", c.style);
        w->CheckDateControl(w->meStartDate, true);
        w->CheckDateControl(w->meEndDate, true);
        w->meStartDate->SetText(c.start);
        w->meEndDate->SetText(c.end);
        // ReportMessages("") empties FMessageItems for this case. FInvalid starts opposite to the
        // expected result, so the exit handler has to set it either way.
        w->ReportMessages("");
        w->FInvalid = !c.refused;
        w->meEndDateExit(w->meEndDate);
        EXPECT_EQ(w->FInvalid, c.refused) << c.start << " " << c.end;
        // A refusal records error 100082 with the caption of the range button and of lblPeriod11,
        // followed by "; ".
        EXPECT_EQ(w->FMessageItems, c.refused ? "E;100082;" + w->rbCycleRang_3->Caption() + ";" +
                                                    w->lblPeriod11->Caption() + "; "
                                              : "")
            << c.start << " " << c.end;
    }
    // Without the end-date range nothing is compared.
    Application->Click(w->rbCycleRang_1);
    // With rbCycleRang_1 the exit handler leaves FInvalid false whatever the dates are.
    w->FInvalid = false;
    w->meEndDateExit(w->meEndDate);
    EXPECT_FALSE(w->FInvalid);
}

TEST_F(PeriodTest, TheDateConditionsGetDynamicDatesResolvedInTheRequest) {
    TfrmDatesProbe* w = NewDatesWindow();
    // These typed dates are the window's own conditions. In the request they are replaced by dates
    // worked out from each run date.
    w->edDay->SetText("2026/01/15");
    w->spDates->BeginEdit->SetText("2026/01/01");
    w->spDates->EndEdit->SetText("2026/01/31");
    Press(w);
    ASSERT_TRUE(w->gbDynamicFields->Enabled());
    // cbocondition lists the date conditions by caption, Dates first as AddDateFields named it
    // first.
    ASSERT_EQ(w->cbocondition->Items()->Count(), 2);
    EXPECT_EQ(w->cbocondition->Items()->Strings(0), "Dates");
    EXPECT_EQ(w->cbocondition->Items()->Strings(1), "Day");
    // An entry holds its index and control name, then for each date a Y/N flag and four numbers,
    // and ends in D. A range has two such groups and a single date has one.
    EXPECT_EQ(w->FDynamicDates->Strings(0), Join({"0", "spDates", "N", "0", "0", "0", "0", "N", "0", "0", "0", "0", "D"}));
    EXPECT_EQ(w->FDynamicDates->Strings(1), Join({"1", "edDay", "N", "0", "0", "0", "0", "D"}));
    // A range shows pnSp and a single date shows pnEdit. The offset controls stay disabled until
    // that date's change box is ticked.
    EXPECT_TRUE(w->pnSp->Visible());
    EXPECT_FALSE(w->pnEdit->Visible());
    EXPECT_FALSE(w->seDay_B1->Enabled());

    // The range: from the first day of the run's month, to the run date itself.
    Application->Click(w->spChangeDate_B);
    EXPECT_TRUE(w->seDay_B1->Enabled());
    EXPECT_TRUE(w->seDay_B2->Enabled());
    // The enter handler runs first, as focusing would. As the single-date part shows, changes only
    // reach FDynamicDates after it.
    w->seDay_B1Enter(w->cboDay_B1);
    w->cboDay_B1->SetItemIndex(1);
    w->seDay_B1Change(w->cboDay_B1);
    w->cboDay_B2->SetItemIndex(1);
    w->cboDay_B2Change(w->cboDay_B2);
    // Item 1 of cboDay_B2 disables the end's offset edit seDay_B2.
    EXPECT_FALSE(w->seDay_B2->Enabled());
    // Ticking spChangeDate_E sets the second group's flag to Y while its numbers stay 0.
    Application->Click(w->spChangeDate_E);
    EXPECT_EQ(w->FDynamicDates->Strings(0), Join({"0", "spDates", "Y", "0", "1", "1", "0", "Y", "0", "0", "0", "0", "D"}));

    // The single date: a week back, then two days on. Values typed before the focus came are not kept.
    w->cbocondition->SetItemIndex(1);
    w->cboconditionChange(w->cbocondition);
    EXPECT_FALSE(w->pnSp->Visible());
    EXPECT_TRUE(w->pnEdit->Visible());
    // The 5 is typed before edChangeDate is ticked and before the enter handler, so it is not
    // stored.
    w->seDay1->SetText("5");
    EXPECT_EQ(w->FDynamicDates->Strings(1), Join({"1", "edDay", "N", "0", "0", "0", "0", "D"}));
    Application->Click(w->edChangeDate);
    w->seDay1Enter(w->seDay1);
    w->seDay1->SetText("-1");
    w->seDay2->SetText("2");
    // -1 and 2 land as the first and fourth numbers of the group.
    EXPECT_EQ(w->FDynamicDates->Strings(1), Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D"}));

    // Back to the range: its entry is shown as stored.
    w->cbocondition->SetItemIndex(0);
    // Switching back reloads the controls from the stored range entry.
    w->cboconditionChange(w->cbocondition);
    EXPECT_TRUE(w->spChangeDate_B->Checked());
    EXPECT_EQ(w->cboDay_B1->ItemIndex(), 1);
    EXPECT_EQ(w->cboDay_B2->ItemIndex(), 1);

    // Weekly on Monday from Wednesday 2026/12/09: the first run is 2026/12/14.
    Application->Click(w->rdoEveryWeek);
    // Monday is item 1 of cboDayofWeek. The first Monday from Wednesday 2026/12/09 is five days
    // on, 2026/12/14.
    w->cboDayofWeek->SetItemIndex(1);
    ASSERT_TRUE(w->CollectParams());
    const Variant& request = w->FResultParams;
    ASSERT_EQ(VarArrayHighBound(request, 1), 4);
    EXPECT_EQ(w->FFirstRunDate, "20261214");
    // edDay is resolved from the first run: 2026/12/14 a week back is 2026/12/07, and two days on
    // is 2026/12/09. The range runs from the month's first day, 20261201, to the run date itself.
    EXPECT_EQ(request[2][2].AsString(), "20261209");
    EXPECT_EQ(request[2][3][1].AsString(), "20261201");
    EXPECT_EQ(request[2][3][2].AsString(), "20261214");
    EXPECT_EQ(request[3][0].AsString(), "Y");
    EXPECT_EQ(request[3][2][0].AsInteger(), 1);
    EXPECT_EQ(request[3][3][0].AsString(), "20261209");
    // Row 4 holds the count of dynamic dates, then each entry with its condition slot appended: 3
    // for spDates, 2 for edDay.
    EXPECT_EQ(request[4][0].AsInteger(), 2);
    EXPECT_EQ(request[4][1].AsString(), Join({"0", "spDates", "Y", "0", "1", "1", "0", "Y", "0", "0", "0", "0", "D", "3"}));
    EXPECT_EQ(request[4][2].AsString(), Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D", "2"}));
    // A second request from the open window appends the index again; the first one counts.
    ASSERT_TRUE(w->CollectParams());
    // A second CollectParams on the same window appends the slot to the stored entry again, so
    // edDay's entry now ends in 2, 2. Its value in row 2 is unchanged.
    EXPECT_EQ(w->FResultParams[4][2].AsString(), Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D", "2", "2"}));
    EXPECT_EQ(w->FResultParams[2][2].AsString(), "20261209");

    // The preview: the next runs with the dates as each will have them.
    w->UpdatePreview();
    // The next three runs are weekly Mondays. The second one, 2026/12/21, gives a range ending
    // that day, and a single date of a week back plus two days, 2026/12/16.
    EXPECT_EQ(w->PlannedRuns(3), (std::vector<TDateTime>{EncodeDate(2026, 12, 14), EncodeDate(2026, 12, 21),
                                                           EncodeDate(2026, 12, 28)}));
    // The preview labels are found by name, and the cast takes each to be a TLabel.
    auto caption = [&](const char* name) {
        return dynamic_cast<TLabel*>(w->FindComponent(name))->Caption();
    };
    EXPECT_EQ(caption("lblPreview2"), "2026/12/21 00:00");
    EXPECT_EQ(caption("lblPreviewDates2"), "Dates 2026/12/01 - 2026/12/21; Day 2026/12/16");
}

TEST_F(PeriodTest, TheNextRunDateOfEachCycle) {
    // Each case gives the last run as yyyymmdd, the cycle as [kind, settings], and the expected
    // next run. Kind 3 gives an empty string.
    struct Case {
        const char* run;
        Variant cycle;
        const char* next;
    } cases[] = {
        {"20261230", VarArrayOf({0, "3"}), "20270102"},
        {"20261214", VarArrayOf({1, VarArrayOf({"2", 1})}), "20261228"},
        // a day the next month lacks: its last day, and the day again after it
        {"20270131", VarArrayOf({2, VarArrayOf({0, "1", "31"})}), "20270228"},
        {"20270228", VarArrayOf({2, VarArrayOf({0, "1", "31"})}), "20270331"},
        {"20280131", VarArrayOf({2, VarArrayOf({0, "1", "29"})}), "20280229"},
        {"20261231", VarArrayOf({2, VarArrayOf({0, "2", "31"})}), "20270228"},
        // the last Friday and the first Monday
        {"20270129", VarArrayOf({2, VarArrayOf({1, "1", 4, 5})}), "20270226"},
        {"20261207", VarArrayOf({2, VarArrayOf({1, "1", 0, 1})}), "20270104"},
        {"20261209", VarArrayOf({3, 1.5}), ""},
    };
    // For example, kind 0 with "3" adds three days, taking 2026/12/30 to 2027/01/02. Kind 1 with
    // "2" and Monday adds two weeks, taking 2026/12/14 to 2026/12/28.
    for (const Case& c : cases) EXPECT_EQ(NextRunDate(c.run, c.cycle), c.next) << c.run << " " << c.next;
}

} // namespace
} // namespace qz::test
