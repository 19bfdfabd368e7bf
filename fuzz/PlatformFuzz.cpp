// Parsers of the platform layer over outside text; the first byte picks one, the rest is its input:
//   0 settings and registry text: sections read, every value found again by its names;
//   1 edit masks: a mask (up to the first newline) parsed, a value applied, keys typed into it;
//   2 dates: texts read in every style, "YYYYMMDD" texts, shifts by any count, any value formatted;
//   3 form resources read into a form, which ends with the reader's error or a form.
// Each either gives its result or raises its own documented error; anything else aborts.
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/os/IniText.h"
#include "platform/variant/Variant.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "support/LibStrs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qz;

namespace {

void Settings(const AnsiString& text) {
    std::vector<IniSection> sections;
    ParseIniText(text, sections);
    for (const IniSection& s : sections) {
        if (!FindIniSection(sections, s.name)) std::abort();
        for (const IniEntry& e : s.entries)
            if (!FindIniEntry(s, e.name)) std::abort();
    }
}

void Masks(const AnsiString& input) {
    size_t newline = input.find('\n');
    AnsiString mask = input.substr(0, newline);
    AnsiString value = newline == AnsiString::npos ? AnsiString() : input.substr(newline + 1);
    TEditMask m(mask);
    AnsiString edit = m.EditTextFromText(value);
    if (m.IsMasked() && static_cast<int>(edit.size()) != m.Length()) std::abort();
    m.TextFromEditText(edit);
    FormatMaskText(mask, value);
    int pos = 0;
    m.Validate(edit, pos);
    AnsiString typed = m.BlankEditText();
    int start = 0, length = 0;
    for (char c : value) {
        if (c == '\b')
            m.Backspace(typed, start, length);
        else if (c == 0x7F)
            m.DeleteForward(typed, start, length);
        else
            m.InputChar(typed, start, length, c);
        if (start < 0 || start > m.Length() || static_cast<int>(typed.size()) != m.Length()) std::abort();
    }
}

void Dates(const AnsiString& input) {
    static const char* const separators[] = {"/", "-", ".", "", "--"};
    for (int style = 0; style <= 6; ++style)
        for (const char* sep : separators) {
            TDateTime d = TextToDate(input, style, sep);
            if (d != 0) DateToText(style, sep, d);
        }
    YMDToDate(input);
    IsValidYMD(input);
    TDateTime parsed;
    TryStrToDate(input, parsed);
    if (input.size() >= 12) {
        double value;
        std::memcpy(&value, input.data(), sizeof value);
        int count;
        std::memcpy(&count, input.data() + 8, sizeof count);
        for (const char* unit : {"Y", "M", "D", "W"}) {
            ShiftDate(Variant::FromDate(value), unit, count);
            ShiftDate(Variant(input.substr(12, 8)), unit, count);
        }
        DateToText(1, "/", value);
        MonthToText(4, "/", value);
        try {
            FormatDateTime(input.substr(12), value);
        } catch (const EConvertError&) {
        }
    }
}

void FormResource(const AnsiString& text) {
    TForm* form = new TForm(nullptr);
    try {
        ReadComponentResText(form, text);
    } catch (const EReadError&) {
    }
    form->Free();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QZ_DISPLAY", "headless", 1);
    RegisterVclClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const AnsiString input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: Settings(input); break;
    case 1: Masks(input); break;
    case 2: Dates(input); break;
    default: FormResource(input); break;
    }
    return 0;
}
