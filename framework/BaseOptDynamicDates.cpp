// The dynamic dates of the period page: one entry per date condition of the module, edited in the
// group gbDynamicFields, sent with a periodic request and resolved against its first run date.
#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "framework/BaseOpt.h"
#include "framework/DynamicDate.h"
#include "framework/DynamicDateEditor.h"
#include "platform/core/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/LibStrs.h"

#include <vector>

namespace qz {

namespace {

// The trimmed names of a comma-separated list, empty ones kept out.
std::vector<AnsiString> Names(const AnsiString& list) {
    // Each pass takes the next field off rest through CutField, so the loop relies on CutField
    // shortening rest until it is empty; for example " a, ,b" gives {"a", "b"}.
    std::vector<AnsiString> names;
    AnsiString rest = list;
    while (!rest.empty()) {
        AnsiString name = Trim(CutField(rest, ","));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The number of trailing names in FDateFields that are dropped below; for example, with six names
// the first two stay, and with three or fewer names none stay.
constexpr int kFrameworkDateFields = 4;

} // namespace

// Groups the dynamic-date controls for the DynamicDate helpers: the range panel with its start and
// end rows, and the single panel with its row, each row given as box, first spin, two combos,
// second spin.
TDynamicDateControls TfrmBaseOpt::DynamicDateControls() const {
    TDynamicDateControls c;
    c.RangePanel = pnSp;
    c.SinglePanel = pnEdit;
    c.Start = {spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2};
    c.End = {spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2};
    c.Single = {edChangeDate, seDay1, cboDay1, cboDay2, seDay2};
    return c;
}

// Gives the value type stored with the selected entry ("D" or "M" as added in BuildDynamicDates),
// or an empty text when nothing is selected, the index lies outside FDynamicDates, or the entry
// does not parse.
AnsiString TfrmBaseOpt::ChosenValueType() const {
    int i = cbocondition->ItemIndex();
    TDynamicDate d;
    if (i < 0 || i >= FDynamicDates->Count() || !ParseDynamicDate(FDynamicDates->Strings(i), d)) return "";
    return d.ValueType;
}

void TfrmBaseOpt::BuildDynamicDates() {
    // Cleared so that spin changes made while building are not stored until the user enters a day
    // spin again.
    FDynamicEdited = false;
    TDynamicDateControls controls = DynamicDateControls();
    try {
        // Only option texts 1..moduleCount are searched for edit fields, which keeps the
        // framework's own options out.
        int moduleCount = FOptionCount - FBaseOptionCount;
        // The upper bound is at least 1, so a form with no options still gets a valid array.
        Variant texts = VarArrayCreate({1, FOptionCount > 0 ? FOptionCount : 1}, varVariant);
        GetOptionTexts(texts, moduleCount);
        // Only the first open builds the entries; later opens keep the entries and the user's
        // edits, prepare the cycle again and show the selected entry again.
        if (FFirstPeriodOpen) {
            PrepareCycle();
            for (TComboBox* combo : {cboDay_B1, cboDay_B2, cboDay_E1, cboDay_E2, cboDay1, cboDay2})
                combo->SetItemIndex(0);
            FDynamicDates->Clear();
            cbocondition->Items()->Clear();
            // The module's date fields: all but the framework's own, which end the list.
            std::vector<AnsiString> dates = Names(FDateFields);
            // Keeps every name but the framework's trailing ones; for example, names {a,b,c,d,e}
            // keep only {a}.
            dates.resize(dates.size() > kFrameworkDateFields ? dates.size() - kFrameworkDateFields : 0);
            // The combo items and FDynamicDates grow together, so index i means the same condition
            // in both, which cboconditionChange and StoreDynamicDate rely on. A select panel adds
            // one entry under its caption. An edit adds one entry for each module text whose
            // element 1 is its name, under that text's element 0. Any other component or an
            // unknown name adds nothing.
            auto add = [&](const AnsiString& name, const AnsiString& valueType) {
                TComponent* c = FindComponent(name);
                if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
                    cbocondition->Items()->Add(panel->Caption());
                    FDynamicDates->Add(NewDynamicDate(controls, true, name, valueType));
                } else if (dynamic_cast<TCustomEdit*>(c)) {
                    for (int i = 1; i <= moduleCount; ++i) {
                        const Variant& text = texts[i];
                        if (!VarIsArray(text) || VarToStr(text[1]) != name) continue;
                        cbocondition->Items()->Add(VarToStr(text[0]));
                        FDynamicDates->Add(NewDynamicDate(controls, false, name, valueType));
                    }
                }
            };
            for (const AnsiString& name : dates) add(name, "D");
            for (const AnsiString& name : Names(FYearMonthFields)) {
                // Before each year-month entry is added, the first combo of the start row and of
                // the single row move to their second item.
                cboDay_B1->SetItemIndex(1);
                cboDay1->SetItemIndex(1);
                add(name, "M");
            }
            if (cbocondition->Items()->Count() == 0) {
                gbDynamicFields->SetEnabled(false);
            } else {
                cbocondition->SetItemIndex(0);
                // The handler is called directly so that the first condition is shown and stored
                // right away, as for a user choice.
                cboconditionChange(cbocondition);
                gbDynamicFields->SetEnabled(true);
            }
        } else {
            PrepareCycle();
            if (cbocondition->Items()->Count() > 0) cboconditionChange(cbocondition);
        }
    } catch (const std::exception&) {
        // After a failure the first condition is selected, if there is one.
        if (cbocondition->Items()->Count() > 0) cbocondition->SetItemIndex(0);
    }
    // Cleared even after a failure, so the next open takes the later branch; btnPeriodClick and
    // PrepareCycle must read the flag before this call.
    FFirstPeriodOpen = false;
}

void TfrmBaseOpt::cboconditionChange(TObject*) {
    FDynamicEdited = false;
    int i = cbocondition->ItemIndex();
    if (i < 0 || i >= FDynamicDates->Count()) return;
    try {
        // While the flag is set, the box clicks fired by filling the controls only enable rows;
        // the entry is stored once afterwards, and that also sets which panel is visible.
        FShowingDynamicDate = true;
        ShowDynamicDate(DynamicDateControls(), FDynamicDates->Strings(i));
        FShowingDynamicDate = false;
        StoreDynamicDate();
    } catch (const std::exception&) {
        // The preview below is updated even when showing the entry failed.
        FShowingDynamicDate = false;
    }
    UpdatePreview();
}

void TfrmBaseOpt::StoreDynamicDate() {
    int i = cbocondition->ItemIndex();
    if (i < 0 || i >= FDynamicDates->Count()) return;
    try {
        TDynamicDateControls controls = DynamicDateControls();
        // The entry at the selected index is rebuilt from its old text and what the controls now
        // hold; on an exception it keeps its old text.
        AnsiString entry = ReadDynamicDate(controls, FDynamicDates->Strings(i));
        FDynamicDates->Put(i, entry);
        TDynamicDate d;
        if (ParseDynamicDate(entry, d)) {
            // A range entry shows the start and end rows; a single-date entry shows the single
            // row.
            pnSp->SetVisible(d.Range);
            pnEdit->SetVisible(!d.Range);
        }
    } catch (const std::exception&) {
        // The entry stays as it was.
    }
}

// A row's box: its controls follow it; a tick by the user is stored.
void TfrmBaseOpt::DynamicBoxClicked(TObject* Sender) {
    TDynamicDateControls controls = DynamicDateControls();
    if (const TDynamicDateRow* row = DynamicRowOf(controls, dynamic_cast<TControl*>(Sender)))
        EnableDynamicRow(controls, *row, ChosenValueType());
    // Skipped while cboconditionChange fills the controls, which stores the entry itself
    // afterwards.
    if (!FShowingDynamicDate) {
        StoreDynamicDate();
        UpdatePreview();
    }
}

void TfrmBaseOpt::spChangeDate_BClick(TObject* Sender) {
    DynamicBoxClicked(Sender);
}
void TfrmBaseOpt::spChangeDate_EClick(TObject* Sender) {
    DynamicBoxClicked(Sender);
}
void TfrmBaseOpt::edChangeDateClick(TObject* Sender) {
    DynamicBoxClicked(Sender);
}

// A row's kind: days are entered only for "add days".
void TfrmBaseOpt::DynamicKindChanged(TObject* Sender) {
    TDynamicDateControls controls = DynamicDateControls();
    if (const TDynamicDateRow* row = DynamicRowOf(controls, dynamic_cast<TControl*>(Sender)))
        EnableDynamicDays(*row, ChosenValueType());
    // A kind change is stored only after the user has entered a day spin (seDay1Enter,
    // seDay_B1Enter).
    if (FDynamicEdited) {
        StoreDynamicDate();
        UpdatePreview();
    }
}

void TfrmBaseOpt::cboDay2Change(TObject* Sender) {
    DynamicKindChanged(Sender);
}
void TfrmBaseOpt::cboDay_B2Change(TObject* Sender) {
    DynamicKindChanged(Sender);
}
void TfrmBaseOpt::cboDay_E2Change(TObject* Sender) {
    DynamicKindChanged(Sender);
}

void TfrmBaseOpt::seDay1Change(TObject*) {
    // Ignores changes made in code before the user entered the spin.
    if (!FDynamicEdited) return;
    StoreDynamicDate();
    UpdatePreview();
}

void TfrmBaseOpt::seDay_B1Change(TObject*) {
    if (!FDynamicEdited) return;
    StoreDynamicDate();
    UpdatePreview();
}

void TfrmBaseOpt::seDay1Enter(TObject*) {
    // Cleared again by BuildDynamicDates and cboconditionChange.
    FDynamicEdited = true;
}

void TfrmBaseOpt::seDay_B1Enter(TObject*) {
    FDynamicEdited = true;
}

void TfrmBaseOpt::seDay_B1Exit(TObject* Sender) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(Sender)) NormalizeDynamicNumber(edit);
}

Variant TfrmBaseOpt::BuildDynamicDateList(const Variant& Texts) {
    int count = cbocondition->Items()->Count();
    // list[0] holds the count, and list[1..count] hold the entries.
    Variant list = VarArrayCreate({0, count}, varVariant);
    list[0] = count;
    int low = VarArrayLowBound(Texts, 1), high = VarArrayHighBound(Texts, 1);
    // Every option text whose element 1 names the entry's field adds the separator and that text's
    // index. For example, a field matched by texts 3 and 5 gains separator, "3", separator, "5".
    // The extended entry is also written back into FDynamicDates.
    for (int i = 0; i < count && i < FDynamicDates->Count(); ++i) {
        AnsiString entry = FDynamicDates->Strings(i);
        AnsiString name = DynamicDateName(entry);
        for (int j = low; j <= high; ++j)
            if (VarIsArray(Texts[j]) && VarToStr(Texts[j][1]) == name)
                entry += AnsiString(1, kDynamicDateSeparator) + IntToStr(j);
        FDynamicDates->Put(i, entry);
        list[i + 1] = entry;
    }
    return list;
}

Variant TfrmBaseOpt::ApplyDynamicDates(const Variant& Work, const AnsiString& RunDate) {
    try {
        // Resolves with elements 1 and 3 of Work and the run date; any std::exception gives an
        // empty text instead.
        return ResolveDynamicDates(Work[1], Work[3], RunDate);
    } catch (const std::exception&) {
        return AnsiString();
    }
}

} // namespace qz
