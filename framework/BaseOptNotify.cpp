// The job window's recipients: the box that asks for a notification, the button that edits the list,
// and the company's portal settings read for it.
#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "framework/BaseOpt.h"
#include "framework/QzNotify.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/StdCtrls.h"

namespace qz {

namespace {

// The first column of the first row a "SimpleSQL" query answered; false without rows.
bool FirstValue(const Variant& rows, AnsiString& value) {
    if (!VarIsArray(rows) || rows.ElementCount() == 0) return false;
    const Variant& row = rows.ElementAt(0);
    value = VarIsArray(row) ? (row.ElementCount() > 0 ? VarToStr(row.ElementAt(0)) : AnsiString()) : VarToStr(row);
    return true;
}

} // namespace

void TfrmBaseOpt::chkNotifyClick(TObject*) {
    btnNotify->SetEnabled(chkNotify->Checked());
    if (chkNotify->Checked() && FNotifyXml.empty()) FNotifyXml = DefaultRecipientsXml(FUserCode);
}

void TfrmBaseOpt::btnNotifyClick(TObject*) {
    Variant rows;
    GetCounter("SimpleSQL", VarArrayOf({Variant(AnsiString("SELECT MA003 FROM QzINTMA WHERE MA001='StartupPortal' ")),
                                        Variant(AnsiString("MA003"))}),
               rows);
    FirstValue(rows, FPortalEnabled);
    GetCounter("SimpleSQL", VarArrayOf({Variant(AnsiString("SELECT MA003 FROM QzINTMA WHERE MA001='Portal WS' ")),
                                        Variant(AnsiString("MA003"))}),
               rows);
    FirstValue(rows, FPortalUrl);
    FNotifyXml = EditNotifyRecipients(this, FNotifyXml, FPortalEnabled, FPortalUrl);
}

void TfrmBaseOpt::BuildNotifyInfo(ClassBuilder<TfrmBaseOpt>& b) {
    b.Field("chkNotify", &TfrmBaseOpt::chkNotify);
    b.Field("btnNotify", &TfrmBaseOpt::btnNotify);
    b.Field("grpAlarm", &TfrmBaseOpt::grpAlarm);
    b.Field("chkQzPager", &TfrmBaseOpt::chkQzPager);
    b.Field("chkAlarm", &TfrmBaseOpt::chkAlarm);
    b.Method("chkNotifyClick", &TfrmBaseOpt::chkNotifyClick);
    b.Method("btnNotifyClick", &TfrmBaseOpt::btnNotifyClick);
}

} // namespace qz
