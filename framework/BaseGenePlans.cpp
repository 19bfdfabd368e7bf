// Plans: the list on the left, saving the conditions under a name, opening, deleting and renaming.
#include "framework/BaseGene.h"
#include "framework/BaseGeneU.h"

#include "controls/SelectPnl.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListView.h"
#include "support/CodeConverter.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

// RenamePlan refuses a name longer than this. It compares s.size(), so the limit counts bytes, not
// characters.
constexpr int kMaxPlanName = 20; // bytes of the interface text
// These are the three fields that Locate matches. They are in the same order as the array
// PlanKeyOf builds: converted plan name, user code, program code.
const char* const kPlanKey = "NCONDITION;CREATOR;PROGRAMME";

// Plan names and value text pass through the form's converter before they reach the server or are
// matched against ClientDataSet1.
AnsiString ToDB(TfrmBaseGene& w, const AnsiString& text) {
    return w.QzConverter->ConvertToDB(Variant(text)).AsString();
}

// The same three-part key serves the server calls (DeleteConTable, ChangeConName) and Locate on
// kPlanKey. The name is converted with ToDB so it matches the stored NCONDITION.
Variant PlanKeyOf(TfrmBaseGene& w, const AnsiString& name) {
    return VarArrayOf({ToDB(w, name), w.FUserCode, w.FProgramCode});
}

// An answer of a plan call that changes data: "" on success, else the reason, raised.
void CheckAnswer(const Variant& answer) {
    AnsiString error = VarToStr(answer);
    if (!error.empty()) throw Exception(error);
}

// Reads the text for key from the TfrmBaseGene section and passes the fallback through GB.
AnsiString LangText(TfrmBaseGene& w, const char* key, const char* fallback) {
    AnsiString text;
    w.GetLangText("TfrmBaseGene", key, text, true, GB(fallback));
    return text;
}

void ErrorBox(TfrmBaseGene& w, const AnsiString& text) {
    w.MessageDialog(text, mtError, {mbOK});
}

// An entry "component.property" split at its first dot; false when either part is missing.
bool SplitEntry(const AnsiString& entry, AnsiString& component, AnsiString& property) {
    size_t dot = entry.find('.');
    if (dot == AnsiString::npos) return false;
    component = Trim(entry.substr(0, dot));
    property = Trim(entry.substr(dot + 1));
    return !component.empty() && !property.empty();
}

// Returns null both for a malformed entry and for a name the form has no component for. Callers
// treat both the same way.
TComponent* EntryComponent(TfrmBaseGene& w, const AnsiString& entry, AnsiString& property) {
    AnsiString name;
    if (!SplitEntry(entry, name, property)) return nullptr;
    return w.FindComponent(name);
}

// Saves the current cursor and shows the hourglass; the destructor puts the saved cursor back.
// OpenPlan relies on this so the cursor returns even if ApplyPlan throws.
class THourGlass {
public:
    THourGlass() : cursor_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(cursor_); }

private:
    TCursor cursor_;
};

} // namespace

// An EAbort ends quietly with no box; any other exception shows its text with an OK button.
void BaseGeneReportPlanFailure(TfrmBaseGene& w, const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    w.ShowMessageBox(e.what(), mtError, static_cast<Word>(TMsgDlgButtons{mbOK}.Bits()));
}

void BaseGeneSetupPlanColumns(TfrmBaseGene& w) {
    TListColumns* columns = w.lstCondition->Columns();
    // Columns are built only when the list has none, so the call from every Show adds them only
    // once.
    if (columns->Count() > 0) return;
    TListColumn* c = columns->Add();
    // Column 0 shows the plan name (the item caption). Column 1 shows the creation date taken from
    // SubItems.
    c->SetCaption(LangText(w, "sProjectName", "方案名称"));
    c->SetAutoSize(true);
    c->SetAlignment(taRightJustify);
    c = columns->Add();
    c->SetCaption(LangText(w, "sCreateTime", "创建时间"));
    c->SetAutoSize(true);
    c->SetAlignment(taLeftJustify);
}

// Returns false without touching the list when FServerObject is not an object. Otherwise it asks
// the server to LoadTable for this user and program, reopens ClientDataSet1 and rebuilds one row
// per record.
bool BaseGeneLoadPlanList(TfrmBaseGene& w) {
    if (!VarIsObject(w.FServerObject)) return false;
    TListItems* items = w.lstCondition->Items();
    TViewStyle style = w.lstCondition->ViewStyle();
    items->BeginUpdate();
    TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    w.lstCondition->SetViewStyle(vsList);
    items->Clear();
    // The error text is kept and raised only after the view style, EndUpdate and cursor are
    // restored. Throwing from inside the loop would leave BeginUpdate unpaired and the hourglass
    // showing.
    AnsiString failure;
    try {
        w.FServerObject.Call("LoadTable", {VarArrayOf({w.FUserCode, w.FProgramCode})});
        w.ClientDataSet1->Close();
        w.ClientDataSet1->Open();
        for (w.ClientDataSet1->First(); !w.ClientDataSet1->Eof(); w.ClientDataSet1->Next()) {
            TListItem* row = items->Add();
            row->SetCaption(
                w.ConvertServerData(w.ClientDataSet1->FieldByName("NCONDITION")->AsString()).AsString());
            row->SetImageIndex(0);
            // A CREATE_DATE that YMDToDate turns into 0 leaves the date cell empty instead of
            // showing the zero date.
            TDateTime created = YMDToDate(w.ClientDataSet1->FieldByName("CREATE_DATE")->AsString());
            row->SubItems()->Add(created != 0 ? DateToStr(created) : "");
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    w.lstCondition->SetViewStyle(style);
    items->EndUpdate();
    Screen->SetCursor(cursor);
    if (!failure.empty()) throw Exception(failure);
    return true;
}

// props is a ';'-separated list of "component.property" entries. One "\r\n"-ended line is written
// per entry, empty when the entry does not resolve, so line i always belongs to entry i. Example:
// "edA.Text;bad;cb.ItemIndex" gives three lines, the second empty. ApplyPlan depends on this
// pairing.
bool BaseGeneSavePlan(TfrmBaseGene& w, const AnsiString& props, const AnsiString& planName, bool flag) {
    try {
        AnsiString values;
        for (AnsiString rest = props; !rest.empty();) {
            AnsiString property;
            TComponent* c = EntryComponent(w, Trim(CutField(rest, ";")), property);
            values += (c ? PlanValueOf(w, c, property) : AnsiString()) + "\r\n";
        }
        // The server gets the converted name, user, today as yyyymmdd, program, the raw props, the
        // converted values and flag. A non-empty answer becomes an exception, which the catch
        // reports.
        CheckAnswer(w.FServerObject.Call(
            "InsertConTable", {VarArrayOf({ToDB(w, planName), w.FUserCode, FormatDateTime("yyyymmdd", Date()),
                                           w.FProgramCode, props, ToDB(w, values), flag})}));
        return true;
    } catch (const std::exception& e) {
        // A plan that was not saved says so: the user would otherwise take it for saved.
        BaseGeneReportPlanFailure(w, e);
        return false;
    }
}

// Walks props and values in step. CutField on rest takes one value line for every entry, even a
// skipped one, so the pairing made by SavePlan holds. The first failing ApplyPlanValue or any
// exception returns false, and entries already applied stay applied.
bool BaseGeneApplyPlan(TfrmBaseGene& w, const AnsiString& props, const AnsiString& values) {
    try {
        AnsiString rest = values;
        for (AnsiString entries = props; !entries.empty();) {
            AnsiString entry = CutField(entries, ";");
            AnsiString value = CutField(rest, "\r\n");
            AnsiString property;
            TComponent* c = EntryComponent(w, Trim(entry), property);
            if (!c) continue;
            w.BeforeApplyValue(c, value);
            if (!ApplyPlanValue(w, c, property, value)) return false;
            // BeforeApplyValue runs for every resolved component, AfterApplyValue for all but
            // TSelectPanel ones.
            if (!dynamic_cast<TSelectPanel*>(c)) w.AfterApplyValue(c, value);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns quietly when nothing is selected, the dataset is closed, or no record matches the row's
// converted name, user and program. SCONDITION is used as stored; VCONDITION goes through
// ConvertServerData.
void BaseGeneOpenPlan(TfrmBaseGene& w) {
    TListItem* row = w.lstCondition->Selected();
    if (!row || !w.ClientDataSet1->Active()) return;
    if (!w.ClientDataSet1->Locate(kPlanKey, PlanKeyOf(w, row->Caption()))) return;
    AnsiString props = w.ClientDataSet1->FieldByName("SCONDITION")->AsString();
    AnsiString values = w.ConvertServerData(w.ClientDataSet1->FieldByName("VCONDITION")->AsString()).AsString();
    bool applied;
    {
        THourGlass busy;
        applied = w.ApplyPlan(props, values);
    }
    // A failed apply shows message "R"/"200235". AfterPlanOpened runs in both cases.
    if (!applied) w.ShowMessageById("R", "200235", 0, -1, {});
    w.AfterPlanOpened();
}

// The confirmation text ends with the plan name. A server refusal is raised before LoadPlanList,
// so the list is not reloaded after a failed delete.
void BaseGeneDeletePlan(TfrmBaseGene& w) {
    TListItem* row = w.lstCondition->Selected();
    if (!row) return;
    AnsiString name = row->Caption();
    AnsiString question = LangText(w, "sDeleteProj", "确实要删除此方案吗？") + name;
    if (w.MessageDialog(question, mtConfirmation, {mbYes, mbNo}) != mrYes) return;
    CheckAnswer(w.FServerObject.Call("DeleteConTable", {PlanKeyOf(w, name)}));
    w.LoadPlanList();
}

// s is the proposed caption, in and out. Each refusal shows a box and writes the old name back
// into s. Checks run in order: blank, over kMaxPlanName bytes, a caption already used by another
// item (the renamed item itself is skipped), then an unchanged name, which does nothing.
void BaseGeneRenamePlan(TfrmBaseGene& w, TListItem* item, AnsiString& s) {
    const AnsiString old = item->Caption();
    auto refuse = [&](const char* key, const char* fallback) {
        ErrorBox(w, LangText(w, key, fallback));
        s = old;
    };
    if (Trim(s).empty()) return refuse("sProjNameEmpty", "方案名不可空白!");
    if (static_cast<int>(s.size()) > kMaxPlanName) return refuse("sProjNameError", "方案名长度不可大于20!");
    TListItems* items = w.lstCondition->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Item(i) != item && items->Item(i)->Caption() == s)
            return refuse("sProjNameExist", "此方案名称已经存在！");
    if (s == old) return;
    AnsiString answer =
        VarToStr(w.FServerObject.Call("ChangeConName", {PlanKeyOf(w, old), PlanKeyOf(w, s)}));
    // When the server refuses, the box is shown and s restored first, then the server's text is
    // raised.
    if (!answer.empty()) {
        ErrorBox(w, LangText(w, "sFailedRename", "更改方案名失败!"));
        s = old;
        throw Exception(answer);
    }
    // The cached record gets the new converted name, so a later OpenPlan on the renamed row can
    // Locate it without reloading the list.
    if (w.ClientDataSet1->Active() && w.ClientDataSet1->Locate(kPlanKey, PlanKeyOf(w, old))) {
        w.ClientDataSet1->Edit();
        w.ClientDataSet1->FieldByName("NCONDITION")->SetAsString(ToDB(w, s));
        w.ClientDataSet1->Post();
    }
}

} // namespace qz
