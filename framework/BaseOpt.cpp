// The job-options window: its life, the server object and the user's rights, the OK menu, and the
// controls a plan keeps.
#include "framework/BaseOpt.h"

#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/PropUtils.h"
#include "controls/QzRadioButton.h"
#include "controls/QzRadioGroup.h"
#include "controls/SelectPnl.h"
#include "platform/core/Strings.h"
#include "platform/data/SocketConnection.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz {

namespace {

// The form resource that QZ_CLASS_INFO below hands to the class builder.
const char kResource[] =
#include "BaseOpt.qzfm.inc"
    ;

constexpr TColor kGlyphBack = clOlive; // the transparent colour: the bottom-left pixel

// A 16 x 16 OK glyph: a green tick; the one of a submission that closes the window has an open door
// beside it.
void DrawOkGlyph(TBitmap* glyph, bool closes) {
    // The pixel (0,15) is never drawn, so it keeps kGlyphBack and tmAuto takes that colour as
    // transparent.
    glyph->SetSize(16, 16);
    glyph->Fill(kGlyphBack);
    auto dot = [&](int x, int y, TColor color) { glyph->SetPixel(x, y, color); };
    // The short stroke of the tick runs two pixels thick from (2,8) down to (5,12); the long
    // stroke then rises from (6,10) to (12,5).
    for (int i = 0; i < 4; ++i) {
        dot(2 + i, 8 + i, clGreen);
        dot(2 + i, 9 + i, clGreen);
    }
    for (int i = 0; i < 7; ++i) {
        dot(6 + i, 10 - i, clGreen);
        dot(6 + i, 11 - i, clGreen);
    }
    // The door is two posts at x = 12 and x = 15 over rows 1 to 5, drawn after the tick.
    if (closes)
        for (int y = 1; y < 6; ++y) {
            dot(12, y, clMaroon);
            dot(15, y, clMaroon);
        }
    glyph->SetTransparentMode(tmAuto);
    glyph->SetTransparent(true);
}

// The small arrow of the button that opens the OK menu.
void DrawMenuArrow(TBitmap* glyph) {
    glyph->SetSize(5, 3);
    glyph->Fill(kGlyphBack);
    // The rows hold 5, 3 and 1 black pixels (x from y to 4 - y), which makes a triangle pointing
    // down.
    for (int y = 0; y < 3; ++y)
        for (int x = y; x < 5 - y; ++x) glyph->SetPixel(x, y, clBlack);
    // The bottom-left pixel (0,2) is set to the background so that tmAuto reads kGlyphBack as the
    // transparent colour.
    glyph->SetPixel(0, 2, kGlyphBack);
    glyph->SetTransparentMode(tmAuto);
    glyph->SetTransparent(true);
}

// The property a plan keeps of a control; "" for a control it does not keep.
AnsiString PlanProperty(const TWinControl* c) {
    // Memos are ruled out before the edit test. The tests run in order, so a class that derives
    // from another must be tested first.
    if (dynamic_cast<const TCustomMemo*>(c)) return "";
    if (dynamic_cast<const TCustomEdit*>(c)) return ".text";
    if (dynamic_cast<const TCustomComboBox*>(c)) return ".itemindex";
    if (dynamic_cast<const TCheckBox*>(c) || dynamic_cast<const TBitCheckBox*>(c)) return ".checked";
    if (dynamic_cast<const TRadioButton*>(c)) return ".checked";
    if (dynamic_cast<const TSelectPanel*>(c)) return ".style";
    if (dynamic_cast<const TQzRadioGroup*>(c)) return ".itemindex";
    return "";
}

} // namespace

void TfrmBaseOpt::Loaded() {
    TfrmBaseGene::Loaded();
    // The base loading runs first so that the streamed glyphs exist. A glyph is drawn only when
    // the resource left it empty; btnOK01 gets the door, btnOK02 does not.
    if (btnOK01 && btnOK01->Glyph()->Empty()) DrawOkGlyph(btnOK01->Glyph(), true);
    if (btnOK02 && btnOK02->Glyph()->Empty()) DrawOkGlyph(btnOK02->Glyph(), false);
    if (btnSpd && btnSpd->Glyph()->Empty()) DrawMenuArrow(btnSpd->Glyph());
}

void TfrmBaseOpt::TakeOkGlyph() {
    // btnOk gets the glyph without the door. Nothing happens when btnOk is not a TBitBtn.
    if (auto* ok = dynamic_cast<TBitBtn*>(btnOk)) ok->SetGlyph(btnOK02->Glyph());
}

// Life of the window.

void TfrmBaseOpt::FormCreate(TObject* Sender) {
    TfrmBaseGene::FormCreate(Sender);
    TakeOkGlyph();
    edDate->SetText("");
    // These defaults show the OK menu button on FormShow and close the window after a successful
    // submission.
    FShowOkMenu = true;
    FCloseAfterOk = true;
    FSqlType = 0;
#ifndef QZ_SMALL
    FNotifyXml.clear();
#endif
}

void TfrmBaseOpt::FormShow(TObject* Sender) {
    TfrmBaseGene::FormShow(Sender);
    if (FShowOkMenu) {
        // The menu button sits flush against the right edge of btnOk, with btnOk's top and height
        // and its own width. For example, btnOk at left 100 with width 75 puts btnSpd at left 175.
        btnSpd->SetBounds(btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
        btnSpd->SetVisible(true);
    } else {
        btnSpd->SetVisible(false);
    }
}

void TfrmBaseOpt::DefineModule() {
    TfrmBaseGene::DefineModule();
    // The run date and the period page's start and end dates are handled as date fields.
    AddDateFields("edDate,meStartDate,meEndDate");
    // The environment has 12 elements; GetEnvironment fills elements 9 to 12 with the job options.
    FEnvCount = 12;
    FModuleFlags = 4;
}

void TfrmBaseOpt::SetupConnection(TSocketConnection* Connection) {
    // The base setup runs first, so this server name replaces whatever it set.
    TfrmBaseGene::SetupConnection(Connection);
    Connection->ServerName = "TinsleyS.dmTinsley";
}

bool TfrmBaseOpt::InitFromHost(const Variant& Params) {
    bool result = TfrmBaseGene::InitFromHost(Params);
    // The server object is called only after the base initialisation has succeeded.
    if (result) {
        edDate->SetText("");
        try {
            FSqlType = FServerObject.Call("SQLType").AsInteger();
            LoadPermissions();
        } catch (const std::exception&) {
            // Without an answer the window keeps its default rights; the server decides what it runs.
        }
        // Only a module that is not a library shows itself here.
        if (!IsLibraryModule()) Show();
        if (auto* period = dynamic_cast<TTabSheet*>(FindComponent("tsPeriodOption")))
            period->SetTabVisible(IsPeriodic());
        // This marks the period page to be prepared again the next time it opens.
        FFirstPeriodOpen = true;
    }
#ifndef QZ_SMALL
    // The recipients' text is cleared whether or not the initialisation succeeded.
    FNotifyXml.clear();
#endif
    return result;
}

void TfrmBaseOpt::LoadPermissions() {
    // The GetPower arguments are the database name, user code and program code, then an empty
    // string, passed as one array.
    LoadJobSettings(
        FServerObject.Call("GetPower", {VarArrayOf({FDbName, FUserCode, FProgramCode, AnsiString()})}));
}

bool TfrmBaseOpt::IsPeriodic() const {
    // The button is looked up by name, so a missing button counts as not periodic.
    TComponent* period = FindComponent("btnPeriod");
    return period && GetOrdPropByName(period, "Down") != 0;
}

// The buttons.

void TfrmBaseOpt::btnCancelClick(TObject* Sender) {
    TfrmBaseGene::btnCancelClick(Sender);
    // This outcome code stands for "cancelled"; it is set after the base handler has run.
    FOutcomeCode = 2;
}

void TfrmBaseOpt::btnSpdClick(TObject*) {
    // The menu opens below btnOk, at its bottom-left corner converted to screen coordinates.
    TPoint corner = btnOk->ClientToScreen(TPoint{0, btnOk->Height()});
    pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(TObject*) {
    TakeOkGlyph();
    // Both menu items set whether the window closes and then submit through btnOk's own click.
    FCloseAfterOk = true;
    btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(TObject*) {
    TakeOkGlyph();
    FCloseAfterOk = false;
    btnOk->Click();
}

// Plans.

void TfrmBaseOpt::AfterLoadJob() {
    TfrmBaseGene::AfterLoadJob();
    BuildPlanProps();
    // The condition panel is hidden when no control on the module's pages is kept by a plan.
    if (Trim(FPlanProps).empty()) pnlCondition->SetVisible(false);
}

void TfrmBaseOpt::BuildPlanProps() {
    for (int p = 0; p < pgOption->PageCount(); ++p) {
        TTabSheet* page = pgOption->Pages(p);
        // The second option page and the period page are skipped, so their controls never enter a
        // plan.
        if (page == tsOption2 || page->Name() == "tsPeriodOption") continue;
        std::vector<TWinControl*> controls;
        page->GetTabOrderList(controls);
        for (TWinControl* c : controls) {
            AnsiString property = PlanProperty(c);
            // Unnamed controls and kinds that a plan does not keep are left out. For example, an
            // edit named edCode adds "edCode.text;".
            if (!c->Name().empty() && !property.empty()) FPlanProps += c->Name() + property + ";";
        }
    }
}

// The resource, the fields and the handlers are published by name so that the resource's
// references to them resolve; the period page's members are added by BuildPeriodInfo.
QZ_CLASS_INFO(TfrmBaseOpt, TfrmBaseGene) {
    b.Resource(kResource);
    BuildPeriodInfo(b);
    b.Field("grpGenTime", &TfrmBaseOpt::grpGenTime);
    b.Field("rdoRealTime", &TfrmBaseOpt::rdoRealTime);
    b.Field("rdoQueue", &TfrmBaseOpt::rdoQueue);
    b.Field("rdoExceptTime", &TfrmBaseOpt::rdoExceptTime);
    b.Field("pnlTime", &TfrmBaseOpt::pnlTime);
    b.Field("edDate", &TfrmBaseOpt::edDate);
    b.Field("btnDate", &TfrmBaseOpt::btnDate);
    b.Field("edHour", &TfrmBaseOpt::edHour);
    b.Field("edMin", &TfrmBaseOpt::edMin);
    b.Field("edSec", &TfrmBaseOpt::edSec);
    b.Field("lblHour", &TfrmBaseOpt::lblHour);
    b.Field("lblMin", &TfrmBaseOpt::lblMin);
    b.Field("lblSec", &TfrmBaseOpt::lblSec);
    b.Field("btnSpd", &TfrmBaseOpt::btnSpd);
    b.Field("btnOK01", &TfrmBaseOpt::btnOK01);
    b.Field("btnOK02", &TfrmBaseOpt::btnOK02);
    b.Field("pmOKExit", &TfrmBaseOpt::pmOKExit);
    b.Field("miOKExit", &TfrmBaseOpt::miOKExit);
    b.Field("miOKNoExit", &TfrmBaseOpt::miOKNoExit);
    b.Method("FormCreate", &TfrmBaseOpt::FormCreate);
    b.Method("FormShow", &TfrmBaseOpt::FormShow);
    b.Method("btnOkClick", &TfrmBaseOpt::btnOkClick);
    b.Method("btnCancelClick", &TfrmBaseOpt::btnCancelClick);
    b.Method("btnSpdClick", &TfrmBaseOpt::btnSpdClick);
    b.Method("miOKExitClick", &TfrmBaseOpt::miOKExitClick);
    b.Method("miOKNoExitClick", &TfrmBaseOpt::miOKNoExitClick);
    b.Method("btnInsertClick", &TfrmBaseOpt::btnInsertClick);
    b.Method("rdoQueueClick", &TfrmBaseOpt::rdoQueueClick);
    b.Method("rdoExceptTimeClick", &TfrmBaseOpt::rdoExceptTimeClick);
    b.Method("edDateEnter", &TfrmBaseOpt::edDateEnter);
    b.Method("edDateExit", &TfrmBaseOpt::edDateExit);
#ifndef QZ_SMALL
    // The recipients' members are published only when QZ_SMALL is not defined.
    BuildNotifyInfo(b);
#endif
}

} // namespace qz
