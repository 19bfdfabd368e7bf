/*
 * Turns the parameter array of a report run into a TReportRequest, filters the company's documents
 * against it, and gives the captions and date forms the report prints. ReadReportRequest comes
 * first: SelectDocuments relies on the kinds, state range and number and date filters it fills.
 * Malformed parts of the request raise an Exception through Bad, whose message names the part.
 */
#include "outside/reportlib/ReportQuery.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"

#include <algorithm>

namespace qz {

namespace {

// The number of the window's own conditions before those of the report options.
constexpr int kModuleConditions = 11;
// The report options add four values at the end: sign-in, footer, date type and print date, read
// at n-3 to n.
constexpr int kReportConditions = 4;

// Never returns, so callers can use it where a value is due.
[[noreturn]] void Bad(const AnsiString& what) {
    throw Exception("The report request is not valid: " + what);
}

// Bounds come from the array's own first dimension, so any low bound works; a non-array counts as
// a missing element.
Variant Element(const Variant& array, int index, const char* what) {
    if (!VarIsArray(array) || index < VarArrayLowBound(array, 1) || index > VarArrayHighBound(array, 1))
        Bad(AnsiString("no ") + what);
    return array[index];
}

AnsiString TextAt(const Variant& array, int index, const char* what) {
    Variant v = Element(array, index, what);
    // A nested array is refused as a text.
    if (VarIsArray(v)) Bad(AnsiString(what) + " is not a text");
    return VarToStr(v);
}

// [#4, from, to] or [#5, row, ...] with the rows' captions.
void ReadNumbers(const Variant& v, TReportRequest& r) {
    if (!VarIsArray(v) || v.ElementCount() < 1) Bad("the document numbers are neither a range nor a list");
    AnsiString code = VarToStr(v.ElementAt(0));
    // A "\x04" code with any count but three falls through to the list check and fails there.
    if (code == "\x04" && v.ElementCount() == 3) {
        // Trimmed on the right only, as DocumentKey trims its keys, so keys and bounds compare
        // alike.
        r.NumberFrom = TrimRight(VarToStr(v.ElementAt(1)));
        r.NumberTo = TrimRight(VarToStr(v.ElementAt(2)));
        return;
    }
    if (code != "\x05") Bad("the document numbers are neither a range nor a list");
    // A list may be empty; then no key matches and SelectDocuments keeps no document.
    r.NumberList = true;
    for (int i = 1; i < v.ElementCount(); ++i) {
        Variant row = v.ElementAt(i);
        // A row given as an array gives only its first element, the caption.
        AnsiString caption = VarIsArray(row) ? VarToStr(row.ElementAt(0)) : VarToStr(row);
        r.Numbers.push_back(TrimRight(caption));
    }
}

void ReadDates(const Variant& v, TReportRequest& r) {
    if (!VarIsArray(v) || v.ElementCount() != 3 || VarToStr(v.ElementAt(0)) != "\x04")
        Bad("the document dates are no range");
    // An empty bound leaves that side open in InRange.
    r.DateFrom = Trim(VarToStr(v.ElementAt(1)));
    r.DateTo = Trim(VarToStr(v.ElementAt(2)));
}

void ReadState(const Variant& v, TReportRequest& r) {
    if (!VarIsArray(v) || v.ElementCount() != 2) Bad("the transfer state is not [item, text]");
    int item = 0;
    // A non-numeric item leaves item at 0 and so ends in the unknown-state error.
    TryStrToInt(VarToStr(v.ElementAt(0)), item);
    r.StateText = VarToStr(v.ElementAt(1));
    switch (item) {
    case 1: r.StateFrom = r.StateTo = "U"; break;
    case 2: r.StateFrom = r.StateTo = "u"; break;
    case 3: r.StateFrom = "U", r.StateTo = "u"; break;
    default: Bad("the transfer state " + VarToStr(v.ElementAt(0)) + " is unknown");
    }
}

// [caption, every page, number, line 1, line 2, line 3]
TReportLinesValue ReadLines(const Variant& v, const char* what) {
    TReportLinesValue lines;
    // The caption at element 0 is not kept.
    if (!VarIsArray(v) || v.ElementCount() != 6) Bad(AnsiString("the ") + what + " is not as the options send it");
    lines.EveryPage = v.ElementAt(1).AsBoolean();
    lines.Id = VarToStr(v.ElementAt(2));
    for (int i = 0; i < 3; ++i) lines.Lines[i] = VarToStr(v.ElementAt(3 + i));
    return lines;
}

bool InRange(const AnsiString& value, const AnsiString& from, const AnsiString& to) {
    // An empty bound is open; values compare as strings, so with from "A100" and to "" every key
    // from "A100" up passes.
    return (from.empty() || value >= from) && (to.empty() || value <= to);
}

} // namespace

AnsiString DocumentKey(const AnsiString& type, const AnsiString& number) {
    AnsiString key = type;
    // Pads the type to four characters, e.g. "AB" and "12" give "AB  12"; a longer type stays
    // whole, and TrimRight drops trailing blanks.
    if (key.size() < 4) key.append(4 - key.size(), ' ');
    return TrimRight(key + number);
}

TReportRequest ReadReportRequest(const Variant& params) {
    // Elements 6, 9 and 10 are not read.
    if (!VarIsArray(params) || VarArrayLowBound(params, 1) != 0 || VarArrayHighBound(params, 1) < 11)
        Bad("the parameter array has not the twelve elements of a report run");
    TReportRequest r;
    r.JobNo = TextAt(params, 0, "job number");
    r.ExtName = TextAt(params, 1, "extension name");
    r.CompanyCode = TextAt(params, 2, "company code");
    r.UserCode = TextAt(params, 3, "user code");
    r.DbName = TextAt(params, 4, "database name");
    r.JobKind = TextAt(params, 7, "job kind");
    r.ReportJobNo = TextAt(params, 8, "report job number");
    r.UICodePage = TextAt(params, 11, "interface code page");
    Variant values = params[5];
    if (!VarIsArray(values)) Bad("the condition values are no array");
    int low = VarArrayLowBound(values, 1), n = VarArrayHighBound(values, 1);
    // With n the high bound, at least 15 values are needed: the window's 11 from the start, the
    // options' 4 from the end, so extra values between them are skipped.
    if (low != 1 || n < kModuleConditions + kReportConditions)
        Bad("the condition values are not those of the transfer-failure report");
    // Only "Y", in any case and with blanks trimmed, turns a kind on; index i picks tables[i] in
    // SelectDocuments and captions[i] in KindCaption.
    for (int i = 0; i < 8; ++i) r.Kinds[i] = UpperCase(Trim(VarToStr(values[1 + i]))) == "Y";
    ReadNumbers(values[9], r);
    ReadDates(values[10], r);
    ReadState(values[11], r);
    r.SignIn = ReadLines(values[n - 3], "sign-in");
    r.Footer = ReadLines(values[n - 2], "footer");
    Variant dateType = values[n - 1];
    if (!VarIsArray(dateType) || dateType.ElementCount() != 2) Bad("the date type is not [style, text]");
    // A non-numeric style gives 1, as does any style outside 1 to 5.
    r.DateStyle = StrToIntDef(VarToStr(dateType.ElementAt(0)), 1);
    if (r.DateStyle < 1 || r.DateStyle > 5) r.DateStyle = 1;
    // A report without a print date is dated the day it runs.
    r.PrintDate = Trim(VarToStr(values[n]));
    // The "yyyymmdd" form is the eight-character input FormatReportDate reformats.
    if (r.PrintDate.empty()) r.PrintDate = FormatDateTime("yyyymmdd", Now());
    return r;
}

std::vector<TReportRow> SelectDocuments(TCompanyDb& db, const TReportRequest& r) {
    std::vector<TReportRow> rows;
    const auto& tables = TCompanyDb::DocumentTables();
    // Stops at eight kinds or at the tables there are, whichever is fewer.
    for (int kind = 0; kind < 8 && kind < static_cast<int>(tables.size()); ++kind) {
        if (!r.Kinds[kind]) continue;
        // Only the state range goes to the database; number and date filters run here, row by row.
        for (const TRow& d : db.SelectByState(*tables[kind], r.StateFrom, r.StateTo)) {
            // Column 6 is read before column 5, and column 5 as a number.
            TReportRow row{kind,
                           VarToStr(d[0]),
                           VarToStr(d[1]),
                           VarToStr(d[2]),
                           VarToStr(d[3]),
                           VarToStr(d[4]),
                           VarToStr(d[6]),
                           d[5].AsDouble()};
            AnsiString key = DocumentKey(row.Type, row.Number);
            // A list matches the whole key; a range compares the key as a string.
            bool numberOk = r.NumberList ? std::find(r.Numbers.begin(), r.Numbers.end(), key) != r.Numbers.end()
                                         : InRange(key, r.NumberFrom, r.NumberTo);
            if (numberOk && InRange(row.Date, r.DateFrom, r.DateTo)) rows.push_back(std::move(row));
        }
    }
    return rows;
}

const char* KindCaption(int kind) {
    static const char* const captions[] = {"订单", "销货", "订单变更", "销退", "销售发票", "采购", "退货", "采购变更"};
    // Any kind outside 0 to 7 gives "".
    return kind >= 0 && kind < 8 ? captions[kind] : "";
}

const char* StateCaption(const AnsiString& state) {
    if (state == "U") return "抛转失败";
    if (state == "u") return "还原失败";
    if (state == "Y") return "已抛转";
    if (state == "N") return "未抛转";
    // Any other state, an empty one included, has no caption.
    return "";
}

AnsiString FormatReportDate(const AnsiString& date, int style) {
    // Only an eight-character yyyymmdd text is reformatted; any other passes unchanged.
    if (date.size() != 8) return date;
    AnsiString y = date.substr(0, 4), m = date.substr(4, 2), d = date.substr(6, 2);
    switch (style) {
    case 2: return m + "/" + d + "/" + y;
    case 3: return d + "/" + m + "/" + y;
    case 4:
    case 5: {
        // Years count from 1911: 1950 gives 39, shown "39" in style 4 and "039" in style 5; a
        // non-numeric year falls back to 1912 and gives 1.
        int roc = StrToIntDef(y, 1912) - 1911;
        AnsiString year = IntToStr(roc);
        size_t width = style == 4 ? 2 : 3;
        if (year.size() < width) year.insert(0, width - year.size(), '0');
        return year + "/" + m + "/" + d;
    }
    // Style 1 and any unknown style print year/month/day.
    default: return y + "/" + m + "/" + d;
    }
}

} // namespace qz
