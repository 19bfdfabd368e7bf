// The stored value of each kind of control a plan keeps, and its way back into the control.
#include "framework/BaseGene.h"
#include "framework/BaseGeneU.h"
#include "framework/DynamicDate.h"

#include "controls/PropUtils.h"
#include "controls/SelectPnl.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/rtti/TypInfo.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

// Separates the fields of a stored value.
const AnsiString kPart(1, '\x03');
// Separates the cells of a list row.
const AnsiString kCell(1, '\x01');
// Closes every list row, the last one included.
const AnsiString kRowEnd(1, '\x04');

// FDateFields is a comma-separated list of names, compared after trimming and without regard to
// case.
bool IsListedDateField(const TfrmBaseGene& w, const AnsiString& name) {
    AnsiString rest = w.FDateFields;
    while (!rest.empty())
        if (SameText(Trim(CutField(rest, ",")), name)) return true;
    return false;
}

// The plan's relative-date entry of a control: the first whose field 2 is its name.
bool FindPlanDate(const TfrmBaseGene& w, const AnsiString& name, AnsiString& entry) {
    // Without a plan-date list no control has an entry; unlike IsListedDateField, the name match
    // here is case-sensitive.
    if (!w.FPlanDates) return false;
    for (int i = 0; i < w.FPlanDates->Count(); ++i)
        if (GetField(w.FPlanDates->Get(i), kPart, 2) == name) {
            entry = w.FPlanDates->Get(i);
            return true;
        }
    return false;
}

// A date moved by the rule in fields first..first+4 of an entry (ticked, N1, unit, kind, N2); an empty
// date or a rule that is not ticked leaves it as it is.
AnsiString ShiftByRule(const AnsiString& date, const AnsiString& entry, int first) {
    auto f = [&](int n) { return GetField(entry, kPart, first + n); };
    if (date.empty() || f(0) != "Y") return date;
    // A ticked rule whose N1, kind and N2 are all "0" moves nothing.
    if (f(1) == "0" && f(3) == "0" && f(4) == "0") return date;
    // The fields are passed as N1, unit, N2, kind: field first+4 goes before field first+3.
    return ShiftDynamicDate(date, f(1), f(2), f(4), f(3));
}

AnsiString ParamDate(TfrmBaseGene& w, const AnsiString& text) {
    AnsiString date;
    w.DateToParam(text, date);
    return date;
}

AnsiString ShownDate(TfrmBaseGene& w, const AnsiString& ymd) {
    AnsiString separator;
    w.GetDateSeparator(separator);
    // Turns a stored "yyyymmdd" into the text the window shows, using its current style and
    // separator.
    return DateToText(w.GetDateStyle(), separator, YMDToDate(ymd));
}

AnsiString RangeText(TSelectPanel* panel) {
    // Raw edit texts, not converted dates.
    return panel->BeginEdit->Text() + kPart + panel->EndEdit->Text();
}

AnsiString SelectPanelValue(TfrmBaseGene& w, TSelectPanel* panel) {
    // The value starts with the Style name and a part separator; e.g. a range panel whose name is
    // not listed stores "sp_Range", its begin text and its end text as three fields.
    AnsiString value = GetEnumName(GetPropInfo(panel, "Style")->PropType(), panel->Style()) + kPart;
    switch (panel->Style()) {
    case sp_Range:
        return value + (IsListedDateField(w, panel->Name()) ? PlanDateValue(w, panel, "") : RangeText(panel));
    case sp_Discrete: return value + PlanListText(panel->ListView);
    case sp_UserChoice:
        // A user-choice panel adds a "True" or "False" field, so its range or list starts at field
        // 3, not field 2.
        value += (panel->UserChoice() ? "True" : "False") + kPart;
        return value + (panel->UserChoice() ? RangeText(panel) : PlanListText(panel->ListView));
    }
    return value;
}

void ShowPanelRange(TfrmBaseGene& w, TSelectPanel* panel, const AnsiString& value, int first) {
    AnsiString from = GetField(value, kPart, first), to = GetField(value, kPart, first + 1);
    // For listed date fields the mask is set first, then the stored dates are turned into shown
    // text.
    if (IsListedDateField(w, panel->Name())) {
        w.CheckDateControl(panel, true);
        from = ShownDate(w, from);
        to = ShownDate(w, to);
    }
    panel->BeginEdit->SetText(from);
    panel->EndEdit->SetText(to);
}

void ApplySelectPanel(TfrmBaseGene& w, TSelectPanel* panel, const AnsiString& value) {
    AnsiString style = GetField(value, kPart, 1);
    // An unknown style leaves the panel as it is.
    if (style == "sp_Range") {
        ShowPanelRange(w, panel, value, 2);
    } else if (style == "sp_Discrete") {
        if (!RebuildPlanList(panel, GetField(value, kPart, 2))) throw Exception("parse spSaveValue error");
    } else if (style == "sp_UserChoice") {
        bool range = GetField(value, kPart, 2) == "True";
        panel->SetUserChoice(range);
        if (range)
            ShowPanelRange(w, panel, value, 3);
        else if (!RebuildPlanList(panel, GetField(value, kPart, 3)))
            throw Exception("parse spSaveValue error");
    }
}

} // namespace

AnsiString PlanDateValue(TfrmBaseGene& w, TControl* control, const AnsiString& text) {
    auto* panel = dynamic_cast<TSelectPanel*>(control);
    AnsiString entry;
    // Without an entry for the control the plan keeps the date as it is entered.
    bool found = FindPlanDate(w, control->Name(), entry);
    // A panel keeps two dates joined by a part separator when it has no entry or its entry's field
    // 1 is "0".
    if (panel && (!found || GetField(entry, kPart, 1) == "0")) {
        AnsiString from = ParamDate(w, panel->BeginEdit->Text()), to = ParamDate(w, panel->EndEdit->Text());
        if (found) {
            // The begin date is moved by fields 3 to 7 of the entry and the end date by fields 8
            // to 12.
            from = ShiftByRule(from, entry, 3);
            to = ShiftByRule(to, entry, 8);
        }
        return from + kPart + to;
    }
    AnsiString date = ParamDate(w, text);
    // Other controls keep a single date, moved by fields 3 to 7 when an entry exists.
    return found ? ShiftByRule(date, entry, 3) : date;
}

AnsiString PlanListText(TListView* list) {
    AnsiString text;
    for (int i = 0; i < list->Items()->Count(); ++i) {
        TListItem* row = list->Items()->Item(i);
        text += row->Caption();
        // Example: caption "A" with one sub-item "B" gives "A", #1, "B", #4.
        for (int s = 0; s < row->SubItems()->Count(); ++s) text += kCell + row->SubItems()->Get(s);
        text += kRowEnd;
    }
    return text;
}

bool RebuildPlanList(TSelectPanel* panel, const AnsiString& part) {
    // The rows are cleared first, so a part that fails partway leaves only the rows added before
    // the failure.
    panel->ListView->ClearRows();
    if (part.empty()) return true;
    // Every row is closed by #4: a part that does not end with one was cut short.
    if (part.back() != '\x04') return false;
    AnsiString rows = part;
    while (!rows.empty()) {
        AnsiString row = CutField(rows, kRowEnd);
        std::vector<AnsiString> cells;
        while (true) {
            // A row without #1 becomes one cell; the last cell is whatever follows the final #1.
            size_t at = row.find('\x01');
            cells.push_back(row.substr(0, at));
            if (at == AnsiString::npos) break;
            row.erase(0, at + 1);
        }
        if (!panel->ListView->AddRow(cells)) return false;
    }
    return true;
}

AnsiString PlanValueOf(TfrmBaseGene& w, TComponent* component, const AnsiString& property) {
    // Only the "style" property of a panel stores the whole panel; other panel properties go
    // through run-time type information.
    if (auto* panel = dynamic_cast<TSelectPanel*>(component); panel && SameText(property, "style"))
        return SelectPanelValue(w, panel);
    const TPropInfo* prop = GetPropInfo(component, property);
    if (!prop) {
        // A combo box without the property stores its item index; anything else stores "".
        if (auto* combo = dynamic_cast<TCustomComboBox*>(component)) return IntToStr(combo->ItemIndex());
        return "";
    }
    const AnsiString& name = prop->Name;
    switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    // Integer, char and set properties are stored as their ordinal number.
    case tkSet: return IntToStr(GetOrdProp(component, name));
    case tkEnumeration: return GetEnumProp(component, name);
    case tkFloat: return FloatToStr(GetFloatProp(component, name));
    case tkString: {
        AnsiString text = GetStrProp(component, name);
        auto* control = dynamic_cast<TControl*>(component);
        // String properties of listed date fields are stored as converted dates, moved by the plan
        // rule when there is one.
        if (control && IsListedDateField(w, control->Name())) return PlanDateValue(w, control, text);
        return text;
    }
    default: return "";
    }
}

bool ApplyPlanValue(TfrmBaseGene& w, TComponent* component, const AnsiString& property,
                    const AnsiString& value) {
    // Any panel is restored as a whole, whatever the property name.
    if (auto* panel = dynamic_cast<TSelectPanel*>(component)) {
        ApplySelectPanel(w, panel, value);
        return true;
    }
    const TPropInfo* prop = GetPropInfo(component, property);
    if (!prop) {
        // The index is read back as an integer; a component without the property that is not a
        // combo box is skipped but still counts as applied.
        if (auto* combo = dynamic_cast<TCustomComboBox*>(component)) combo->SetItemIndex(StrToInt(value));
        return true;
    }
    const AnsiString& name = prop->Name;
    switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkSet: SetOrdProp(component, name, StrToInt64(value)); return true;
    case tkEnumeration: SetEnumProp(component, name, value); return true;
    case tkFloat: SetFloatProp(component, name, StrToFloat(value)); return true;
    case tkString: {
        auto* control = dynamic_cast<TControl*>(component);
        if (control && IsListedDateField(w, control->Name())) {
            // The mask is set before the text, so the shown date fits it.
            w.CheckDateControl(control, true);
            SetStrProp(component, name, ShownDate(w, value));
        } else {
            SetStrProp(component, name, value);
        }
        return true;
    }
    // The only false result: a property kind that has no stored form.
    default: return false;
    }
}

} // namespace qz
