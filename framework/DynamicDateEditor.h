#pragma once
// The controls that edit one dynamic-date entry (DynamicDate.h): a range panel with a start and an end
// row, a single-date panel with one row; each row reads [box] "=run date" N1 unit kind N2 "days".
// The job-options window's period page and the save-plan dialog edit their entries through these
// functions with their own controls; the callers keep their entries and their "edited" flags.
#include "platform/core/Types.h"

namespace qz {

class TBitCheckBox;
class TSpinEdit;
class TCustomComboBox;
class TCustomEdit;
class TControl;

struct TDynamicDateRow {
    TBitCheckBox* Box = nullptr;
    TSpinEdit* N1 = nullptr;     // weeks or months
    TCustomComboBox* Unit = nullptr; // "周" 0, "月" 1
    TCustomComboBox* Kind = nullptr; // "加/减" 0, "第一天" 1, "最后一天" 2
    TSpinEdit* N2 = nullptr;     // days
};

struct TDynamicDateControls {
    TControl* RangePanel = nullptr;
    TControl* SinglePanel = nullptr;
    TDynamicDateRow Start, End, Single;
};

// The entry in the controls: its panel shown (the other hidden), each row's tick, numbers and items,
// then each row enabled by its tick and kind. Raises no events of the controls.
void ShowDynamicDate(const TDynamicDateControls& Controls, const AnsiString& Entry);
// A row after its tick: for dates its four value controls follow the tick; for year-months
// (ValueType "M") only N1 does, and the end row of a range shows months.
void EnableDynamicRow(const TDynamicDateControls& Controls, const TDynamicDateRow& Row,
                      const AnsiString& ValueType);
// A row after its kind: N2 is enabled only for "add days", on a ticked row of dates.
void EnableDynamicDays(const TDynamicDateRow& Row, const AnsiString& ValueType);
// The entry as the controls show it, keeping its kind, control name and value type and dropping an
// appended index; the entry given when it cannot be read.
AnsiString ReadDynamicDate(const TDynamicDateControls& Controls, const AnsiString& Entry);
// A new entry of a range or a single date from the current state of its controls.
AnsiString NewDynamicDate(const TDynamicDateControls& Controls, bool Range, const AnsiString& Name,
                          const AnsiString& ValueType);
// The row of the given box, N1, N2 or combo box; nullptr when it is none of them.
const TDynamicDateRow* DynamicRowOf(const TDynamicDateControls& Controls, const TControl* Control);
// Leaving an N1 or N2 edit: a trimmed text that is not a non-zero integer becomes "0".
void NormalizeDynamicNumber(TCustomEdit* Edit);

} // namespace qz
