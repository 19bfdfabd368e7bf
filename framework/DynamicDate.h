#pragma once
// Dynamic dates: a date condition of a periodic job or a plan that moves with the run date.
//
// An entry is one text of fields separated by the character of code 3, counted from 1.
//   range (a date panel), 13 fields:
//     1 "0", 2 control name,
//     3..7  start of the range: "Y"/"N", N1, unit (0 weeks, 1 months), kind (0 add days, 1 first day,
//           2 last day), N2 (days),
//     8..12 the same five for the end of the range,
//     13 value type "D" (YYYYMMDD values) or "M" (YYYYMM values),
//     14 the condition's index in the request, appended when a request is built.
//   single date (an edit), 8 fields:
//     1 "1", 2 control name, 3..7 as the start of a range, 8 value type, 9 the appended index.
// Example: 0␃sp03␃Y␃0␃1␃1␃0␃Y␃0␃0␃0␃0␃D - from the first day of the run date's month to the run date.
//
// Pure functions over texts and Variants; the job-options window, the save-plan dialog and the
// application server share them.
#include "platform/core/Types.h"

namespace qz {

class Variant;

constexpr char kDynamicDateSeparator = '\x03';

// One moving date: "=run date" N1 weeks or months, then N2 days or the first or last day.
struct TDynamicShift {
    bool Dynamic = false; // "Y": the date moves; "N": the value entered stays
    AnsiString N1 = "0";   // weeks or months, an integer text
    AnsiString Unit = "0"; // "0" weeks, "1" months
    AnsiString Kind = "0"; // "0" add N2 days, "1" first day, "2" last day
    AnsiString N2 = "0";   // days, an integer text
};

struct TDynamicDate {
    bool Range = false; // a date panel (field 1 "0"), else a single date
    AnsiString Name;    // the condition's control name
    TDynamicShift Start; // the single date, or the start of the range
    TDynamicShift End;   // the end of a range
    AnsiString ValueType = "D"; // "D" dates, "M" year-months
    AnsiString Index;   // the first appended condition index; "" when none was appended
};

// Reads an entry; false when it has too few fields for its kind or its field 1 is empty.
bool ParseDynamicDate(const AnsiString& Entry, TDynamicDate& Date);
// The entry's text, without a condition index.
AnsiString FormatDynamicDate(const TDynamicDate& Date);
// Field 2 of an entry.
AnsiString DynamicDateName(const AnsiString& Entry);

// One date D ("YYYYMMDD", or "YYYYMM" for a year-month) moved by the rule: a year-month by N1 months;
// with Unit "1" by N1 months, then N2 days (Kind "0") or to the month's first ("1") or last day;
// with Unit "0" by N1 weeks, then N2 days (Kind "0") or to that week's Sunday ("1") or Saturday.
// Months keep the day or take the month's last. "" for a D that is no date; raises EConvertError
// for an N1 or N2 that is no integer.
AnsiString ShiftDynamicDate(const AnsiString& D, const AnsiString& N1, const AnsiString& Unit,
                            const AnsiString& N2, const AnsiString& Kind);
// The anchor itself when N1, Kind and N2 are all "0", else the shifted anchor.
AnsiString ResolveDynamicShift(const AnsiString& Anchor, const TDynamicShift& Shift);

// The condition values (bounds 1..n) with the ticked dates of the entries (List: element 0 the
// count, then entries with their appended index) resolved against the run date R ("YYYYMMDD"; its
// first six characters for year-months). A range value keeps its other end and its marker; a value
// that is no range array is left as it was. Raises for an entry that cannot be read or an index
// outside the values.
Variant ResolveDynamicDates(const Variant& Values, const Variant& List, const AnsiString& RunDate);

} // namespace qz
