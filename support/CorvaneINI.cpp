/*
 * Reads the installation's settings for the client and the server: each reader first resets its
 * fields, finds the installation folder and the settings file through the registry, then fills its
 * fields from that file. StartLoad and LocateSettings do the shared registry and profile lookup,
 * and ComputeConvertKinds derives the two conversion kinds from the code pages. Module folder
 * lists are made absolute with MakeWorkPaths and MakeAbsolutePath. A failed load leaves ErrorMsgID
 * set only when the registry key or the client's server list is missing; the other fields then
 * keep the defaults StartLoad set.
 */
#include "support/CorvaneINI.h"

#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/os/IniFiles.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "support/TesselGeneratorU.h"

#include <cctype>

namespace qz {

const char* const CorvaneRegistryKey = "Software\\Qz\\Corvane";

namespace {

// The user name as a 32-character buffer receives it: a name that does not fit gives "".
AnsiString ProfileUserName() {
    AnsiString name = GetUserName();
    return name.size() < 32 ? name : AnsiString();
}

// Code page text is compared exactly, so " 950" matches nothing. With ui "950" and db "936" the
// result is uiKind 2 and dbKind 2; with ui "936", system "950" and db "950" it is uiKind 4 and
// dbKind 1; any other mix gives 0.
void ComputeConvertKinds(const AnsiString& ui, const AnsiString& db, const AnsiString& system, Byte& uiKind,
                         Byte& dbKind) {
    uiKind = ui == "950" ? 2 : (ui == "936" && system == "950") ? 4 : 0;
    dbKind = (ui == "950" && db == "936") ? 2 : (ui == "936" && db == "950") ? 1 : 0;
}

// UpperCase makes the test case-insensitive, so "yes" and "True" count but " 1" and "2" do not.
bool IsTrueText(const AnsiString& value) {
    AnsiString v = UpperCase(value);
    return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}

// What both readers share: the installation folder from the registry and the settings file to read.
struct Installation {
    // These defaults are what StartLoad copies back when the registry key cannot be opened:
    // profile type "0" and user "Default".
    AnsiString path, profilePath, profileType = "0", userName = "Default", iniFileName, errorMsgID;
};

// Returns false when the key cannot be opened (with errorMsgID set) or when the path value is
// empty (with errorMsgID left ""). A profile type other than empty or "0" points to a per-user
// folder under "Profile/". If the file is not there, the installation folder is used instead, so a
// missing per-user file still gives a usable IniFileName, which may itself not exist.
bool LocateSettings(const char* pathValue, const char* iniName, Installation& inst) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (!reg.OpenKeyReadOnly(CorvaneRegistryKey)) {
        inst.errorMsgID = "E;000015";
        return false;
    }
    inst.path = reg.ReadString(pathValue);
    inst.profileType = reg.ReadString("ProfileType");
    reg.CloseKey();
    if (inst.path.empty()) return false;

    // The delimiter is added before any concatenation so that "Profile/" and iniName are joined
    // onto a folder, not onto its last name.
    inst.path = IncludeTrailingPathDelimiter(inst.path);
    inst.profilePath = inst.path;
    if (!inst.profileType.empty() && inst.profileType != "0") {
        inst.userName = ProfileUserName();
        inst.profilePath = inst.path + "Profile/" + inst.userName + "/";
    }
    inst.iniFileName = inst.profilePath + iniName;
    if (!FileExists(inst.iniFileName)) {
        inst.profilePath = inst.path;
        inst.iniFileName = inst.path + iniName;
    }
    return true;
}

// Module folders: each line's value with a trailing separator, made absolute against base.
void MakeWorkPaths(TStringList& paths, const AnsiString& base, const AnsiString& defaultFolder) {
    if (paths.Count() == 0) {
        paths.Add(base + defaultFolder);
        return;
    }
    // Put replaces each whole "name=value" line with the path alone, so after this the list holds
    // plain folders. An empty value becomes base itself.
    for (int i = 0; i < paths.Count(); ++i) {
        AnsiString value = paths.ValueFromIndex(i);
        paths.Put(i, value.empty() ? base : MakeAbsolutePath(IncludeTrailingPathDelimiter(value), base));
    }
}

// What both readers do first: the fields they share back to their defaults, then the installation
// path and the settings file located. False when there is no installation.
template <class Reader>
bool StartLoad(Reader& r, AnsiString& installPath, const char* pathValue, const char* iniName) {
    r.ErrorMsgID.clear();
    installPath.clear();
    r.ProfilePath.clear();
    r.IniFileName.clear();
    r.ProfileType = "0";
    r.UserName = "Default";
    r.Version.clear();
    r.WorkDLLPaths.Clear();
    r.SystemCodePage = SystemCodePageText();
    r.UICodePage = r.SystemCodePage;
    r.DBCodePage = "936";
    r.SupportCallBack = false;
    // Kinds are computed from the defaults here so that they match the reset code pages even when
    // the load stops early.
    ComputeConvertKinds(r.UICodePage, r.DBCodePage, r.SystemCodePage, r.UIConvertKind, r.DBConvertKind);

    Installation inst;
    bool located = LocateSettings(pathValue, iniName, inst);
    // ErrorMsgID, the install path and ProfileType are copied before the check so that a caller
    // can still see why and where the lookup failed.
    r.ErrorMsgID = inst.errorMsgID;
    installPath = inst.path;
    r.ProfileType = inst.profileType;
    if (!located) return false;
    r.ProfilePath = inst.profilePath;
    r.UserName = inst.userName;
    r.IniFileName = inst.iniFileName;
    return true;
}

} // namespace

AnsiString MakeAbsolutePath(const AnsiString& path, const AnsiString& base) {
    if (path.size() >= 2) {
        if ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/')) return path;
        if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return path;
    }
    if (!path.empty() && path[0] == '/') return path;
    AnsiString relative = (!path.empty() && path[0] == '\\') ? path.substr(1) : path;
    return base + StringReplace(relative, "\\", "/", rfReplaceAll);
}

// ---- Client settings

TCorvaneIniC::TCorvaneIniC() {
    Load();
}

// Clears the client-only fields first so that a failed load leaves no value from an earlier call.
bool TCorvaneIniC::Load() {
    LangType.clear();
    CreateGifBeforeSendEF.clear();
    AutoCheckNewMsg.clear();
    CheckInterval.clear();
    PopupMsg.clear();
    LoginCheck.clear();
    VarClear(Servers);
    if (!StartLoad(*this, ClientPath, "ClientPath", "CorvaneC.ini")) return false;

    TIniFile ini(IniFileName);
    LangType = ini.ReadString("Client Components", "LangType", "ENG");
    Version = ini.ReadString("ProductVersion", "Version", "");
    CreateGifBeforeSendEF = ini.ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
    // The system code page is the fallback, so a file without a "CodePage" section leaves the UI
    // code page as StartLoad set it.
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    SupportCallBack = IsTrueText(ini.ReadString("Server Information", "SupportCallBack", "0"));
    AnsiString servers = Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
    int port = ini.ReadInteger("Server Information", "ServerPort", 211);
    // A time that is no positive number of seconds would wait for ever: the default instead.
    auto seconds = [&ini](const char* key, int fallback) {
        int value = ini.ReadInteger("Server Information", key, fallback);
        return value > 0 ? value : fallback;
    };
    ConnectTimeout = seconds("ConnectTimeout", kDefaultConnectTimeout);
    CallTimeout = seconds("CallTimeout", kDefaultCallTimeout);
    AnsiString password = ini.ReadString("Server Information", "Password", "");
    // Only a stored password is unscrambled; an empty one stays "".
    Password = password.empty() ? password : UnscramblePassword(password);
    ini.ReadSectionValues("WorkDLLPath", WorkDLLPaths);
    AutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");

    // Must follow the reads above, since the file may replace both code pages set by StartLoad.
    ComputeConvertKinds(UICodePage, DBCodePage, SystemCodePage, UIConvertKind, DBConvertKind);

    // One trailing ";" is dropped so that "a;b;" does not give an empty last server; a list of
    // only ";" becomes empty and fails.
    if (!servers.empty() && servers.back() == ';') servers.pop_back();
    if (servers.empty()) {
        ErrorMsgID = "E;000016";
        return false;
    }
    // Row 0 holds addresses and row 1 the same port for each, grown one column per server. For
    // "a;b" column 0 gets "a", the text is cut to "b", the array grows to column 1, which gets
    // "b", and no ";" remains, so the loop ends.
    Servers = VarArrayCreate({0, 1, 0, 0}, varVariant);
    for (int i = 0;; ++i) {
        if (i > 0) VarArrayRedim(Servers, i);
        size_t semicolon = servers.find(';');
        Servers.PutElement({0, i}, Variant(servers.substr(0, semicolon)));
        Servers.PutElement({1, i}, Variant(port));
        if (semicolon == AnsiString::npos) break;
        servers.erase(0, semicolon + 1);
    }

    // Relative module folders are resolved against the client folder; with no "WorkDLLPath" lines
    // the list gets only ClientPath + "C_PKG/".
    MakeWorkPaths(WorkDLLPaths, ClientPath, "C_PKG/");
    return true;
}

// ---- Server settings

TCorvaneIniS::TCorvaneIniS() {
    Load();
}

// Resets the server-only fields before the shared lookup, so a failed load leaves DBKind 0, blank
// addresses and no DBSettings.
bool TCorvaneIniS::Load() {
    DBKind = 0;
    SystemControlAddress.clear();
    OtherSystemControlAddress.clear();
    VarClear(DBSettings);
    if (!StartLoad(*this, ServerPath, "ServerPath", "CorvaneS.ini")) return false;

    TIniFile ini(IniFileName);
    // Rows 0, 1, 2 and 3 are filled below; row 3 only in columns 0 to 2, so the rest of that row
    // stays as created.
    DBSettings = VarArrayCreate({0, 3, 0, 7}, varVariant);
    auto put = [this](int row, int col, const Variant& value) { DBSettings.PutElement({row, col}, value); };
    const char* const dbe = "DBE Setting";
    const char* const pwc = "DBPasswordCtrl";

    Version = ini.ReadString("ProductVersion", "Version", "");
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    put(0, 0, ini.ReadString(dbe, "MainAlias", "Praxa"));
    put(0, 1, ini.ReadString(dbe, "MainUserName", "sa"));
    put(0, 2, UnscramblePassword(ini.ReadString(dbe, "XXXXXX", "")));
    put(0, 3, ini.ReadString(dbe, "MainDBType", "MSSQL"));
    put(0, 4, ini.ReadString(dbe, "MainDBName", ""));
    AnsiString mainServer = ini.ReadString(dbe, "MainServerName", "");
    put(0, 5, mainServer);
    SystemControlAddress = ini.ReadString(dbe, "SystemControlAddress", "");
    // A blank or all-space address falls back to the main server name read just above.
    if (Trim(SystemControlAddress).empty()) SystemControlAddress = mainServer;
    OtherSystemControlAddress = ini.ReadString(dbe, "OtherSystemControlAddress", "");
    if (Trim(OtherSystemControlAddress).empty()) OtherSystemControlAddress = mainServer;
    put(0, 6, ini.ReadInteger(dbe, "MainConnectionTimeOut", 300));
    put(0, 7, ini.ReadInteger(dbe, "MainCommandTimeOut", 3000));
    put(1, 0, ini.ReadString(dbe, "TempAlias", "PraxaTemp"));
    put(1, 1, ini.ReadString(dbe, "TempUserName", "sa"));
    put(1, 2, UnscramblePassword(ini.ReadString(dbe, "TempPassword", "")));
    put(1, 3, ini.ReadString(dbe, "TempDBType", "PARADOX"));
    put(1, 4, ini.ReadString(dbe, "TempDBName", ""));
    put(1, 5, ini.ReadString(dbe, "TempDriverName", "PostgreSQL"));
    put(1, 6, ini.ReadInteger(dbe, "TempConnectionTimeOut", 300));
    put(1, 7, ini.ReadInteger(dbe, "TempCommandTimeOut", 3000));
    put(2, 0, Trim(ini.ReadString(pwc, "ComputerName", "")));
    put(2, 1, ini.ReadInteger(pwc, "ServerPort", 211));
    put(2, 2, ini.ReadInteger(pwc, "ClientSocketPort", 1024));
    SupportCallBack = IsTrueText(ini.ReadString(pwc, "SupportCallBack", "0"));
    put(2, 3, ini.ReadString(dbe, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN"));
    put(3, 0, ini.ReadString(dbe, "EctAlias", "EDIDATA"));
    put(3, 1, ini.ReadString(dbe, "EctUserName", "sa"));
    put(3, 2, ini.ReadString(dbe, "EctPassword", ""));
    ini.ReadSectionValues("WorkDLLPath", WorkDLLPaths);

    AnsiString dbType = DBSettings.GetElement({0, 3}).AsString();
    // SameText makes the type test case-insensitive; any type other than ORACLE or DB2 gives 0.
    DBKind = SameText(dbType, "ORACLE") ? 1 : SameText(dbType, "DB2") ? 2 : 0;

    ComputeConvertKinds(UICodePage, DBCodePage, SystemCodePage, UIConvertKind, DBConvertKind);
    MakeWorkPaths(WorkDLLPaths, ServerPath, "S_PKG/");
    return true;
}

// Assign gives the caller its own copy of the resolved folders, which Load has already made
// absolute.
void TCorvaneIniS::GetWorkDLLPaths(TStrings& list) const {
    list.Assign(WorkDLLPaths);
}

} // namespace qz
