/*
 * Turns settings text into ordered sections of name/value entries and looks them up by name.
 * ReadIniText loads a file whole and passes it to ParseIniText, which rebuilds the section list
 * from scratch. The Find functions search that list in order and return the first case-insensitive
 * match, so when a name repeats, the earliest one wins.
 */
#include "platform/os/IniText.h"

#include "platform/core/Strings.h"

#include <fstream>
#include <sstream>

namespace qz {

namespace {

// A value written wholly in quotes loses them.
AnsiString Unquote(const AnsiString& v) {
    // Quotes are dropped only when the first and last characters are the same quote sign: 'abc'
    // gives abc, while "abc' stays as it is.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

bool ReadIniText(const AnsiString& fileName, std::vector<IniSection>& sections) {
    sections.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    ParseIniText(buffer.str(), sections);
    return true;
}

void ParseIniText(AnsiString text, std::vector<IniSection>& sections) {
    sections.clear();
    // Three leading bytes that match this marker are removed, so a first "[" header is still
    // recognised.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    IniSection* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        // Lines end at either CR or LF; a CRLF pair leaves an empty line between them, which the
        // empty check skips.
        size_t end = text.find_first_of("\r\n", start);
        if (end == AnsiString::npos) end = text.size();
        AnsiString line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // Without a closing bracket, the rest of the line after "[" is the name.
            AnsiString name = Trim(line.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
            sections.push_back(IniSection{name, {}});
            // Taken after push_back, since growing the vector may move earlier sections.
            current = &sections.back();
            continue;
        }
        // Lines before the first section header are ignored.
        if (!current) continue;
        size_t eq = line.find('=');
        // A line without "=" becomes an entry with an empty value.
        if (eq == AnsiString::npos)
            current->entries.push_back(IniEntry{line, ""});
        else
            current->entries.push_back(
                IniEntry{TrimRight(line.substr(0, eq)), Unquote(Trim(line.substr(eq + 1)))});
    }
}

const IniSection* FindIniSection(const std::vector<IniSection>& sections, const AnsiString& name) {
    for (const auto& s : sections)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

const IniEntry* FindIniEntry(const IniSection& section, const AnsiString& name) {
    for (const auto& e : section.entries)
        if (SameText(e.name, name)) return &e;
    return nullptr;
}

} // namespace qz
