/*
 * Provides string, number, date and variant helpers shared by the settings readers and others.
 * Field helpers split text by a separator with 1-based positions. Numbers and dates are parsed
 * strictly and return a default or 0 on bad input. Dates are written and read as "YYYYMMDD" or in
 * five styles, two of them with the year less 1911. The variant converters walk arrays and convert
 * only string elements between code pages. On failure they write to the alert log, whose folder
 * comes from the installation's registry key.
 */
#include "support/LibStrs.h"

#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/variant/Variant.h"
#include "support/AlertLog.h"
#include "support/CorvaneINI.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>

namespace qz {

namespace {

bool IsDigits(const AnsiString& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // An empty string has no digits, so it is not a number here.
    return !s.empty();
}

// True when the code page can be converted to and from.
bool KnownCodePage(int codePage) {
    AnsiString out;
    // A code page counts as known when a short UTF-16 sample converts into it.
    return TryConvertCodePage(std::string("A\0", 2), CP_UTF16, codePage, out);
}

AnsiString UpToNul(AnsiString s) {
    // Conversion output may carry a NUL, so only the text before the first one is kept.
    size_t nul = s.find('\0');
    if (nul != AnsiString::npos) s.resize(nul);
    return s;
}

WideString UpToNul(WideString s) {
    size_t nul = s.find(u'\0');
    if (nul != WideString::npos) s.resize(nul);
    return s;
}

// The character that overwrites a found separator's first character so that it is not found again:
// "#", else "*", else any byte the separator lacks, so that the mark can never form the separator.
char FieldMark(const AnsiString& separator) {
    for (char c : {'#', '*'})
        if (separator.find(c) == AnsiString::npos) return c;
    for (int c = 1; c < 256; ++c)
        if (separator.find(static_cast<char>(c)) == AnsiString::npos) return static_cast<char>(c);
    return '\0';
}

AnsiString YMD(TDateTime date) {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    // "%.4d" and "%.2d" pad with zeros, so 5 March 2021 gives "20210305".
    return Format("%.4d%.2d%.2d", {int(y), int(m), int(d)});
}

// The day lies within the range of the stored form, "17530101" to "99991231".
bool InStoredRange(TDateTime date) {
    // The time of day is dropped first, so a moment late on 31 December 9999 still counts as
    // within the range.
    const double day = std::trunc(date);
    return day >= EncodeDate(1753, 1, 1) && day <= EncodeDate(9999, 12, 31);
}

// Applies convert to the strings of v as the code-page routines do: elements of one-dimensional arrays
// (nested arrays through recurse), elements of two-dimensional ones, or a single string.
template <class ConvertElement, class ConvertSingle, class Recurse>
Variant ConvertStrings(const Variant& v, ConvertElement convertElement, ConvertSingle convertSingle,
                       Recurse recurse) {
    // The result starts as a copy, so elements that are not strings, and arrays of three or more
    // dimensions, come back unchanged.
    Variant result = v;
    if (VarIsEmpty(v) || VarIsNull(v)) return result;
    if (VarIsArray(v)) {
        int dims = VarArrayDimCount(v);
        if (dims == 1) {
            for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i) {
                const Variant& item = v.At({i});
                if (VarIsArray(item))
                    result.PutElement({i}, recurse(item));
                else if (VarType(item) == varOleStr)
                    result.PutElement({i}, convertElement(item));
            }
        } else if (dims == 2) {
            for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i)
                for (int j = VarArrayLowBound(v, 2); j <= VarArrayHighBound(v, 2); ++j) {
                    const Variant& item = v.At({i, j});
                    if (VarType(item) == varOleStr) result.PutElement({i, j}, convertElement(item));
                }
        }
        return result;
    }
    // VarIsStr takes any string type, while array elements are converted only when they are wide
    // strings.
    if (VarIsStr(v)) return convertSingle(v);
    return result;
}

} // namespace

// ---- Fields and strings

AnsiString PadRight(const AnsiString& s, int width, char padChar) {
    // Pads only; a string already at or past width comes back whole, never cut, so ("ab", 5, '.')
    // gives "ab...".
    if (static_cast<int>(s.size()) < width) return s + AnsiString(width - s.size(), padChar);
    return s;
}

// Fields are 1-based; an n past the last field gives "", and n 0 or less gives "". For ("a,b,c",
// ",", 2) "a" is taken, then "b", after which i is 3, so "b" is returned. For n 4, "c" ends the
// search with i at 3, and 4 > 3 gives "".
AnsiString GetField(const AnsiString& s, const AnsiString& separator, int n) {
    AnsiString rest = s, field;
    int i = 1;
    bool found = true;
    while (i <= n && found) {
        int p = Pos(separator, rest);
        if (p > 0) {
            field = Copy(rest, 1, p - 1);
            Delete(rest, 1, p + static_cast<int>(separator.size()) - 1);
            ++i;
        } else {
            field = rest;
            found = false;
        }
    }
    return n > i ? AnsiString() : field;
}

// Counts separators plus one, so "a,b,c" with "," gives 3 and text without the separator gives 1.
int CountFields(const AnsiString& s, const AnsiString& separator) {
    if (s.empty()) return 0;
    AnsiString work = s;
    const char mark = FieldMark(separator);
    int count = 0;
    // Each separator is found after the one before; only a separator holding every byte value could
    // be formed again by the mark, and the search stops then.
    for (int last = 0;;) {
        ++count;
        int p = Pos(separator, work);
        if (p <= last) break;
        work[p - 1] = mark;
        last = p;
    }
    return count;
}

// Removes the first field and its separator from s. "12/05/2020" with "/" returns "12" and leaves
// "05/2020"; without a separator all of s is returned and s is left empty.
AnsiString CutField(AnsiString& s, const AnsiString& separator) {
    int p = Pos(separator, s);
    if (p == 0) {
        AnsiString all;
        all.swap(s);
        return all;
    }
    AnsiString field = Copy(s, 1, p - 1);
    Delete(s, 1, p + static_cast<int>(separator.size()) - 1);
    return field;
}

AnsiString ReplaceAll(const AnsiString& s, const AnsiString& oldText, const AnsiString& newText, bool trim) {
    AnsiString result = s;
    // SameText compares without case, so text that differs from the old text only in case is never
    // replaced.
    if (!SameText(oldText, newText) && !oldText.empty()) {
        if (newText.find(oldText) != AnsiString::npos) {
            // Restarting would never end: one pass instead.
            result = StringReplace(result, oldText, newText, rfReplaceAll);
        } else {
            // The search restarts from the start after each replacement, so matches made by a
            // replacement are replaced too: "aaa" with "aa" to "a" ends as "a".
            for (int p = Pos(oldText, result); p > 0; p = Pos(oldText, result)) {
                Delete(result, p, static_cast<int>(oldText.size()));
                Insert(newText, result, p);
            }
        }
    }
    return trim ? Trim(result) : result;
}

bool IsLocalHost(const AnsiString& s) {
    return s == "127.0.0.1";
}

AnsiString GetTempDir() {
    return GetTempPath();
}

// Accepts leading spaces, a sign, digits with an optional fraction and an optional exponent that
// has digits. Anything after them, trailing spaces included, gives def. " -1.5e3" gives -1500,
// while "1e" and "." give def.
double StrToFloatDefault(const AnsiString& s, double def) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    size_t start = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return def;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
        if (expDigits == 0) return def;
    }
    if (i != n) return def;
    // from_chars takes no "+" and is independent of the locale.
    if (s[start] == '+') ++start;
    double value = 0;
    auto r = std::from_chars(s.data() + start, s.data() + n, value);
    if (r.ec == std::errc::result_out_of_range) return def;
    return r.ec == std::errc() ? value : def;
}

// Names are matched with case; a known button name gives its caption converted by GB, and any
// other name comes back as given.
AnsiString GetButtonCaption(const AnsiString& name) {
    static const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"Yes", "是(&Y)"},       {"No", "否(&N)"},         {"OK", "确定"},         {"Cancel", "取消"},
        {"Abort", "中断(&A)"},   {"Retry", "重试(&R)"},    {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
    };
    for (const auto& c : captions)
        if (name == c.name) return GB(c.caption);
    return name;
}

// ---- Variants

Variant IIF(bool cond, const Variant& a, const Variant& b) {
    return cond ? a : b;
}

bool VarIsBlank(const Variant& v) {
    return VarIsEmpty(v) || VarIsNull(v);
}

// Element 0 is the count and is written too, so prefix "P" with [2, "x", "y"] gives "P", "2", "x"
// and "y", each followed by character 3.
WideString JoinArray(const AnsiString& prefix, const Variant& a) {
    const WideString sep(1, u'\x03');
    WideString result = AnsiToWide(prefix) + sep + a.GetElement({0}).AsWideString() + sep;
    int count = a.GetElement({0}).AsInteger();
    for (int i = 1; i <= count; ++i) result += a.GetElement({i}).AsWideString() + sep;
    return result;
}

AnsiString WideToCodePage(const WideString& w, int codePage) {
    // An unknown code page falls back to the default conversion, and then no cut at a NUL is made.
    if (!KnownCodePage(codePage)) return WideToAnsi(w);
    return UpToNul(WideToAnsi(w, codePage));
}

WideString CodePageToWide(const AnsiString& s, int codePage) {
    if (s.empty() || !KnownCodePage(codePage)) return AnsiToWide(s);
    return UpToNul(AnsiToWide(s, codePage));
}

Variant VarToCodePage(const Variant& v, int codePage) {
    // Any std::exception is logged and the input is returned unconverted, so callers always get a
    // variant back.
    try {
        auto toCodePage = [codePage](const Variant& item) {
            return Variant(WideToCodePage(item.AsWideString(), codePage));
        };
        return ConvertStrings(v, toCodePage, toCodePage,
                              [codePage](const Variant& item) { return VarToCodePage(item, codePage); });
    } catch (const std::exception& e) {
        WriteAlertLog("libstrs", AnsiString("LINE[2735] ") + e.what(), "D");
        return v;
    }
}

Variant VarFromCodePage(const Variant& v, int codePage) {
    try {
        auto fromCodePage = [codePage](const Variant& item) {
            return Variant(CodePageToWide(item.AsString(), codePage));
        };
        return ConvertStrings(v, fromCodePage, fromCodePage,
                              [codePage](const Variant& item) { return VarFromCodePage(item, codePage); });
    } catch (const std::exception& e) {
        WriteAlertLog("libstrs", AnsiString("LINE[115] ") + e.what(), "D");
        return v;
    }
}

// ---- Dates

AnsiString DateToText(int style, const AnsiString& separator, TDateTime date) {
    // A date of 0 means no date and gives "". Only the first character of separator is used, so an
    // empty one joins the parts directly. 5 March 2021 in style 5 with "/" gives "110/03/05";
    // style 4 writes the same year with a width of at least two.
    if (date == 0 || style < 1 || style > 5 || !InStoredRange(date)) return "";
    AnsiString sep = separator.substr(0, 1);
    Word y, m, d;
    DecodeDate(date, y, m, d);
    switch (style) {
    case 1: return Format("%.4d%s%.2d%s%.2d", {int(y), sep, int(m), sep, int(d)});
    case 2: return Format("%.2d%s%.2d%s%.4d", {int(m), sep, int(d), sep, int(y)});
    case 3: return Format("%.2d%s%.2d%s%.4d", {int(d), sep, int(m), sep, int(y)});
    case 4: return Format("%.2d%s%.2d%s%.2d", {int(y) - 1911, sep, int(m), sep, int(d)});
    default: return Format("%.3d%s%.2d%s%.2d", {int(y) - 1911, sep, int(m), sep, int(d)});
    }
}

// Styles 2 and 3 both give month then year, since with no day the two orders agree.
AnsiString MonthToText(int style, const AnsiString& separator, TDateTime date) {
    if (date == 0 || style < 1 || style > 5 || !InStoredRange(date)) return "";
    AnsiString sep = separator.substr(0, 1);
    Word y, m, d;
    DecodeDate(date, y, m, d);
    switch (style) {
    case 1: return Format("%.4d%s%.2d", {int(y), sep, int(m)});
    case 2:
    case 3: return Format("%.2d%s%.4d", {int(m), sep, int(y)});
    case 4: return Format("%.2d%s%.2d", {int(y) - 1911, sep, int(m)});
    default: return Format("%.3d%s%.2d", {int(y) - 1911, sep, int(m)});
    }
}

// The parts are placed by style: 1 year-month-day, 2 month-day-year, 3 day-month-year, 4 and 5
// year less 1911 first. Any missing, non-numeric or non-positive part, or an unknown style, gives
// 0. long long keeps the year offset from overflowing.
TDateTime TextToDate(const AnsiString& text, int style, const AnsiString& separator) {
    if (Trim(text).empty()) return 0;
    AnsiString rest = text;
    int a = StrToIntDef(Trim(CutField(rest, separator)), -1);
    int b = StrToIntDef(Trim(CutField(rest, separator)), -1);
    int c = StrToIntDef(Trim(CutField(rest, separator)), -1);
    if (a <= 0 || b <= 0 || c <= 0 || style < 1 || style > 5) return 0;
    long long year, month, day;
    switch (style) {
    case 1: year = a, month = b, day = c; break;
    case 2: year = c, month = a, day = b; break;
    case 3: year = c, month = b, day = a; break;
    default: year = a + 1911LL, month = b, day = c; break;
    }
    TDateTime first;
    if (year > 9999 || !TryEncodeDate(int(year), int(month), 1, first)) return 0;
    // A day past the month's end rolls on, but not past the calendar.
    TDateTime date = first + static_cast<double>(day - 1);
    Word y, m, d;
    return TryDecodeDate(date, y, m, d) ? date : 0;
}

TDateTime YMDToDate(const AnsiString& s) {
    // Only exactly eight digits are read; a zero year, month or day, or a day the month lacks,
    // gives 0.
    if (s.size() != 8 || !IsDigits(s)) return 0;
    int y = StrToInt(s.substr(0, 4)), m = StrToInt(s.substr(4, 2)), d = StrToInt(s.substr(6, 2));
    TDateTime date;
    if (y == 0 || m == 0 || d == 0 || !TryEncodeDate(y, m, d, date)) return 0;
    return date;
}

bool IsValidYMD(const AnsiString& s) {
    if (s.empty()) return true;
    // Empty text counts as valid. Fixed-width digits let plain string comparison enforce the
    // stored range.
    return YMDToDate(s) != 0 && s >= "17530101" && s <= "99991231";
}

// Accepts "YYYYMMDD" text or a date variant and moves it by n years, months or days, with the unit
// letter in any case. It returns "YYYYMMDD", or "" for other input, an unknown unit or a result
// outside the stored range.
AnsiString ShiftDate(const Variant& v, const AnsiString& unit, int n) {
    TDateTime date;
    if (VarIsStr(v))
        date = YMDToDate(v.AsString());
    else if (VarType(v) == varDate)
        date = v.AsDateTime();
    else
        return "";
    Word y, m, d;
    if (date == 0 || !TryDecodeDate(date, y, m, d)) return "";
    AnsiString u = UpperCase(unit);
    if (u == "Y") {
        const long long year = static_cast<long long>(y) + n;
        TDateTime moved;
        if (year >= 1 && year <= 9999 && TryEncodeDate(int(year), m, d, moved)) date = moved;
    } else if (u == "M") {
        // Months are counted from year 0 so that one division gives both parts. For 31 January
        // 2021 plus one month, t is 24254, giving month 2 of 2021, and day 31 backs off to 28. For
        // n -1, t is 24252, whose remainder 0 becomes December 2020.
        long long t = static_cast<long long>(n) + static_cast<long long>(y) * 12 + m;
        long long month = t % 12, year = t / 12;
        if (month == 0) month = 12, --year;
        // Past the calendar there is no date to back off to.
        if (month < 1 || year < 1 || year > 9999) return "";
        int day = d;
        while (!IsValidDate(int(year), int(month), day)) --day;
        date = EncodeDate(int(year), int(month), day);
    } else if (u == "D") {
        // The time of day is dropped before days are added.
        date = std::trunc(date) + n;
    } else {
        return "";
    }
    return InStoredRange(date) ? YMD(date) : AnsiString();
}

int DaysOfMonth(int year, int month) {
    return DaysInAMonth(year, month);
}

// ---- The general alert log

AnsiString GetInstallPath() {
    // ClientPath is preferred and ServerPath is the fallback. Any failure, including an exception
    // from the registry, gives "".
    try {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        if (!reg.OpenKeyReadOnly(CorvaneRegistryKey)) return "";
        AnsiString path = reg.ReadString("ClientPath");
        if (path.empty()) path = reg.ReadString("ServerPath");
        reg.CloseKey();
        return path;
    } catch (...) {
        return "";
    }
}

bool WriteAlertLog(const AnsiString& name, const AnsiString& text, const AnsiString& period) {
    try {
        AnsiString base = GetInstallPath();
        // Without an installation the log goes beside the running program, and any exception gives
        // false, so logging never throws into its caller.
        if (base.empty()) base = ExtractFilePath(GetHostFileName());
        return WriteAlertLogIn(base, name, text, period);
    } catch (...) {
        return false;
    }
}

} // namespace qz
