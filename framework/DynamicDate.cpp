// Dynamic-date entries and the resolving of their dates against a run date.
#include "framework/DynamicDate.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/variant/Variant.h"

#include <vector>

namespace qz {

namespace {

const AnsiString kSeparator(1, kDynamicDateSeparator);

// Splits at every separator and keeps empty fields: "a␃␃b" gives "a", "", "b". An empty entry
// gives one empty field, so f[0] always exists for ParseDynamicDate.
std::vector<AnsiString> Fields(const AnsiString& entry) {
    std::vector<AnsiString> fields;
    size_t from = 0;
    for (;;) {
        size_t at = entry.find(kDynamicDateSeparator, from);
        fields.push_back(entry.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
        if (at == AnsiString::npos) return fields;
        from = at + 1;
    }
}

// The shift of five fields from the first (a field number counted from 1).
TDynamicShift ShiftAt(const std::vector<AnsiString>& f, size_t first) {
    // Field numbers count from 1 and vector indexes from 0, so ShiftAt(f, 3) reads f[2] to f[6] as
    // flag, N1, unit, kind and N2.
    TDynamicShift s;
    s.Dynamic = f[first - 1] == "Y";
    s.N1 = f[first];
    s.Unit = f[first + 1];
    s.Kind = f[first + 2];
    s.N2 = f[first + 3];
    return s;
}

AnsiString ShiftFields(const TDynamicShift& s) {
    return (s.Dynamic ? "Y" : "N") + kSeparator + s.N1 + kSeparator + s.Unit + kSeparator + s.Kind + kSeparator +
           s.N2;
}

// A stored date, "YYYYMMDD" within 1753..9999.
bool ReadYMD(const AnsiString& text, TDateTime& date) {
    // Exactly eight digits with a year of at least 1753. TryEncodeDate checks month and day, so
    // "20230231" fails.
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int year = StrToInt(text.substr(0, 4));
    return year >= 1753 && TryEncodeDate(year, StrToInt(text.substr(4, 2)), StrToInt(text.substr(6, 2)), date);
}

AnsiString YMD(TDateTime date) {
    Word year, month, day;
    // A result outside the years 1753 to 9999 gives "", so a shift that goes past the range also
    // yields "".
    if (!TryDecodeDate(date, year, month, day) || year < 1753 || year > 9999) return "";
    return Format("%.4d%.2d%.2d", {int(year), int(month), int(day)});
}

TDateTime MonthEdge(TDateTime date, bool last) {
    Word year, month, day;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, month, last ? DaysInAMonth(year, month) : 1);
}

} // namespace

bool ParseDynamicDate(const AnsiString& Entry, TDynamicDate& Date) {
    std::vector<AnsiString> f = Fields(Entry);
    if (f[0].empty()) return false;
    TDynamicDate d;
    // Any field 1 other than "0" reads as a single date.
    d.Range = f[0] == "0";
    // The value type is the last required field, and one extra field is the appended index. The
    // header's 13-field example leaves Index "".
    size_t needed = d.Range ? 13 : 8;
    if (f.size() < needed) return false;
    d.Name = f[1];
    d.Start = ShiftAt(f, 3);
    if (d.Range) d.End = ShiftAt(f, 8);
    d.ValueType = f[needed - 1];
    if (f.size() > needed) d.Index = f[needed];
    Date = d;
    return true;
}

AnsiString FormatDynamicDate(const TDynamicDate& Date) {
    // Writes the fields in the order ParseDynamicDate reads them; Index is never written.
    AnsiString entry = (Date.Range ? "0" : "1") + kSeparator + Date.Name + kSeparator + ShiftFields(Date.Start);
    if (Date.Range) entry += kSeparator + ShiftFields(Date.End);
    return entry + kSeparator + Date.ValueType;
}

AnsiString DynamicDateName(const AnsiString& Entry) {
    std::vector<AnsiString> f = Fields(Entry);
    return f.size() > 1 ? f[1] : AnsiString();
}

AnsiString ShiftDynamicDate(const AnsiString& D, const AnsiString& N1, const AnsiString& Unit,
                            const AnsiString& N2, const AnsiString& Kind) {
    TDateTime date;
    // A D shorter than seven characters is taken as a year-month: "01" is added, the date moves by
    // N1 months, and the result is cut back to six characters. "202301" with N1 "-1" gives
    // "202212"; Unit, Kind and N2 are ignored.
    if (D.size() < 7) {
        if (!ReadYMD(D + "01", date)) return "";
        return YMD(IncMonth(date, StrToInt(Trim(N1)))).substr(0, 6);
    }
    if (!ReadYMD(D, date)) return "";
    int n1 = StrToInt(Trim(N1));
    // IncMonth keeps the day or takes the shorter month's last day. Kind "0" then adds N2 days,
    // "1" takes the first day and any other kind the last, so "20240131" with N1 "1" and Kind "2"
    // gives "20240229".
    if (Unit != "0") {
        TDateTime month = IncMonth(date, n1);
        if (Kind == "0") return YMD(month + StrToInt(Trim(N2)));
        return YMD(MonthEdge(month, Kind != "1"));
    }
    // DayOfWeek counts Sunday as 1 and Saturday as 7. Kind "1" steps back to Sunday and any other
    // kind forward to Saturday: Wednesday 20240103 (4) with N1 "0" and Kind "1" gives 20240103+1-4
    // = "20231231".
    if (Kind != "0") {
        TDateTime week = date + 7 * n1;
        return YMD(week + (Kind == "1" ? 1 : 7) - DayOfWeek(week));
    }
    // Weeks, then days: "20240103" with N1 "1" and N2 "-2" gives "20240108".
    return YMD(date + 7 * n1 + StrToInt(Trim(N2)));
}

AnsiString ResolveDynamicShift(const AnsiString& Anchor, const TDynamicShift& Shift) {
    // A shift with N1, Kind and N2 all "0" returns the anchor as it is, without checking that it
    // is a date.
    if (Shift.N1 == "0" && Shift.Kind == "0" && Shift.N2 == "0") return Anchor;
    return ShiftDynamicDate(Anchor, Shift.N1, Shift.Unit, Shift.N2, Shift.Kind);
}

Variant ResolveDynamicDates(const Variant& Values, const Variant& List, const AnsiString& RunDate) {
    Variant values = Values;
    // List[0] holds the count and entries 1 to count follow; the caller's Values are not written.
    int count = List[0].AsInteger();
    for (int i = 1; i <= count; ++i) {
        TDynamicDate d;
        if (!ParseDynamicDate(List[i].AsString(), d)) throw EConvertError("unreadable dynamic date");
        // StrToInt raises for an entry that has no appended index.
        int f = StrToInt(d.Index);
        if (f < VarArrayLowBound(values, 1) || f > VarArrayHighBound(values, 1))
            throw EConvertError("dynamic date of condition " + d.Index + " outside the conditions");
        AnsiString anchor = d.ValueType == "M" ? RunDate.substr(0, 6) : RunDate;
        if (!d.Range) {
            // An unticked single date keeps its entered value.
            if (d.Start.Dynamic) values[f] = ResolveDynamicShift(anchor, d.Start);
            continue;
        }
        Variant range = values[f];
        // A panel given as a list keeps its rows.
        if (!VarIsArray(range) || VarArrayHighBound(range, 1) - VarArrayLowBound(range, 1) != 2) continue;
        int low = VarArrayLowBound(range, 1);
        if (VarToStr(range[low]) != AnsiString(1, '\x04')) continue;
        if (d.Start.Dynamic) range[low + 1] = ResolveDynamicShift(anchor, d.Start);
        if (d.End.Dynamic) range[low + 2] = ResolveDynamicShift(anchor, d.End);
        values[f] = range;
    }
    return values;
}

} // namespace qz
