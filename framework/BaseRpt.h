#pragma once
// The report-options window: the outputs a report job produces, the date type of the report, its
// footer and sign-in lines, and the font of a job of type "F". They travel as environment elements 13
// and 14 and as the framework's conditions before the print date.
#include "framework/BaseOpt.h"

namespace qz {

class TBitCheckBox;
class TComboBox;
class TEdit;
class TF2Button;
class TGroupBox;
class TLabel;
class TBitBtn;
class TfrmRunningWinC;

// The controls of one block of report lines (the footer or the sign-in) and where the server keeps
// its texts: the kind of the block in "CMSMS" and the catalogue text of a number it does not know.
struct TReportLines {
    TGroupBox* Group;
    TEdit* Id;
    TF2Button* Button;
    TEdit* Lines[3];
    TBitCheckBox* EveryPage;
    const char* Kind;
    const char* MissingText;
};

class TfrmBaseRpt : public TfrmBaseOpt {
    QZ_CLASS(TfrmBaseRpt)
public:
    explicit TfrmBaseRpt(TComponent* owner) : TfrmBaseOpt(owner) {}

    // Components of the form resource, on the system page.
    TLabel* lblDateType = nullptr;
    TComboBox* cboDateType = nullptr;
    TGroupBox* grpGenType = nullptr;
    TBitCheckBox* chkView = nullptr;
    TBitCheckBox* chkHTML = nullptr;
    TBitCheckBox* chkDirectPrint = nullptr;
    TGroupBox* grpNote = nullptr;
    TLabel* lblNoteID = nullptr;
    TEdit* edNoteID = nullptr;
    TF2Button* btnNote = nullptr;
    TBitCheckBox* chkNoteEPPrint = nullptr;
    TLabel* lblNote1 = nullptr;
    TLabel* lblNote2 = nullptr;
    TLabel* lblNote3 = nullptr;
    TEdit* edNote1 = nullptr;
    TEdit* edNote2 = nullptr;
    TEdit* edNote3 = nullptr;
    TGroupBox* grpSignIn = nullptr;
    TLabel* lblSignInID = nullptr;
    TEdit* edSignInID = nullptr;
    TF2Button* btnSignIn = nullptr;
    TBitCheckBox* chkSignInEPPrint = nullptr;
    TLabel* lblSignIn1 = nullptr;
    TLabel* lblSignIn2 = nullptr;
    TLabel* lblSignIn3 = nullptr;
    TEdit* edSignIn1 = nullptr;
    TEdit* edSignIn2 = nullptr;
    TEdit* edSignIn3 = nullptr;
    // The button panel: the direct query, the design and the web report.
    TBitBtn* btnQuery = nullptr;
    TBitBtn* btnDesign = nullptr;
#ifndef QZ_SMALL
    TBitBtn* btnWebDesign = nullptr;
#endif

    // Published handlers.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // The output boxes: at least one stays ticked ("I;000005" otherwise, and the boxes show the
    // outputs kept).
    void chkViewClick(TObject* Sender);
    // The number of the footer or the sign-in as it was when the edit was entered.
    void edNoteIDEnter(TObject* Sender);
    // A changed number is checked; the focus stays on a number the server does not know.
    void edNoteIDExit(TObject* Sender);
    void edSignInIDExit(TObject* Sender);
    // The report run in this process at once ("直接查询"); with the program's log the job is registered
    // first.
    void btnQueryClick(TObject* Sender);
    // The job registered, the report run in this process and opened by the queue manager ("设计报表").
    void btnDesignClick(TObject* Sender);
#ifndef QZ_SMALL
    // The job registered, run as a web report and opened in a browser on the company's web-report site.
    void btnWebDesignClick(TObject* Sender);
#endif
    // After the period button: the query and design buttons follow it.
    void btnPeriodClick(TObject* Sender);

    // Overrides.
    void SetupSystemPage() override;
    void DefineModule() override;
    bool InitFromHost(const Variant& Params) override;
    // Elements 13 (the output flags) and 14 (the report's extension name).
    bool GetEnvironment(Variant& Env, int Count) override;
    // The framework's conditions before the print date: the font of a job of type "F", the sign-in,
    // the footer and the date type.
    bool GetOptionTexts(Variant& Texts, int Index) override;
    bool GetOptionValues(Variant& Values, int Index) override;
    // The edits and check boxes of the footer and the sign-in after the module's controls.
    void BuildPlanProps() override;
    // F2 in the footer or sign-in number opens its lookup.
    void DoF2Key(Word Key, TControl* Control) override;
    // Action 3 designs the report, action 4 queries it; the window closes after either.
    bool RunHostAction(int Action) override;

    // New operations.
    // The program's default footer and sign-in ("CMSMT"); a block the program fixes is read-only.
    void LoadNoteDefaults();
    // Fills the footer (sign-in) from its number; an empty number clears it. A number the server does
    // not know is refused with "W;000004" when Warn is set (accepted, and cleared, otherwise).
    bool CheckNoteId(const AnsiString& Id, bool Warn);
    bool CheckSignInId(const AnsiString& Id, bool Warn);
    // The report font of a job of type "F", by the interface conversion kind.
    void SetReportFont();
    // btnQuery and btnDesign enabled on a local server only; btnQuery disabled when the program's record
    // in "ADMMB" says the report is not run in the client.
    void SetupQueryButtons();
    // Shows (and starts) or frees the window "报表开启中，请稍候...".
    void ShowRunningWindow(bool Show);
#ifndef QZ_SMALL
    // The address of the web report of a registered job on the site.
    AnsiString WebReportAddress(const AnsiString& Site, const AnsiString& JobNo, TDateTime Moment);
    // Opens an address in a browser window without menu, address and tool bars.
    void OpenInBrowser(const AnsiString& Address);
#endif

    TReportLines NoteLines() const;
    TReportLines SignInLines() const;

    // Bit 1 report file, bit 2 HTML, bit 4 direct print.
    Byte FOutputFlags = 1;
    AnsiString FExtName;
    AnsiString FFontName;
    int FFontSize = 0;
    int FPrintWidth = 0;
    AnsiString FLastLookupId;
    TfrmRunningWinC* FRunningWindow = nullptr;

private:
    // The request registered with Request1 and this computer's name: the job number, "ERROR" when
    // the server refuses it or the call fails.
    AnsiString RegisterJob();
    // The request collected and registered, and the window's outcome that job (its number in JobNo); false
    // when nothing was collected or the server refused the job (reported). The request stays in code page
    // 936.
    bool CollectAndRegisterJob(AnsiString& JobNo);
    // The in-process run of a registered (or unregistered) job with the window's report values.
    bool RunReport(const AnsiString& JobNo);
    // "sFailedReason" with the queued texts in an error box.
    void ShowRunFailure(const char* Key, const char* Default);
    void ShowReportError(const char* Key, const char* Default);
    // The server's error of a refused registration ("E;000013").
    void ReportRefusedJob();
    void UpdateJobStatus(const AnsiString& JobNo);
    // What InitFromHost adds once the job options are set up: the footer and sign-in defaults, the
    // conditions of job type "F", the date types and the font.
    bool InitReportOptions();
    // Job type "F": three font conditions join the framework's.
    bool HasFontConditions() const;
    void ShowOutputFlags();
    // "SYS026" = "2": no date types of the ROC calendar.
    void AdaptDateTypes();
    void SetLinesReadOnly(const TReportLines& Block, bool ReadOnly);
    bool CheckLinesId(const TReportLines& Block, const AnsiString& Id, bool Warn);
    void LeaveLinesId(const TReportLines& Block);
    void LookupLines(const TReportLines& Block);
};

// The report job number of a job: its first 8 characters followed by "0001".
AnsiString ReportJobNumber(const AnsiString& JobNo);
// The computer's name as a 16-byte buffer takes it; "Unknown" when it cannot be read or does not fit.
AnsiString GetMachineName();

} // namespace qz
