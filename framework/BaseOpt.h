#pragma once
// The job-options window: when the job runs (real time, the job queue or a given moment), the
// required fields of the job options beside the module's own, the module's server object with the
// user's rights, and the submission of the job with its number as the window's outcome.
#include "framework/BaseGene.h"

namespace qz {

class TGroupBox;
class TQzRadioButton;
class TSpinEdit;
class TSpeedButton;
class TBitBtn;
class TComboBox;
#ifndef QZ_SMALL
class TQzEdit;
#endif
struct TDynamicDateControls;
class TBitCheckBox;
class TCheckBox;

class TfrmBaseOpt : public TfrmBaseGene {
    QZ_CLASS(TfrmBaseOpt)
public:
    explicit TfrmBaseOpt(TComponent* owner) : TfrmBaseGene(owner) {}

    // Components of the form resource: the run mode on the system page, the OK menu on the button
    // panel.
    TGroupBox* grpGenTime = nullptr;
    TQzRadioButton* rdoRealTime = nullptr;
    TQzRadioButton* rdoQueue = nullptr;
    TQzRadioButton* rdoExceptTime = nullptr;
    TPanel* pnlTime = nullptr;
    TMaskEdit* edDate = nullptr;
    TF2Button* btnDate = nullptr;
    TSpinEdit* edHour = nullptr;
    TSpinEdit* edMin = nullptr;
    TSpinEdit* edSec = nullptr;
    TLabel* lblHour = nullptr;
    TLabel* lblMin = nullptr;
    TLabel* lblSec = nullptr;
    TSpeedButton* btnSpd = nullptr;
    TBitBtn* btnOK01 = nullptr;
    TBitBtn* btnOK02 = nullptr;
    TPopupMenu* pmOKExit = nullptr;
    TMenuItem* miOKExit = nullptr;
    TMenuItem* miOKNoExit = nullptr;
#ifndef QZ_SMALL
    // The recipients notified when the job is finished (system page).
    TBitCheckBox* chkNotify = nullptr;
    TF2Button* btnNotify = nullptr;
    TGroupBox* grpAlarm = nullptr;
    TCheckBox* chkQzPager = nullptr;
    TCheckBox* chkAlarm = nullptr;
#endif

    // The period page: run time, cycle mode, cycle range, dynamic dates and the preview of the runs.
    TSpeedButton* btnPeriod = nullptr;
    TTabSheet* tsPeriodOption = nullptr;
    TSpinEdit* sePeriodHour = nullptr;
    TSpinEdit* sePeriodMin = nullptr;
    TGroupBox* gbCycleStyle = nullptr;
    TQzRadioButton* rdoEveryday = nullptr;
    TQzRadioButton* rdoEveryWeek = nullptr;
    TQzRadioButton* rdoEveryMonth = nullptr;
#ifndef QZ_SMALL
    TQzRadioButton* rbEveryHour = nullptr;
#endif
    TPanel* pnDay = nullptr;
    TSpinEdit* meDay = nullptr;
    TPanel* pnWeek = nullptr;
    TSpinEdit* meWeek = nullptr;
    TComboBox* cboDayofWeek = nullptr;
    TPanel* pnMonth = nullptr;
    TQzRadioButton* rdomonth_1 = nullptr;
    TSpinEdit* meMonth_M1 = nullptr;
    TSpinEdit* meMonth_D = nullptr;
    TQzRadioButton* rdomonth_2 = nullptr;
    TSpinEdit* meMonth_M2 = nullptr;
    TComboBox* cbo1Month_M2 = nullptr;
    TComboBox* cbo2Month_M2 = nullptr;
#ifndef QZ_SMALL
    TPanel* pnEveryHour = nullptr;
    TQzEdit* edEveryHour = nullptr;
#endif
    TGroupBox* gbCycleRang = nullptr;
    TLabel* lblPeriod11 = nullptr;
    TMaskEdit* meStartDate = nullptr;
    TF2Button* btnStartDate = nullptr;
    TQzRadioButton* rbCycleRang_1 = nullptr;
    TQzRadioButton* rbCycleRang_2 = nullptr;
    TSpinEdit* meCycleRang_2 = nullptr;
    TQzRadioButton* rbCycleRang_3 = nullptr;
    TMaskEdit* meEndDate = nullptr;
    TF2Button* btnEndDate = nullptr;
    TGroupBox* gbDynamicFields = nullptr;
    TComboBox* cbocondition = nullptr;
    TPanel* pnSp = nullptr;
    TBitCheckBox* spChangeDate_B = nullptr;
    TSpinEdit* seDay_B1 = nullptr;
    TComboBox* cboDay_B1 = nullptr;
    TComboBox* cboDay_B2 = nullptr;
    TSpinEdit* seDay_B2 = nullptr;
    TBitCheckBox* spChangeDate_E = nullptr;
    TSpinEdit* seDay_E1 = nullptr;
    TComboBox* cboDay_E1 = nullptr;
    TComboBox* cboDay_E2 = nullptr;
    TSpinEdit* seDay_E2 = nullptr;
    TPanel* pnEdit = nullptr;
    TBitCheckBox* edChangeDate = nullptr;
    TSpinEdit* seDay1 = nullptr;
    TComboBox* cboDay1 = nullptr;
    TComboBox* cboDay2 = nullptr;
    TSpinEdit* seDay2 = nullptr;
    TGroupBox* gbPreview = nullptr;

    // Published handlers.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // Submits the job: the collected request to the server object's Request, its number reported and
    // kept as the outcome.
    void btnOkClick(TObject* Sender);
    // Closes the window; the outcome is "cancelled", the last job number is kept.
    void btnCancelClick(TObject* Sender);
    void btnSpdClick(TObject* Sender);
    void miOKExitClick(TObject* Sender);
    void miOKNoExitClick(TObject* Sender);
    // Saves the conditions as a plan named in the save-plan dialog, with its dynamic dates.
    void btnInsertClick(TObject* Sender);
    // The job queue or real time: no start moment.
    void rdoQueueClick(TObject* Sender);
    // A given moment: the date and time are entered, the date is required.
    void rdoExceptTimeClick(TObject* Sender);
    void edDateEnter(TObject* Sender);
    void edDateExit(TObject* Sender);
#ifndef QZ_SMALL
    // The recipients' button follows the box; a tick with no list names the user alone.
    void chkNotifyClick(TObject* Sender);
    // Reads the company's portal settings and edits the list of recipients.
    void btnNotifyClick(TObject* Sender);
#endif

    // The period button: down, the job is periodic from the period page; up, back to the queue.
    void btnPeriodClick(TObject* Sender);
    // The cycle mode shows its panel and names its required controls.
    void rdoEverydayClick(TObject* Sender);
    void rdoEveryWeekClick(TObject* Sender);
    void rdoEveryMonthClick(TObject* Sender);
#ifndef QZ_SMALL
    void rbEveryHourClick(TObject* Sender);
#endif
    void rdomonth_1Click(TObject* Sender);
    void rdomonth_2Click(TObject* Sender);
    // The cycle range: no end, after a number of runs, or an end date.
    void rbCycleRang_1Click(TObject* Sender);
    void rbCycleRang_2Click(TObject* Sender);
    void rbCycleRang_3Click(TObject* Sender);
    void meCycleRang_2Change(TObject* Sender);
    void meEndDateChange(TObject* Sender);
    // Leaving a control of the period page puts its value right.
    void meDayExit(TObject* Sender);
    void meMonth_DExit(TObject* Sender);
    void sePeriodHourExit(TObject* Sender);
#ifndef QZ_SMALL
    void edEveryHourExit(TObject* Sender);
    void edEveryHourKeyPress(TObject* Sender, char& Key);
#endif
    // An end date before the start is refused.
    void meEndDateExit(TObject* Sender);
    void tsPeriodOptionShow(TObject* Sender);
    // The system page shows the first run moment of a periodic job.
    void pgOptionChange(TObject* Sender);
    // The dynamic dates: a condition chosen, a row ticked, a kind chosen, a value changed.
    void cboconditionChange(TObject* Sender);
    void spChangeDate_BClick(TObject* Sender);
    void spChangeDate_EClick(TObject* Sender);
    void edChangeDateClick(TObject* Sender);
    void cboDay2Change(TObject* Sender);
    void cboDay_B2Change(TObject* Sender);
    void cboDay_E2Change(TObject* Sender);
    void seDay1Change(TObject* Sender);
    void seDay_B1Change(TObject* Sender);
    void seDay1Enter(TObject* Sender);
    void seDay_B1Enter(TObject* Sender);
    void seDay_B1Exit(TObject* Sender);
    // A value of the cycle or the run time changed: the preview follows.
    void PeriodValueChange(TObject* Sender);

    // Overrides.
    void SetupSystemPage() override;
    void DefineModule() override;
    // The job options' part and the module's part of the required list each replace only their own
    // entries: the job options' controls are those on the system and period pages.
    void SetRequiredFields(const AnsiString& Names) override;
    bool InitFromHost(const Variant& Params) override;
    // Elements 9 to 12: the job kind (lower case for a periodic job), the run mode (0 queue, 1 real
    // time, 2 at a given time), the start moment and the recipients.
    bool GetEnvironment(Variant& Env, int Count) override;
    void AfterLoadJob() override;
    void SetupConnection(TSocketConnection* Connection) override;
    void DoF2Key(Word Key, TControl* Control) override;

    // New operations.
    // The user's rights for the program from the server object, read by LoadJobSettings.
    void LoadPermissions();
    // Appends "name.property;" for every named control of the module's pages, in tab order.
    virtual void BuildPlanProps();
    // FCycle from the period page: [kind, its values] (0 daily, 1 weekly, 2 monthly, 3 hourly).
    virtual void BuildCycle();
    // The period button is down: the job is periodic.
    bool IsPeriodic() const;
    // The schedule of request element 3: ["Y", run time "hh:nn", cycle, range].
    Variant BuildSchedule();
    // The date conditions of the period page (FDynamicDates, cbocondition); the first time also the
    // cycle's defaults.
    virtual void BuildDynamicDates();
    // The controls written back into the chosen entry.
    virtual void StoreDynamicDate();
    // Request element 4: the count, then each entry with its condition's index appended.
    Variant BuildDynamicDateList(const Variant& Texts);
    // The condition values of Work ([values, schedule, dynamic-date list]) resolved against the run
    // date; "" when they cannot be resolved.
    Variant ApplyDynamicDates(const Variant& Work, const AnsiString& RunDate);
    // The next Count run moments of the period page's schedule, from its first run on.
    std::vector<TDateTime> PlannedRuns(int Count);
    // The preview of the next runs with the dynamic dates resolved for each.
    void UpdatePreview();
    bool CollectParams() override;

    // Required entries of the job options: of the run mode ("edDate" at a given time), of the cycle
    // mode and of the cycle range; set while the job options replace their part of the list.
    AnsiString FRunModeRequired;
    AnsiString FCycleRequired;
    AnsiString FRangeRequired;
    bool FUpdatingRequired = false;

    bool FShowOkMenu = true;
    // Close the window after a successful submission.
    bool FCloseAfterOk = true;
    int FSqlType = 0;
#ifndef QZ_SMALL
    AnsiString FNotifyXml;
    // The company's portal: "Y" when it is switched on, and the address of its web service.
    AnsiString FPortalEnabled;
    AnsiString FPortalUrl;
#endif
    // "name.property;" entries of the controls a plan keeps.
    AnsiString FPlanProps;
    Variant FCycle;
    AnsiString FFirstRunDate;
    bool FFirstPeriodOpen = true;
    // FRequiredFields when the period page was first prepared.
    AnsiString FSavedRequired;
    // A value control of the dynamic dates has had the focus: its changes are stored.
    bool FDynamicEdited = false;
    // The dynamic dates are being shown: the rows' handlers store nothing.
    bool FShowingDynamicDate = false;

    // Publishes the period page's components and handlers.
    static void BuildPeriodInfo(ClassBuilder<TfrmBaseOpt>& b);

#ifndef QZ_SMALL
    // Publishes the recipients' components and handlers.
    static void BuildNotifyInfo(ClassBuilder<TfrmBaseOpt>& b);
#endif

protected:
    void Loaded() override;

private:
    // The period page: today in the window's date style; the required list after a cycle or range
    // choice; the cycle's defaults and start date of a preparation; one cycle panel shown; the window
    // wide enough for the preview.
    AnsiString TodayText();
    void PeriodRequiredChanged();
    void PrepareCycle();
    void ShowCyclePanel(TPanel* Panel, int Left, int Top);
    void ShowPreviewRoom();
    // The controls of the dynamic dates, for the shared editing functions.
    TDynamicDateControls DynamicDateControls() const;
    // The value type of the chosen dynamic date; "" when none is chosen.
    AnsiString ChosenValueType() const;
    // A row's box or kind changed: the row's controls follow, and the entry is stored.
    void DynamicBoxClicked(TObject* Sender);
    void DynamicKindChanged(TObject* Sender);
    // The dynamic dates as the preview shows them for a run on RunDate.
    AnsiString PreviewDates(const AnsiString& RunDate);
    // Replaces the job options' part of the required list by Names.
    void SetJobOptionRequired(const AnsiString& Names);
    // FCycleRequired, FRangeRequired and FRunModeRequired, comma-separated.
    AnsiString JobOptionRequired() const;
    // The moment a job "at a given time" starts; false when its date or time cannot be read.
    bool StartMoment(TDateTime& Start);
    void TakeOkGlyph();
};

// The first run date ("YYYYMMDD") of a cycle from the start date: the start itself for a daily cycle,
// the first chosen weekday or day of the month on or after it for the others; "" for an hourly cycle
// and for a start that is no date.
AnsiString FirstRunDate(const AnsiString& Start, const Variant& Cycle);
// The run date after Run ("YYYYMMDD") in the cycle: n days or n weeks on, or the chosen day or weekday
// of the month m months on; "" for an hourly cycle and for a Run that is no date.
AnsiString NextRunDate(const AnsiString& Run, const Variant& Cycle);

} // namespace qz
