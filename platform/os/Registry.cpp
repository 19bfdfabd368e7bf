/*
 * Gives read-only registry access over the settings-text file. Each key is a section named by its
 * root name, a backslash and the key path, and its values are that section's entries. Every query
 * reloads the file through LoadRegistry, so edits to the file are seen at once. TRegistry keeps
 * only the open key's path and section name, which OpenKeyReadOnly sets and CloseKey clears.
 */
#include "platform/os/Registry.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/IniText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qz {

namespace {

const char* RootName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    }
    // An unknown root gives an empty prefix, so its section names begin with a backslash.
    return "";
}

AnsiString NormalKey(const AnsiString& key) {
    // Example: "/Software/Qz/" becomes "Software\Qz".
    AnsiString k = StringReplace(key, "/", "\\", rfReplaceAll);
    while (!k.empty() && k.front() == '\\') k.erase(0, 1);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
}

// The registry file is small; it is read afresh at each opening so that a changed file is seen.
// A missing file is an empty registry; one that cannot be read raises EOSError with the reason
// (out of descriptors, no permission), which is no missing key.
std::vector<IniSection> LoadRegistry() {
    std::vector<IniSection> sections;
    const AnsiString file = RegistryFileName();
    // Cleared first so a stale errno from earlier calls is not taken as the cause. A missing file
    // or directory, or a failed open that sets no errno, gives an empty registry.
    errno = 0;
    if (!ReadIniText(file, sections) && errno != 0 && errno != ENOENT && errno != ENOTDIR)
        throw EOSError("Cannot read the registry " + file + ": " + std::strerror(errno));
    return sections;
}

} // namespace

AnsiString RegistryFileName() {
    const char* env = std::getenv("QZ_REGISTRY");
    // An unset or empty QZ_REGISTRY falls back to the fixed path.
    return (env && *env) ? AnsiString(env) : AnsiString("/etc/qz/registry.ini");
}

bool TRegistry::KeyExists(const AnsiString& key) const {
    AnsiString name = AnsiString(RootName(RootKey)) + "\\" + NormalKey(key);
    auto sections = LoadRegistry();
    if (FindIniSection(sections, name)) return true;
    // A key also exists when one of its subkeys has values.
    for (const auto& s : sections)
        if (s.name.size() > name.size() && s.name[name.size()] == '\\' &&
            SameText(s.name.substr(0, name.size()), name))
            return true;
    return false;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
    // Closed first, so a failed open leaves no key open.
    CloseKey();
    if (!KeyExists(key)) return false;
    path_ = NormalKey(key);
    section_ = AnsiString(RootName(RootKey)) + "\\" + path_;
    open_ = true;
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    path_.clear();
    section_.clear();
}

bool TRegistry::ValueExists(const AnsiString& name) const {
    if (!open_) return false;
    auto sections = LoadRegistry();
    const IniSection* s = FindIniSection(sections, section_);
    return s && FindIniEntry(*s, name);
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
    // With no open key or no such name, the result is an empty string, the same as an empty value;
    // ValueExists tells the two apart.
    if (!open_) return "";
    auto sections = LoadRegistry();
    const IniSection* s = FindIniSection(sections, section_);
    const IniEntry* e = s ? FindIniEntry(*s, name) : nullptr;
    return e ? e->value : "";
}

int TRegistry::ReadInteger(const AnsiString& name) const {
    int v;
    // A missing value and text that is not an integer raise the same EOSError.
    if (!ValueExists(name) || !TryStrToInt(ReadString(name), v))
        throw EOSError("Invalid data type for '" + name + "'");
    return v;
}

std::vector<AnsiString> TRegistry::GetValueNames() const {
    std::vector<AnsiString> names;
    if (!open_) return names;
    auto sections = LoadRegistry();
    // A key that exists only through its subkeys opens but has no section of its own, so it lists
    // no names.
    if (const IniSection* s = FindIniSection(sections, section_))
        for (const auto& e : s->entries) names.push_back(e.name);
    return names;
}

} // namespace qz
