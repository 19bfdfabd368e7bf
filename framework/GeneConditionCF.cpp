/*
 * Runs the dialog that saves a plan under a name and records, for each date condition of the
 * owning window, how the plan sets it. Prepare binds the owner and calls BuildDateConditions,
 * which fills cbodatecondition and the owner's FPlanDates together, so combo item i always
 * describes list entry i. Choosing a condition shows its entry in the shared start, end and single
 * rows. Box clicks, kind changes and value changes then write the controls back into that entry
 * through StoreDate. btnOkClick checks the name against the server before closing, and
 * ShowPlanDialog returns the name, the given field list and the replace flag.
 */
#include "framework/GeneConditionCF.h"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/PropUtils.h"
#include "controls/SelectPnl.h"
#include "framework/BaseGene.h"
#include "framework/DynamicDate.h"
#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/CodeConverter.h"
#include "support/LibStrs.h"

#include <vector>

namespace qz {

namespace {

const char kResource[] =
#include "GeneConditionCF.qzfm.inc"
    ;

// Splits a comma list into trimmed names and drops the empty ones: "A, ,B " gives {A, B}, and an
// empty list gives none.
std::vector<AnsiString> ListNames(const AnsiString& list) {
    std::vector<AnsiString> names;
    AnsiString rest = list;
    while (!rest.empty()) {
        AnsiString name = Trim(CutField(rest, ","));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// What a date edit is called when no condition of the module holds it: its own caption, else the
// caption of the owner's first data label bound to it, else its name.
AnsiString EditCaption(TfrmBaseGene& w, TWinControl* edit) {
    if (HasPublishedProperty(edit, "Caption")) return GetStrPropByName(edit, "Caption");
    // When several data labels point at the edit, the first one in the owner's component order
    // wins.
    for (int i = 0; i < w.ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TDBLabel*>(w.Components(i)); label && label->FocusControl() == edit)
            return label->Caption();
    return edit->Name();
}

} // namespace

// Groups the form's controls for the dynamic-date helpers: the range panel with its start and end
// rows, and the single panel with its row. Each row lists its check box, first spin edit, two
// combos and second spin edit in the same order.
TDynamicDateControls TfrmGeneCondition::DateControls() const {
    TDynamicDateControls c;
    c.RangePanel = pnSp;
    c.SinglePanel = pnEdit;
    c.Start = {spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2};
    c.End = {spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2};
    c.Single = {edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2};
    return c;
}

void TfrmGeneCondition::Prepare(TfrmBaseGene* Window, const AnsiString& DateFields, int SkipCount) {
    // FWindow is set first because every later step, from BuildDateConditions to the handlers,
    // reaches the owner through it.
    FWindow = Window;
    // Translated before the conversion, as the request window is: the language texts come in GB like
    // the designed ones and are converted with them.
    TranslateWindow(true);
    // Translation has already been done just above, so it is not left for the time the form is
    // shown.
    FTranslateOnShow = false;
    ConvertForm();
    SetCaption(Window->Caption());
    FGivenDateFields = DateFields;
    FSkipCount = SkipCount;
    // FReplace starts false and is set only when btnOkClick has the user confirm replacing an
    // existing plan.
    FReplace = false;
    BuildDateConditions();
}

void TfrmGeneCondition::BuildDateConditions() {
    // Each rebuild starts with no value control entered, so nothing is stored until the user
    // focuses one.
    FDateEdited = false;
    for (TComboBox* combo : {cboSetDay_B1, cboSetDay_B2, cboSetDay_E1, cboSetDay_E2, cboSetDay1, cboSetDay2})
        combo->SetItemIndex(0);
    // The owner's list is cleared here and refilled only in the loop below, in the same order as
    // the combo items.
    TStringList& dates = *FWindow->FPlanDates;
    dates.Clear();
    cbodatecondition->Items()->Clear();
    TDynamicDateControls controls = DateControls();
    try {
        // Only the options past FBaseOptionCount belong to the module, and only their texts are
        // searched for edit names.
        int moduleCount = FWindow->FOptionCount - FWindow->FBaseOptionCount;
        // The array is 1-based with at least one slot, so an owner with no options still gets a
        // valid array.
        Variant texts = VarArrayCreate({1, std::max(FWindow->FOptionCount, 1)}, varVariant);
        FWindow->GetOptionTexts(texts, moduleCount);
        std::vector<AnsiString> names = ListNames(FWindow->FDateFields);
        // Only as many owner date fields are offered as the given list names, less FSkipCount. For
        // example, with FDateFields "A,B,C,D", a given list of three names and SkipCount 1, count
        // is 2 and A and B stay. A negative count keeps none, and a count above four keeps all
        // four.
        int count = static_cast<int>(ListNames(FGivenDateFields).size()) - FSkipCount;
        names.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(names.size()))));
        for (const AnsiString& name : names) {
            TComponent* c = FWindow->FindComponent(name);
            // A select panel gives a range condition under its own caption.
            if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
                cbodatecondition->Items()->Add(panel->Caption());
                dates.Add(NewDynamicDate(controls, true, name, "D"));
            } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
                // An edit gives a single-date condition for each module option whose second text
                // is the edit's name, captioned with that option's first text. Two such options
                // therefore list the edit twice. Texts that are not arrays are passed over.
                bool named = false;
                for (int i = 1; i <= moduleCount; ++i) {
                    const Variant& text = texts[i];
                    if (!VarIsArray(text) || VarToStr(text[1]) != name) continue;
                    cbodatecondition->Items()->Add(VarToStr(text[0]));
                    dates.Add(NewDynamicDate(controls, false, name, "D"));
                    named = true;
                }
                // When no module option names the edit, it is listed once under EditCaption.
                if (!named) {
                    cbodatecondition->Items()->Add(EditCaption(*FWindow, edit));
                    dates.Add(NewDynamicDate(controls, false, name, "D"));
                }
            }
        }
    } catch (const std::exception&) {
        // The conditions listed so far stay.
    }
    // With no condition the date group is disabled. Otherwise the first condition is chosen and
    // the change handler is called directly, so its entry is shown and stored at once.
    if (cbodatecondition->Items()->Count() == 0) {
        gbDateFields->SetEnabled(false);
    } else {
        cbodatecondition->SetItemIndex(0);
        cbodateconditionChange(cbodatecondition);
        gbDateFields->SetEnabled(true);
    }
}

// Gives the value type of the chosen condition's entry. It is empty when nothing is chosen, the
// index is past the list or the entry doesn't parse. The enabling helpers receive this value.
AnsiString TfrmGeneCondition::ChosenValueType() const {
    int i = cbodatecondition->ItemIndex();
    TDynamicDate d;
    if (i < 0 || i >= FWindow->FPlanDates->Count() || !ParseDynamicDate(FWindow->FPlanDates->Strings(i), d))
        return "";
    return d.ValueType;
}

// Reads the shared controls into the chosen condition's entry, starting from the entry already
// there, and puts the result back at the same index of FPlanDates.
void TfrmGeneCondition::StoreDate() {
    int i = cbodatecondition->ItemIndex();
    TStringList& dates = *FWindow->FPlanDates;
    if (i < 0 || i >= dates.Count()) return;
    try {
        AnsiString entry = ReadDynamicDate(DateControls(), dates.Strings(i));
        dates.Put(i, entry);
        TDynamicDate d;
        if (ParseDynamicDate(entry, d)) {
            // The range panel shows for a range entry and the single panel otherwise, so only the
            // row set that applies is visible.
            pnSp->SetVisible(d.Range);
            pnEdit->SetVisible(!d.Range);
        }
    } catch (const std::exception&) {
        // The entry stays as it was.
    }
}

// Shows the chosen condition's entry in the controls, then stores it back, which also decides
// which panel is visible.
void TfrmGeneCondition::cbodateconditionChange(TObject*) {
    FDateEdited = false;
    int i = cbodatecondition->ItemIndex();
    // The handler can run before Prepare has set FWindow, and then does nothing.
    if (!FWindow || i < 0 || i >= FWindow->FPlanDates->Count()) return;
    try {
        // Setting the check boxes while showing fires their click handlers. FShowingDate keeps
        // BoxClicked from storing a half-shown entry.
        FShowingDate = true;
        ShowDynamicDate(DateControls(), FWindow->FPlanDates->Strings(i));
        FShowingDate = false;
        StoreDate();
    } catch (const std::exception&) {
        // The flag is reset on failure too; otherwise every later box click would skip storing.
        FShowingDate = false;
    }
}

void TfrmGeneCondition::BoxClicked(TObject* Sender) {
    TDynamicDateControls controls = DateControls();
    // A check box that belongs to a row enables that row's other controls for the chosen value
    // type. A sender in no row gets only the store.
    if (const TDynamicDateRow* row = DynamicRowOf(controls, dynamic_cast<TControl*>(Sender)))
        EnableDynamicRow(controls, *row, ChosenValueType());
    if (!FShowingDate) StoreDate();
}

// A kind combo adjusts its row's day controls. The change is stored only once FDateEdited has been
// set by entering a spin edit, so kinds set while showing are not written back.
void TfrmGeneCondition::KindChanged(TObject* Sender) {
    TDynamicDateControls controls = DateControls();
    if (const TDynamicDateRow* row = DynamicRowOf(controls, dynamic_cast<TControl*>(Sender)))
        EnableDynamicDays(*row, ChosenValueType());
    if (FDateEdited) StoreDate();
}

// Value changes are stored only after a spin edit has been entered since the condition was last
// shown.
void TfrmGeneCondition::ValueChanged() {
    if (FDateEdited) StoreDate();
}

// Each of these handlers passes its sender on to the shared logic, which finds the row from the
// sender.
void TfrmGeneCondition::spDate_BClick(TObject* Sender) {
    BoxClicked(Sender);
}
void TfrmGeneCondition::spDate_EClick(TObject* Sender) {
    BoxClicked(Sender);
}
void TfrmGeneCondition::edSetDateClick(TObject* Sender) {
    BoxClicked(Sender);
}
void TfrmGeneCondition::cboSetDay_B2Change(TObject* Sender) {
    KindChanged(Sender);
}
void TfrmGeneCondition::cboSetDay_E2Change(TObject* Sender) {
    KindChanged(Sender);
}
void TfrmGeneCondition::cboSetDay2Change(TObject* Sender) {
    KindChanged(Sender);
}
void TfrmGeneCondition::cboSetDay1Change(TObject*) {
    ValueChanged();
}
void TfrmGeneCondition::seSetDay1Change(TObject*) {
    ValueChanged();
}
void TfrmGeneCondition::seSetDay_B1Change(TObject*) {
    ValueChanged();
}
// Entering a spin edit sets FDateEdited, and from then on value and kind changes are stored.
void TfrmGeneCondition::seSetDay1Enter(TObject*) {
    FDateEdited = true;
}
void TfrmGeneCondition::seSetDay_B1Enter(TObject*) {
    FDateEdited = true;
}
// When a spin edit loses focus, NormalizeDynamicNumber rewrites its text.
void TfrmGeneCondition::seSetDay1Exit(TObject* Sender) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(Sender)) NormalizeDynamicNumber(edit);
}
void TfrmGeneCondition::seSetDay_B1Exit(TObject* Sender) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(Sender)) NormalizeDynamicNumber(edit);
}

// Enter moves focus to the next control, and Key is set to 0 so the key goes no further.
void TfrmGeneCondition::FormKeyPress(TObject*, char& Key) {
    if (Key != '\r') return;
    if (TWinControl* active = ActiveControl()) SelectNext(active, true, true);
    Key = 0;
}

void TfrmGeneCondition::btnOkClick(TObject*) {
    AnsiString text;
    // A blank or all-space name is refused, and the dialog stays open on the name field.
    if (Trim(edConName->Text()).empty()) {
        GetLangText("TfrmGeneCondition", "sEmptyProjName", text, true, GB("方案名不可空白!"));
        QzConverter->ShowMessageDlg(text, mtError, {mbOK});
        edConName->SetFocus();
        return;
    }
    Variant found;
    // Asks the server whether this user already has a plan of this name for the owner's program.
    bool exists = FWindow->QueryServer("GENES", "01", false, found,
                                       VarArrayOf({edConName->Text(), FWindow->FUserCode, FWindow->FProgramCode}));
    if (exists) {
        GetLangText("TfrmGeneCondition", "sReplaceProj", text, true,
                    GB("此方案名已存在！是否将原来的方案替换为此方案?"));
        // Anything but OK leaves the dialog open so another name can be typed.
        if (QzConverter->ShowMessageDlg(text, mtConfirmation, {mbOK, mbCancel}) != mrOk) {
            edConName->SetFocus();
            return;
        }
        FReplace = true;
    }
    // Closing with mrOk is what ShowPlanDialog takes as acceptance.
    SetModalResult(mrOk);
}

// The window owns the dialog, and Prepare runs before ShowModal. The result stays three empty
// texts unless OK is chosen. The dialog is freed both on the normal path and when an exception
// passes through, which is then rethrown.
Variant ShowPlanDialog(const AnsiString& DateFields, TfrmBaseGene* Window, int SkipCount) {
    auto* dialog = CreateForm<TfrmGeneCondition>(Window);
    Variant result = VarArrayOf({AnsiString(), AnsiString(), AnsiString()});
    try {
        dialog->Prepare(Window, DateFields, SkipCount);
        if (dialog->ShowModal() == mrOk)
            result = VarArrayOf({dialog->edConName->Text(), dialog->FGivenDateFields, dialog->FReplace});
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return result;
}

// Registers the form resource and ties each named component and handler in it to the member of the
// same name. A renamed member must keep its string in step.
QZ_CLASS_INFO(TfrmGeneCondition, TQzForm) {
    b.Resource(kResource);
    b.Field("lblCondition", &TfrmGeneCondition::lblCondition);
    b.Field("edConName", &TfrmGeneCondition::edConName);
    b.Field("gbDateFields", &TfrmGeneCondition::gbDateFields);
    b.Field("cbodatecondition", &TfrmGeneCondition::cbodatecondition);
    b.Field("pnSp", &TfrmGeneCondition::pnSp);
    b.Field("spDate_B", &TfrmGeneCondition::spDate_B);
    b.Field("seSetDay_B1", &TfrmGeneCondition::seSetDay_B1);
    b.Field("cboSetDay_B1", &TfrmGeneCondition::cboSetDay_B1);
    b.Field("cboSetDay_B2", &TfrmGeneCondition::cboSetDay_B2);
    b.Field("seSetDay_B2", &TfrmGeneCondition::seSetDay_B2);
    b.Field("spDate_E", &TfrmGeneCondition::spDate_E);
    b.Field("seSetDay_E1", &TfrmGeneCondition::seSetDay_E1);
    b.Field("cboSetDay_E1", &TfrmGeneCondition::cboSetDay_E1);
    b.Field("cboSetDay_E2", &TfrmGeneCondition::cboSetDay_E2);
    b.Field("seSetDay_E2", &TfrmGeneCondition::seSetDay_E2);
    b.Field("pnEdit", &TfrmGeneCondition::pnEdit);
    b.Field("edSetDate", &TfrmGeneCondition::edSetDate);
    b.Field("seSetDay1", &TfrmGeneCondition::seSetDay1);
    b.Field("cboSetDay1", &TfrmGeneCondition::cboSetDay1);
    b.Field("cboSetDay2", &TfrmGeneCondition::cboSetDay2);
    b.Field("seSetDay2", &TfrmGeneCondition::seSetDay2);
    b.Field("btnOk", &TfrmGeneCondition::btnOk);
    b.Field("btnCancel", &TfrmGeneCondition::btnCancel);
    b.Method("btnOkClick", &TfrmGeneCondition::btnOkClick);
    b.Method("cbodateconditionChange", &TfrmGeneCondition::cbodateconditionChange);
    b.Method("spDate_BClick", &TfrmGeneCondition::spDate_BClick);
    b.Method("spDate_EClick", &TfrmGeneCondition::spDate_EClick);
    b.Method("edSetDateClick", &TfrmGeneCondition::edSetDateClick);
    b.Method("cboSetDay_B2Change", &TfrmGeneCondition::cboSetDay_B2Change);
    b.Method("cboSetDay_E2Change", &TfrmGeneCondition::cboSetDay_E2Change);
    b.Method("cboSetDay2Change", &TfrmGeneCondition::cboSetDay2Change);
    b.Method("cboSetDay1Change", &TfrmGeneCondition::cboSetDay1Change);
    b.Method("seSetDay1Change", &TfrmGeneCondition::seSetDay1Change);
    b.Method("seSetDay_B1Change", &TfrmGeneCondition::seSetDay_B1Change);
    b.Method("seSetDay1Enter", &TfrmGeneCondition::seSetDay1Enter);
    b.Method("seSetDay_B1Enter", &TfrmGeneCondition::seSetDay_B1Enter);
    b.Method("seSetDay1Exit", &TfrmGeneCondition::seSetDay1Exit);
    b.Method("seSetDay_B1Exit", &TfrmGeneCondition::seSetDay_B1Exit);
    b.Method("FormKeyPress", &TfrmGeneCondition::FormKeyPress);
}

} // namespace qz
