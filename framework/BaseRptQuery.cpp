// The report window's direct query and design: the job registered with the server, the report run in
// this process through the server-side module library, and opened by the queue manager.
#include "framework/BaseRpt.h"

#include "framework/RunningWinCF.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/display/Display.h"
#include "platform/os/System.h"
#include "platform/variant/ComObj.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

constexpr Byte kErrorBox = 1;
constexpr Byte kInformationBox = 2;

// The button is enabled again however the action ends.
class TReenable {
public:
    // Disables the button for as long as the guard lives. A null button is skipped here and in the
    // destructor, so the guard also works on a form without that button.
    explicit TReenable(TControl* button) : button_(button) {
        if (button_) button_->SetEnabled(false);
    }
    ~TReenable() {
        if (button_) button_->SetEnabled(true);
    }
    // Copying is deleted so that only one guard re-enables the button, once, when the declaring
    // scope ends.
    TReenable(const TReenable&) = delete;
    TReenable& operator=(const TReenable&) = delete;

private:
    TControl* button_;
};

// The buttons argument for ShowMessageBox, as a Word: the bit set that holds OK alone.
Word OkButton() {
    return static_cast<Word>(TMsgDlgButtons({mbOK}).Bits());
}

} // namespace

// The first eight characters of the job number followed by "0001". "ABCDEFGH12" gives
// "ABCDEFGH0001", and a shorter number is kept whole, so "AB12" gives "AB120001".
AnsiString ReportJobNumber(const AnsiString& JobNo) {
    return JobNo.substr(0, 8) + "0001";
}

// The machine name sent when a job is registered. "Unknown" is sent instead when the name is empty
// or longer than 15 characters.
AnsiString GetMachineName() {
    AnsiString name = GetComputerName();
    return name.empty() || name.size() > 15 ? AnsiString("Unknown") : name;
}

// Both buttons first follow FLocalServer. The query button alone is then disabled when the
// program's ADMMB record has an element 3 equal to "Y". A failed query leaves both buttons as
// FLocalServer set them.
void TfrmBaseRpt::SetupQueryButtons() {
    if (!btnQuery || !btnDesign) return;
    btnQuery->SetEnabled(FLocalServer);
    btnDesign->SetEnabled(FLocalServer);
    Variant record;
    if (QueryServer("ADMMB", "11", false, record, VarArrayOf({UpperCase(FProgramCode)})) && VarIsArray(record) &&
        VarArrayHighBound(record, 1) >= 3 && VarToStr(record[3]) == "Y")
        btnQuery->SetEnabled(false);
}

void TfrmBaseRpt::btnPeriodClick(TObject* Sender) {
    TfrmBaseOpt::btnPeriodClick(Sender);
#ifndef QZ_SMALL
    // A periodic job disables direct query, design and, where built, web design. Leaving periodic
    // mode re-enables web design here, and the call at the end sets the other two again.
    if (IsPeriodic()) {
        for (TControl* button : {static_cast<TControl*>(btnQuery), static_cast<TControl*>(btnDesign),
                                 static_cast<TControl*>(btnWebDesign)})
            if (button) button->SetEnabled(false);
    } else if (btnWebDesign) {
        btnWebDesign->SetEnabled(true);
    }
#else
    if (IsPeriodic())
        for (TControl* button : {static_cast<TControl*>(btnQuery), static_cast<TControl*>(btnDesign)})
            if (button) button->SetEnabled(false);
#endif
    if (!IsPeriodic()) SetupQueryButtons();
}

// After the base class has handled the action, 3 clicks design and 4 clicks query. The window
// closes in every case and returns the base class's result.
bool TfrmBaseRpt::RunHostAction(int Action) {
    bool result = TfrmBaseOpt::RunHostAction(Action);
    if (Action == 3 && btnDesign)
        btnDesign->Click();
    else if (Action == 4 && btnQuery)
        btnQuery->Click();
    Close();
    return result;
}

// Hiding frees the window, so the next show creates it anew. Showing creates it only when absent
// and starts its animation.
void TfrmBaseRpt::ShowRunningWindow(bool Show) {
    if (!Show) {
        if (FRunningWindow) FRunningWindow->Free();
        FRunningWindow = nullptr;
        return;
    }
    if (!FRunningWindow) FRunningWindow = CreateForm<TfrmRunningWinC>(this);
    FRunningWindow->Show();
    FRunningWindow->Animate1->SetActive(true);
    // Nothing else is drawn while the work runs: the window is painted now.
    if (auto* display = dynamic_cast<TDisplayBackend*>(FormHost())) display->Frame();
}

// The job number the server gives for FResultParams and the machine name. Any exception becomes
// the text "ERROR", which CollectAndRegisterJob checks for.
AnsiString TfrmBaseRpt::RegisterJob() {
    try {
        return VarToStr(FServerObject.Call("Request1", {FResultParams, GetMachineName()}));
    } catch (const std::exception&) {
        return "ERROR";
    }
}

bool TfrmBaseRpt::RunReport(const AnsiString& JobNo) {
    return RunInProcess(JobNo, FProgramCode, ReportJobNumber(JobNo), 1, FResultParams[2], FDbName, FJobKind,
                        FServerClass, FUserCode, FCompanyCode, FExtName);
}

// Appends FMessageTexts to the localized text and converts the whole for the UI. ShowReportError
// below shows the localized text alone.
void TfrmBaseRpt::ShowRunFailure(const char* Key, const char* Default) {
    AnsiString text;
    GetLangText("TfrmBaseRpt", Key, text, false, GB(Default));
    ShowMessageBox(ConvertUiText(text + "\r" + FMessageTexts), kErrorBox, OkButton());
}

void TfrmBaseRpt::ShowReportError(const char* Key, const char* Default) {
    AnsiString text;
    GetLangText("TfrmBaseRpt", Key, text, true, GB(Default));
    ShowMessageBox(text, kErrorBox, OkButton());
}

// The server's description of the refusal, or the exception's text when asking for it fails,
// reported as message E 000013.
void TfrmBaseRpt::ReportRefusedJob() {
    AnsiString why;
    try {
        why = VarToStr(FServerObject.Call("ErrorDescript", {}));
    } catch (const std::exception& e) {
        why = e.what();
    }
    ReportMessages("E;000013;" + ConvertUiText(why));
}

void TfrmBaseRpt::UpdateJobStatus(const AnsiString& JobNo) {
    try {
        FServerObject.Call("UpdateStatus1", {JobNo, FMessageTexts, VarFromDateTime(Now())});
    } catch (const std::exception&) {
        // The status is the server's record only; the report is there either way.
    }
}

// Registers a job only when WantLog() is true, with the parameters converted from code page 936
// for the server and converted back before the run. Without logging, the report runs with an empty
// job number.
void TfrmBaseRpt::btnQueryClick(TObject*) {
    TReenable again(btnQuery);
    if (!CollectParams()) return;
    AnsiString jobNo;
    if (WantLog()) {
        FResultParams = VarFromCodePage(FResultParams, 936);
        jobNo = RegisterJob();
    }
    try {
        if (WantLog()) FResultParams = VarToCodePage(FResultParams, 936);
        RunReport(jobNo);
    } catch (const std::exception&) {
        ShowRunFailure("sFailedReason", "产生报表失败! 原因: ");
        return;
    }
    // FMessageTexts is separated by semicolons, so a text made only of separators counts as empty
    // and shows no box.
    if (!ReplaceAll(FMessageTexts, ";", "", true).empty())
        ShowMessageBox(ConvertUiText(FMessageTexts), kInformationBox, OkButton());
}

// Shared by design and web design. On success the outcome code 1 and the job number are kept in
// FOutcomeCode and FOutcomeValue. The parameters are left in their server form, and each caller
// converts them back before running.
bool TfrmBaseRpt::CollectAndRegisterJob(AnsiString& JobNo) {
    if (!CollectParams()) return false;
    FResultParams = VarFromCodePage(FResultParams, 936);
    JobNo = RegisterJob();
    // A job the server refused has no report to run, record or open.
    if (SameText(JobNo, "ERROR")) {
        ReportRefusedJob();
        return false;
    }
    FOutcomeCode = 1;
    FOutcomeValue = JobNo;
    return true;
}

// Registers, runs the report in process and records the status. It then has the queue object open
// the job for design while the running window shows. Every path after the window is shown closes
// it again.
void TfrmBaseRpt::btnDesignClick(TObject*) {
    TReenable again(btnDesign);
    AnsiString jobNo;
    if (!CollectAndRegisterJob(jobNo)) return;
    try {
        FResultParams = VarToCodePage(FResultParams, 936);
        FTextsCollected = false;
        RunReport(jobNo);
    } catch (const std::exception&) {
        ShowRunFailure("sFailedReason", "产生报表失败! 原因: ");
        return;
    }
    UpdateJobStatus(jobNo);
    ShowRunningWindow(true);
    Variant queue;
    try {
        queue = CreateOleObject("MarbeckC.Class1");
    } catch (const std::exception&) {
        ShowReportError("sFailedRunJobQ", "启动队列管理员失败! ");
        ShowRunningWindow(false);
        return;
    }
    constexpr int kOpenForDesign = 1;
    // The job handed to OpenReport: job number, report job number, user code and mode 1. A return
    // of 0 counts as opened; any other value or an exception counts as failure.
    Variant job = VarArrayOf({jobNo, ReportJobNumber(jobNo), FUserCode, kOpenForDesign});
    bool opened = false;
    try {
        opened = queue.Call("OpenReport", {VarArrayOf({job, FUserCode, true})}).AsInteger() == 0;
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) ShowReportError("sFailedOpenRep", "开启报表失败! ");
    // Releases the queue object before the running window is closed.
    queue.Clear();
    ShowRunningWindow(false);
}

} // namespace qz
