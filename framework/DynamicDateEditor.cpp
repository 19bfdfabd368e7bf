// Editing a dynamic-date entry in its row controls.
#include "framework/DynamicDateEditor.h"

#include "controls/BtChkBox.h"
#include "framework/DynamicDate.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz {

namespace {

void ShowShift(const TDynamicDateRow& row, const TDynamicShift& s) {
    row.Box->SetChecked(s.Dynamic);
    row.N1->SetText(s.N1);
    // A unit or kind text that is no integer selects no item (index -1).
    row.Unit->SetItemIndex(StrToIntDef(s.Unit, -1));
    row.Kind->SetItemIndex(StrToIntDef(s.Kind, -1));
    row.N2->SetText(s.N2);
}

TDynamicShift ReadShift(const TDynamicDateRow& row) {
    TDynamicShift s;
    s.Dynamic = row.Box->Checked();
    s.N1 = row.N1->Text();
    // The combo indexes are stored as texts, so a box with no selection writes "-1".
    s.Unit = IntToStr(row.Unit->ItemIndex());
    s.Kind = IntToStr(row.Kind->ItemIndex());
    s.N2 = row.N2->Text();
    return s;
}

void EnableRow(const TDynamicDateControls& c, const TDynamicDateRow& row, const AnsiString& valueType) {
    EnableDynamicRow(c, row, valueType);
    EnableDynamicDays(row, valueType);
}

} // namespace

void ShowDynamicDate(const TDynamicDateControls& Controls, const AnsiString& Entry) {
    TDynamicDate d;
    // An entry that cannot be read leaves every control as it was.
    if (!ParseDynamicDate(Entry, d)) return;
    Controls.RangePanel->SetVisible(d.Range);
    Controls.SinglePanel->SetVisible(!d.Range);
    if (d.Range) {
        ShowShift(Controls.Start, d.Start);
        EnableRow(Controls, Controls.Start, d.ValueType);
        ShowShift(Controls.End, d.End);
        EnableRow(Controls, Controls.End, d.ValueType);
    } else {
        ShowShift(Controls.Single, d.Start);
        EnableRow(Controls, Controls.Single, d.ValueType);
    }
}

void EnableDynamicRow(const TDynamicDateControls& Controls, const TDynamicDateRow& Row,
                      const AnsiString& ValueType) {
    bool ticked = Row.Box->Checked();
    Row.N1->SetEnabled(ticked);
    // For year-months, Unit, Kind and N2 are disabled whatever the tick, and only N1 follows it.
    if (ValueType == "M") {
        // A year-month moves by months only.
        Row.Unit->SetEnabled(false);
        Row.Kind->SetEnabled(false);
        Row.N2->SetEnabled(false);
        // The row is compared by address, so only Controls.End itself, not a copy of it, gets the
        // months item.
        if (&Row == &Controls.End) Row.Unit->SetItemIndex(1);
        return;
    }
    Row.Unit->SetEnabled(ticked);
    Row.Kind->SetEnabled(ticked);
    EnableDynamicDays(Row, ValueType);
}

void EnableDynamicDays(const TDynamicDateRow& Row, const AnsiString& ValueType) {
    // N2 needs a dates value type, a ticked box and kind index 0 ("add days").
    Row.N2->SetEnabled(ValueType != "M" && Row.Box->Checked() && Row.Kind->ItemIndex() == 0);
}

AnsiString ReadDynamicDate(const TDynamicDateControls& Controls, const AnsiString& Entry) {
    TDynamicDate d;
    if (!ParseDynamicDate(Entry, d)) return Entry;
    d.Index.clear();
    // Kind, name and value type come from the parsed entry; the shifts come from the controls.
    if (d.Range) {
        d.Start = ReadShift(Controls.Start);
        d.End = ReadShift(Controls.End);
    } else {
        d.Start = ReadShift(Controls.Single);
    }
    return FormatDynamicDate(d);
}

AnsiString NewDynamicDate(const TDynamicDateControls& Controls, bool Range, const AnsiString& Name,
                          const AnsiString& ValueType) {
    TDynamicDate d;
    d.Range = Range;
    d.Name = Name;
    d.ValueType = ValueType;
    if (Range) {
        d.Start = ReadShift(Controls.Start);
        d.End = ReadShift(Controls.End);
    } else {
        d.Start = ReadShift(Controls.Single);
    }
    return FormatDynamicDate(d);
}

const TDynamicDateRow* DynamicRowOf(const TDynamicDateControls& Controls, const TControl* Control) {
    // The five controls of each row are compared by address, checking start, end and single in
    // that order.
    for (const TDynamicDateRow* row : {&Controls.Start, &Controls.End, &Controls.Single}) {
        const TControl* parts[] = {row->Box, row->N1, row->Unit, row->Kind, row->N2};
        for (const TControl* part : parts)
            if (part == Control) return row;
    }
    return nullptr;
}

void NormalizeDynamicNumber(TCustomEdit* Edit) {
    int n = 0;
    // A text that is not an integer, or is any form of zero, becomes "0". "abc" and " 00 " become
    // "0", while " 5 " stays as typed.
    if (!TryStrToInt(Trim(Edit->Text()), n) || n == 0) Edit->SetText("0");
}

} // namespace qz
