// The report window's web report: the job registered and run as a web report in this process, the
// address of its page on the company's web-report site tested and opened in a browser.
#include "framework/BaseRpt.h"

#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/net/Http.h"
#include "platform/os/System.h"
#include "platform/variant/ComObj.h"
#include "platform/vcl/Buttons.h"
#include "support/LibStrs.h"

#include <cctype>
#include <cstdio>

namespace qz {

namespace {

// Every byte but the unreserved characters as %XX: a value holding "&", "=", "#" or a blank stays
// one value of the query string.
AnsiString QueryValue(const AnsiString& value) {
    // Each byte becomes itself or %XX with two uppercase hex digits, so "a b&c" becomes
    // "a%20b%26c".
    AnsiString out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The Culture value of the address, from the UI code page: "437" gives "en", "936" gives "zh-CHS",
// and any other gives "zh-CHT".
AnsiString Culture(const AnsiString& uiCodePage) {
    if (uiCodePage == "437") return "en";
    if (uiCodePage == "936") return "zh-CHS";
    return "zh-CHT";
}

// The job kind returns to "R" and the button is enabled again however the action ends.
class TWebActionEnd {
public:
    // Besides the button guard, restores FJobKind to "R" at scope end. The "CR" set for the web
    // run therefore never outlives the action, even on an early return or an exception.
    TWebActionEnd(TfrmBaseRpt& w, TControl* button) : w_(w), button_(button) {
        if (button_) button_->SetEnabled(false);
    }
    ~TWebActionEnd() {
        w_.FJobKind = "R";
        if (button_) button_->SetEnabled(true);
    }
    TWebActionEnd(const TWebActionEnd&) = delete;
    TWebActionEnd& operator=(const TWebActionEnd&) = delete;

private:
    TfrmBaseRpt& w_;
    TControl* button_;
};

} // namespace

// Every value taken from the window is encoded by QueryValue, while Culture, IsPageBreak and
// SendKey are added as they are. SendKey is Moment as yyyymmddhhnnss. MainTable joins program
// code, job number, report job number and extension name.
AnsiString TfrmBaseRpt::WebReportAddress(const AnsiString& Site, const AnsiString& JobNo, TDateTime Moment) {
    AnsiString reportJob = ReportJobNumber(JobNo);
    return Site + "/Server/ReportView.aspx?UserID=" + QueryValue(FUserCode) +
           "&CompanyID=" + QueryValue(FCompanyCode) + "&DbName=" + QueryValue(FDbName) +
           "&Culture=" + Culture(GetUICodePage()) + "&ReportID=" + QueryValue(FProgramCode) +
           "&ExtName=" + QueryValue(FExtName) +
           "&MainTable=" + QueryValue(FProgramCode + JobNo + reportJob + FExtName) + "&IsPageBreak='N'" +
           "&SendKey=" + FormatDateTime("yyyymmddhhnnss", Moment);
}

void TfrmBaseRpt::OpenInBrowser(const AnsiString& Address) {
    Variant browser = CreateOleObject("InternetExplorer.Application");
    browser.Set("Visible", true);
    browser.Set("left", 0);
    browser.Set("top", 0);
    browser.Set("height", 720);
    browser.Set("width", 1024);
    browser.Set("menubar", 0);
    browser.Set("addressbar", 0);
    browser.Set("toolbar", 0);
    browser.Call("Navigate", {Address});
}

// Registers the job and runs it as kind "CR", then records the status. It reads the site from
// CMSMA, tests the page address with an HTTP GET and opens it in a browser.
void TfrmBaseRpt::btnWebDesignClick(TObject*) {
    TWebActionEnd end(*this, btnWebDesign);
    AnsiString jobNo;
    if (!CollectAndRegisterJob(jobNo)) return;
    try {
        FResultParams = VarToCodePage(FResultParams, 936);
        FTextsCollected = false;
        FJobKind = "CR";
        RunReport(jobNo);
    } catch (const std::exception&) {
        ShowRunFailure("sFailedReason", "产生报表失败! 原因: ");
        return;
    }
    UpdateJobStatus(jobNo);
    ShowRunningWindow(true);
    try {
        Variant site;
        // The site is the array's first element or the plain value. When it is missing or empty, a
        // message is shown and Abort() stops the address from being built.
        if (!CheckServerValue("CMSMA", "02", "N", -1, site, VarArrayOf({AnsiString()})) ||
            (VarIsArray(site) ? VarToStr(site[VarArrayLowBound(site, 1)]) : VarToStr(site)).empty()) {
            ShowMessageBox("WebReportSiteUrl not Exists, Please Check the table WebReportConfig", 1,
                           static_cast<Word>(TMsgDlgButtons({mbOK}).Bits()));
            Abort();
        }
        AnsiString address = WebReportAddress(
            Trim(VarIsArray(site) ? VarToStr(site[VarArrayLowBound(site, 1)]) : VarToStr(site)), jobNo, Now());
        // Only an EOleError from the GET counts as the site not answering; the response itself is
        // not used.
        bool answered = true;
        try {
            HttpGet(address);
        } catch (const EOleError&) {
            answered = false;
        }
        if (!answered) {
            ShowRunFailure("sWebSiteFailed", "web报表网址配置不正确或无法访问！");
        } else {
            try {
                OpenInBrowser(address);
            } catch (const std::exception&) {
                // When the browser object cannot be created or driven, the address goes to the
                // shell. If that fails too, the exception is rethrown to the outer handler, which
                // shows the open-report failure.
                if (!ShellOpen(address)) throw;
            }
        }
    } catch (const std::exception&) {
        ShowReportError("sFailedOpenRep", "开启报表失败! ");
    }
    ShowRunningWindow(false);
}

} // namespace qz
