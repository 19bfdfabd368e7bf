// Condition capture: the parameter array of a request (environment, condition texts and values), the
// encodings of ranges, lists and dates, the date styles with their masks, and the check of date edits.
#include "controls/SelectPnl.h"
#include "framework/BaseGene.h"
#include "framework/BaseGeneU.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "support/CodeConverter.h"
#include "support/LibStrs.h"

namespace qz {

namespace {

// Marker in element 0 of every range condition built by RangeParam, so a reader of the array can
// tell a range from a list.
const AnsiString kRangeCode(1, '\x04');
// Marker in element 0 of every list condition built by ListParam.
const AnsiString kListCode(1, '\x05');

// The section names of the parts of the request in the messages about them.
struct TParamPart {
    // Key of the text looked up under "TfrmBaseGene" for the section name in the warning.
    const char* Key;
    // Text passed through GB as the fallback when no text is found for Key.
    const char* Default;
};
constexpr TParamPart kTextsPart{"sOption", "选择条件文字"};
constexpr TParamPart kValuesPart{"sOptionInf", "选择条件信息"};
constexpr TParamPart kEnvironmentPart{"sEnvSetting", "环境设置"};

// A part handed back by a layer: 1..expected, every element set. Shows what is wrong otherwise.
bool CheckParamPart(TfrmBaseGene& w, const Variant& part, int expected, const TParamPart& name) {
    AnsiString section;
    w.GetLangText("TfrmBaseGene", name.Key, section, true, GB(name.Default));
    // A value that is not an array gets -1, so it always fails the count check below; only the
    // high bound is compared, not the low one.
    int high = VarIsArray(part) ? VarArrayHighBound(part, 1) : -1;
    if (high != expected) {
        // Example: expected 9 and an array 1..8 show warning 000002 with the section name, "9" and
        // "8".
        w.ShowMessageById("W", "000002", 0, 2, {section, IntToStr(expected), IntToStr(high)});
        return false;
    }
    // Every element from the low bound up must hold a value; the first empty or null one is
    // reported by its index.
    for (int i = VarArrayLowBound(part, 1); i <= high; ++i) {
        if (VarIsEmpty(part[i]) || VarIsNull(part[i])) {
            w.ShowMessageById("W", "000003", 0, 2, {section, IntToStr(expected), IntToStr(i)});
            return false;
        }
    }
    return true;
}

// The separator as a literal of an edit mask: the characters the mask language reads ("/" is the
// run-time library's date separator there) are escaped, so the edit shows the company's separator.
AnsiString MaskLiteral(const AnsiString& separator) {
    // Characters that have a meaning in an edit mask; each gets a backslash, so "/" becomes "\/"
    // while "-" is kept as it is.
    static const AnsiString special = "09#LlAaCc><!\\:/_;";
    AnsiString literal;
    for (char c : separator) {
        if (special.find(c) != AnsiString::npos) literal += '\\';
        literal += c;
    }
    return literal;
}

// The digits of year, month and day of a date style, in entry order; false for an unknown style.
bool DateFieldWidths(int style, int (&widths)[3]) {
    switch (style) {
    // Style 1 is entered year first with four digits; styles 2 and 3 put a four-digit year last;
    // styles 4 and 5 put a two- or three-digit year first.
    case 1: widths[0] = 4, widths[1] = 2, widths[2] = 2; return true;
    case 2:
    case 3: widths[0] = 2, widths[1] = 2, widths[2] = 4; return true;
    case 4: widths[0] = 2, widths[1] = 2, widths[2] = 2; return true;
    case 5: widths[0] = 3, widths[1] = 2, widths[2] = 2; return true;
    default: return false;
    }
}

// Example: style 1, digit '9' and separator "-" give "9999-99-99"; an unknown style gives "".
AnsiString DatePattern(int style, char digit, const AnsiString& separator) {
    int widths[3];
    if (!DateFieldWidths(style, widths)) return "";
    return StringOfChar(digit, widths[0]) + separator + StringOfChar(digit, widths[1]) + separator +
           StringOfChar(digit, widths[2]);
}

bool StartsWith(const AnsiString& text, const AnsiString& part) {
    // An empty part never matches, so with an empty separator an entry is never treated as
    // unfinished.
    return !part.empty() && text.size() >= part.size() && text.compare(0, part.size(), part) == 0;
}

bool EndsWith(const AnsiString& text, const AnsiString& part) {
    return !part.empty() && text.size() >= part.size() &&
           text.compare(text.size() - part.size(), part.size(), part) == 0;
}

// Reads the window's current separator into the out parameter and returns its date style; the
// callers below ask again on each call.
int WindowDateStyle(TfrmBaseGene& w, AnsiString& separator) {
    w.GetDateSeparator(separator);
    return w.GetDateStyle();
}

} // namespace

// The request.

bool BaseGeneCollectParams(TfrmBaseGene& w) {
    // Nothing to request without environment entries, or without options unless the window submits
    // on its own.
    if (w.FEnvCount == 0 || (w.FOptionCount == 0 && !w.FAutoSubmit)) {
        w.ShowMessageById("I", "000003", 0, 0, {""});
        return false;
    }
    Variant env = VarArrayCreate({1, w.FEnvCount}, varVariant);
    Variant texts = VarArrayCreate({1, w.FOptionCount}, varVariant);
    Variant values = VarArrayCreate({1, w.FOptionCount}, varVariant);
    // With this count as the index, BaseGeneGetOptionTexts and BaseGeneGetOptionValues write at
    // index + FBaseOptionCount, i.e. the last element; e.g. 5 options with 1 base option puts the
    // print date at element 5.
    int moduleCount = w.FOptionCount - w.FBaseOptionCount;
    // Texts, values and environment are filled and checked in that order; the first failure stops
    // the request with FResultParams untouched.
    if (!w.GetOptionTexts(texts, moduleCount) || !CheckParamPart(w, texts, w.FOptionCount, kTextsPart))
        return false;
    if (!w.GetOptionValues(values, moduleCount) || !CheckParamPart(w, values, w.FOptionCount, kValuesPart))
        return false;
    if (!w.GetEnvironment(env, w.FEnvCount) || !CheckParamPart(w, env, w.FEnvCount, kEnvironmentPart))
        return false;
    // Only texts and values go through the converter; the environment array is stored as it is.
    w.FResultParams =
        VarArrayOf({env, w.QzConverter->ConvertToDB(texts), w.QzConverter->ConvertToDB(values)});
    return true;
}

bool BaseGeneGetOptionTexts(TfrmBaseGene& w, Variant& texts, int index) {
    try {
        // The element is a pair: the label's caption and the edit's name. FTextsCollected later
        // turns into 1 in the in-process run parameters.
        texts[index + w.FBaseOptionCount] = VarArrayOf({w.lblToday->Caption(), AnsiString("edPrintDate")});
        w.FTextsCollected = true;
        return true;
    } catch (const std::exception&) {
        AnsiString text;
        w.GetMessageText("I", "000011", text);
        // The message text is appended as a third field after the code.
        w.ReportMessages("E;000030;" + text);
        return false;
    }
}

bool BaseGeneGetOptionValues(TfrmBaseGene& w, Variant& values, int index) {
    try {
        AnsiString separator;
        w.GetDateSeparator(separator);
        // With separator "/", an entry such as "12/05/" ends with it and is stored as "".
        AnsiString text = Trim(w.edPrintDate->Text());
        AnsiString date;
        // An unfinished entry counts as none.
        if (!StartsWith(text, separator) && !EndsWith(text, separator)) w.DateToParam(text, date);
        values[index + w.FBaseOptionCount] = date;
        return true;
    } catch (const std::exception&) {
        w.ReportMessages("E;000030");
        return false;
    }
}

bool BaseGeneGetEnvironment(TfrmBaseGene& w, Variant& env, int) {
    // Elements 1 to 9 are written whatever FEnvCount is; CheckParamPart then needs exactly
    // FEnvCount elements, all set.
    env[1] = UpperCase(w.FProgramCode);
    env[2] = w.FEnvCount;
    env[3] = w.FOptionCount;
    env[4] = w.FCompanyCode;
    env[5] = w.FUserCode;
    env[6] = w.FDbName;
    env[7] = VarFromDateTime(Now());
    env[8] = w.FServerClass;
    env[9] = UpperCase(w.FJobKind);
    return true;
}

// Dates.

AnsiString DateMaskOf(int style, const AnsiString& separator) {
    AnsiString pattern = DatePattern(style, '9', MaskLiteral(separator));
    // The mask gets ";1; ": literals are kept in the text and a blank shows as a space, so style 1
    // with "/" gives "9999\/99\/99;1; ".
    return pattern.empty() ? pattern : pattern + ";1; ";
}

AnsiString BlankDateTextOf(int style, const AnsiString& separator) {
    // Spaces where the digits go, the separator unescaped: style 1 with "/" gives "    /  /  ".
    return DatePattern(style, ' ', separator);
}

AnsiString DateTextToParam(const AnsiString& text, int style, const AnsiString& separator) {
    AnsiString entry = Trim(text);
    // An entry that is only separators is the blank date and counts as none.
    if (entry.empty() || entry == Trim(BlankDateTextOf(style, separator))) return "";
    try {
        AnsiString rest = entry;
        int parts[3];
        for (int i = 0; i < 3; ++i) {
            // The first two fields are cut from rest at the separator; the third is whatever is
            // left.
            AnsiString part = Trim(i < 2 ? CutField(rest, separator) : rest);
            // A non-numeric field returns the trimmed entry unchanged, so it is not empty and
            // fails IsValidYMD in BaseGeneCheckDateControl.
            if (!TryStrToInt(part, parts[i])) return entry;
        }
        int year, month, day;
        switch (style) {
        case 1: year = parts[0], month = parts[1], day = parts[2]; break;
        case 2: year = parts[2], month = parts[0], day = parts[1]; break;
        case 3: year = parts[2], month = parts[1], day = parts[0]; break;
        case 4:
        // Styles 4 and 5 add 1911 to the entered year; e.g. style 4 "13/2/5" gives year 1924 and
        // "19240205".
        case 5: year = parts[0] + 1911, month = parts[1], day = parts[2]; break;
        default: return "";
        }
        // Month and day are padded to two digits; the year is written as it is.
        return Format("%d%.2d%.2d", {year, month, day});
    } catch (const std::exception&) {
        return entry;
    }
}

void BaseGeneDateToParam(TfrmBaseGene& w, const AnsiString& text, AnsiString& result) {
    AnsiString separator;
    // The conversion uses the window's separator and style as they are now.
    int style = WindowDateStyle(w, separator);
    result = DateTextToParam(text, style, separator);
}

void BaseGeneGetDateMask(TfrmBaseGene& w, AnsiString& text) {
    AnsiString separator;
    int style = WindowDateStyle(w, separator);
    text = DateMaskOf(style, separator);
}

void BaseGeneGetBlankDateText(TfrmBaseGene& w, AnsiString& text) {
    AnsiString separator;
    int style = WindowDateStyle(w, separator);
    text = BlankDateTextOf(style, separator);
}

// Encodings of conditions.

Variant RangeParam(const AnsiString& from, const AnsiString& to) {
    return VarArrayOf({kRangeCode, from, to});
}

Variant ListParam(TSelectPanel* panel) {
    TListItems* rows = panel->ListView->Items();
    // Elements 0..Count: the marker, then one array per row of caption and sub-items; an empty
    // list gives just the marker.
    Variant list = VarArrayCreate({0, rows->Count()}, varVariant);
    list[0] = kListCode;
    for (int i = 0; i < rows->Count(); ++i) {
        TListItem* row = rows->Item(i);
        std::vector<Variant> fields{row->Caption()};
        for (int k = 0; k < row->SubItems()->Count(); ++k) fields.emplace_back(row->SubItems()->Get(k));
        list[i + 1] = VarArrayOf(fields);
    }
    return list;
}

void BaseGenePutRangeParam(TfrmBaseGene& w, const AnsiString& fromText, const AnsiString& toText,
                           Variant& values, int index) {
    AnsiString from, to;
    w.DateToParam(fromText, from);
    w.DateToParam(toText, to);
    // Compared as text, so "yyyymmdd" values order by date; only when both ends are set are they
    // swapped into ascending order.
    if (!from.empty() && !to.empty() && CompareText(from, to) > 0) std::swap(from, to);
    values[index] = RangeParam(from, to);
}

void BaseGenePutPanelParam(TSelectPanel* panel, Variant& values, int index) {
    // A range panel passes its edits' texts as they stand, without date conversion.
    Variant param = panel->IsRangeInput() ? RangeParam(panel->BeginEdit->Text(), panel->EndEdit->Text())
                                          : ListParam(panel);
    // Below 0 the value is the whole of Values (a range too: there is no element to take it).
    if (index < 0)
        values = param;
    else
        values[index] = param;
}

// Date edits.

bool BaseGeneCheckDateControl(TfrmBaseGene& w, TControl* control, bool setMask) {
    auto* panel = dynamic_cast<TSelectPanel*>(control);
    auto* maskEdit = dynamic_cast<TCustomMaskEdit*>(control);
    auto* edit = dynamic_cast<TEdit*>(control);
    // Only a select panel, a mask edit or a plain edit is accepted; anything else shows the error
    // with those three type names.
    if (!panel && !maskEdit && !edit) {
        AnsiString text;
        w.GetLangText("TfrmBaseGene", "sDatePramError", text, true,
                      GB("判断日期的函数第一个参数错误, 只能传下列三种物件:"));
        ShowMessage(text + "\rTSelectPanel, TMaskedit, TEdit");
        return false;
    }
    // In mask mode the control is only prepared: no check is made and the result is always true.
    if (setMask) {
        AnsiString mask;
        w.GetDateMask(mask);
        // The mask is set only when it differs, so an unchanged mask leaves the entry alone.
        if (panel && panel->EditMask() != mask) panel->SetEditMask(mask);
        if (maskEdit && maskEdit->EditMask() != mask) maskEdit->SetEditMask(mask);
        // A plain edit shows the blank date only while nothing is entered: what it holds stays.
        if (edit && Trim(edit->Text()).empty()) {
            AnsiString blank;
            w.GetBlankDateText(blank);
            edit->SetText(blank);
        }
        return true;
    }
    // A panel has both its begin and end edits checked; other controls have their single edit
    // checked.
    std::vector<TCustomEdit*> edits;
    if (panel)
        edits = {panel->BeginEdit, panel->EndEdit};
    else
        edits = {maskEdit ? static_cast<TCustomEdit*>(maskEdit) : edit};
    TCustomEdit* wrong = nullptr;
    for (TCustomEdit* e : edits) {
        AnsiString date;
        w.DateToParam(e->Text(), date);
        // An empty conversion means no date and passes; a non-empty one must be a valid year,
        // month and day, and the first bad edit stops the loop.
        if (!date.empty() && !IsValidYMD(date)) {
            wrong = e;
            break;
        }
    }
    if (!wrong) return true;
    // Focused before the message: when the message closes, the focus returns to the wrong edit.
    if (wrong->CanFocus()) wrong->SetFocus();
    // Only the first wrong edit is reported.
    w.ReportMessages("E;000005");
    return false;
}

} // namespace qz
