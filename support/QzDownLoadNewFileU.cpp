/*
 * Checks whether a local file is older than the server's copy and, when the registry switch allows
 * it, downloads that copy as a zip archive into a private temporary folder and unpacks it into the
 * file's own folder. TQzDownLoad loads the library named by LibraryName and looks up its entries
 * once, when it is constructed. CompareFile, DownloadFile and UnzipFile call those entries and
 * count only the low byte of each result. DownloadNewFile runs the steps in a fixed order: switch,
 * compare, network-path refusal, download, then unzip. Any exception it raises along the way
 * becomes Msg and a log line. UpdateFileFromServer first pulls the stamp and the server folder out
 * of a description text and then calls DownloadNewFile.
 */
#include "support/QzDownLoadNewFileU.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/os/Library.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/vcl/Dialogs.h"
#include "support/AlertLog.h"
#include "support/LibStrs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qz {

namespace {

// The default library name; SetDownLoadLibraryName with an empty name falls back to it.
const char* const kDownLoadLibrary = "QzDownLoad.dll";
const char* const kLogName = "QzDownLoadNewFileU";
// Opened read-only under HKEY_LOCAL_MACHINE by IsUpgradeEnabled.
const char* const kUpgradeKey = "Software\\Orvik\\Halbrek";

// The library's entries; a result counts by its low byte.
using TCompareFileToDown = int (*)(const char* modify, const char* localFile);
using TQzDownLoadFileEx = int (*)(int mode, const char* server, const char* tag, const char* option,
                                  const char* remoteFile, const char* localFile, const char** info, char* msg,
                                  int* code, unsigned char flag);
using TUnZipFilesOrDir = int (*)(const char* zipFile, const char* targetDir, char* msg, int* count);

// The message buffer the library fills: 256 bytes, read up to the first zero byte.
struct TMessageBuffer {
    // Zero-filled, so a library that writes nothing yields an empty Text; strnlen stops at 256
    // when no zero byte was written.
    char Data[256] = {};
    AnsiString Text() const { return AnsiString(Data, strnlen(Data, sizeof Data)); }
};

// A function-local static exists on first use, whatever the order of static initialisation; each
// TQzDownLoad loads the name current at its construction.
AnsiString& LibraryName() {
    static AnsiString name = kDownLoadLibrary;
    return name;
}

// Only bits 0 to 7 decide: 0x100 counts as false and 0x101 as true.
bool LowByte(int result) {
    return (result & 0xFF) != 0;
}

// The text between open and close; "" when either mark is missing. found tells whether open was there.
AnsiString Between(const AnsiString& text, const AnsiString& open, const AnsiString& close, bool& found) {
    size_t at = text.find(open);
    found = at != AnsiString::npos;
    if (!found) return "";
    AnsiString rest = text.substr(at + open.size());
    // The close mark is searched only after the open mark, so a close mark earlier in the text is
    // ignored.
    size_t end = rest.find(close);
    return end == AnsiString::npos ? AnsiString() : rest.substr(0, end);
}

// The tag form wins as soon as its open tag exists, even with an empty or unclosed value, and the
// quoted form is then not tried. Example: "Path = 'a/b.zip'" has no "<Path>", so the second call
// returns "a/b.zip".
AnsiString DescribedValue(const AnsiString& info, const AnsiString& name) {
    bool found = false;
    AnsiString value = Between(info, "<" + name + ">", "</" + name + ">", found);
    if (found) return value;
    return Between(info, name + " = '", "'", found);
}

// True for two backslashes anywhere in the path (\\srv\share\a.dll) or for a path starting with
// two slashes (//srv/a.dll).
bool IsNetworkPath(const AnsiString& path) {
    return path.find("\\\\") != AnsiString::npos || path.rfind("//", 0) == 0;
}

// A failed step: Retry (interactive) tries it again, anything else raises the text.
void StepFailed(const AnsiString& text, bool interactive) {
    // Returning lets the caller's while loop run the step again. Abort, a closed dialog or
    // non-interactive use raise instead, and DownloadNewFile's catch turns that into Msg.
    if (interactive && MessageDlg(text, mtError, {mbAbort, mbRetry}, 0) == mrRetry) return;
    throw Exception(text);
}

// A folder of our own in the temporary folder for the downloaded archive, removed with it at the end.
class TArchiveFolder {
public:
    TArchiveFolder() {
        // mkdtemp needs a writable, zero-ended buffer ending in six X characters; it replaces them
        // in place with a unique name and creates the folder for the owner only.
        AnsiString pattern = GetTempDir() + "QzDownLoad_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            throw EInOutError("Cannot create a folder in " + GetTempDir() + ": " + std::strerror(errno));
        // The trailing '/' lets callers append a file name directly.
        path_ = AnsiString(name.data()) + "/";
    }
    // Removes the folder together with the archive in it; the error_code overload keeps remove_all
    // from throwing inside a destructor.
    ~TArchiveFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that exactly one object removes the folder.
    TArchiveFolder(const TArchiveFolder&) = delete;
    TArchiveFolder& operator=(const TArchiveFolder&) = delete;
    const AnsiString& Path() const { return path_; }

private:
    AnsiString path_;
};

} // namespace

// Writes into the host program's folder. An exception of any type becomes false, so logging never
// disturbs the caller's own error path.
bool WriteDownloadLog(const AnsiString& name, const AnsiString& text, const AnsiString& period) {
    try {
        return WriteAlertLogIn(ExtractFilePath(GetHostFileName()), name, text, period);
    } catch (...) {
        return false;
    }
}

const AnsiString& DownLoadLibraryName() {
    return LibraryName();
}

void SetDownLoadLibraryName(const AnsiString& name) {
    LibraryName() = name.empty() ? AnsiString(kDownLoadLibrary) : name;
}

// A failed load leaves FHandle and every entry null, and so does an entry the library lacks; each
// method checks its entry before calling through it.
TQzDownLoad::TQzDownLoad() {
    FHandle = LoadLibrary(LibraryName());
    if (!FHandle) return;
    FQzDownLoadFileEx = GetProcAddress(FHandle, "QzDownLoadFileEx");
    FUnZipFilesOrDir = GetProcAddress(FHandle, "UnZipFilesOrDir");
    FCompareFileToDown = GetProcAddress(FHandle, "CompareFileToDown");
    FCompareFileToDownEx = GetProcAddress(FHandle, "CompareFileToDownEx");
    FNeedDownLoad = GetProcAddress(FHandle, "NeedDownLoad");
    FUnZipFilesList = GetProcAddress(FHandle, "UnZipFilesList");
    FUnZipFilesXML = GetProcAddress(FHandle, "UnZipFilesXML");
    FGetFileList = GetProcAddress(FHandle, "GetFileList");
}

// Frees only a library that was actually loaded.
TQzDownLoad::~TQzDownLoad() {
    if (FHandle) FreeLibrary(FHandle);
}

bool TQzDownLoad::CompareFile(const AnsiString& Modify, const AnsiString& LocalFile) {
    // Raises instead of returning false, because false means "the file is current" and
    // DownloadNewFile would then report success.
    if (!FCompareFileToDown) throw Exception("function QzDownLoad.CompareFileToDown not found!");
    return LowByte(
        reinterpret_cast<TCompareFileToDown>(FCompareFileToDown)(Modify.c_str(), LocalFile.c_str()));
}

bool TQzDownLoad::DownloadFile(int Mode, const AnsiString& Server, const AnsiString& Tag,
                               const AnsiString& Option, const AnsiString& RemoteFile,
                               const AnsiString& LocalFile, AnsiString& Msg) {
    // A missing entry is reported like a failed download, so DownloadNewFile's retry loop shows
    // it.
    if (!FQzDownLoadFileEx) {
        Msg = "function QzDownLoad.QzDownLoadFile not found!";
        return false;
    }
    // The library sets info through the pointer; it is not read here.
    const char* info = "";
    TMessageBuffer message;
    int code = 0;
    bool done = LowByte(reinterpret_cast<TQzDownLoadFileEx>(FQzDownLoadFileEx)(
        Mode, Server.c_str(), Tag.c_str(), Option.c_str(), RemoteFile.c_str(), LocalFile.c_str(), &info,
        message.Data, &code, 0));
    // Msg is set on success too, which overwrites an earlier reason.
    Msg = message.Text();
    return done;
}

bool TQzDownLoad::UnzipFile(const AnsiString& ZipFile, const AnsiString& TargetDir, AnsiString& Msg) {
    if (!FUnZipFilesOrDir) {
        Msg = "function QzDownLoad.UnZipFilesOrDir not found!";
        return false;
    }
    TMessageBuffer message;
    int count = 0;
    bool done = LowByte(reinterpret_cast<TUnZipFilesOrDir>(FUnZipFilesOrDir)(
        ZipFile.c_str(), TargetDir.c_str(), message.Data, &count));
    Msg = message.Text();
    return done;
}

bool IsUpgradeEnabled() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A missing key is logged and counts as off, so updating never starts without the key.
    if (!reg.OpenKeyReadOnly(kUpgradeKey)) {
        WriteDownloadLog(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
        return false;
    }
    // Only "1", after trimming spaces, switches updating on; any other text counts as off.
    return Trim(reg.ReadString("GoAhead")) == "1";
}

bool DownloadNewFile(const AnsiString& Modify, const AnsiString& ServerDir, const AnsiString& LocalFile,
                     AnsiString& Msg, bool Interactive) {
    // Updating switched off counts as success, and Msg is left untouched.
    if (!IsUpgradeEnabled()) return true;
    try {
        TQzDownLoad loader;
        // false from the library means the local file is already current.
        if (!loader.CompareFile(Modify, LocalFile)) return true;
        // Raised inside the try, so the refusal reaches Msg and the log like any other failure.
        if (IsNetworkPath(LocalFile)) throw Exception(Format("Net File can't update![%s]", {LocalFile}));

        const AnsiString name = ExtractFileName(LocalFile);
        AnsiString remoteDir = Trim(ServerDir);
        // An empty folder stays empty, so the archive name is just the file name. Example:
        // ServerDir " Mods " and LocalFile ending in "a.DLL" give "mods", a delimiter, and
        // "a.dll.zip"; LowerCase applies to the whole path.
        if (!remoteDir.empty()) remoteDir = IncludeTrailingPathDelimiter(remoteDir);
        const AnsiString remoteArchive = LowerCase(remoteDir + name) + ".zip";
        // Never a name others can guess or take first in the shared temporary folder.
        TArchiveFolder folder;
        // The folder lives until the end of the try block, so the archive is removed after
        // unpacking and also when a step raises.
        const AnsiString localArchive = folder.Path() + name + ".zip";
        // Unpacking into the local file's own folder lets the archive's contents replace the file
        // in place.
        const AnsiString unpackDir = ExtractFilePath(LocalFile);

        AnsiString reason;
        // Each failed attempt goes to StepFailed, which either returns for another attempt or
        // raises. reason holds the library's text from the latest attempt.
        while (!loader.DownloadFile(0, loader.Server, "Orvik", "60", remoteArchive, localArchive, reason))
            StepFailed(Format("DownLoad new file[%s] failed. %s", {LocalFile, reason}), Interactive);
        // Unpacking starts only after a download has succeeded.
        while (!loader.UnzipFile(localArchive, unpackDir, reason))
            StepFailed(Format("Unzip new file[%s] failed. %s", {LocalFile, reason}), Interactive);
        return true;
    } catch (const std::exception& e) {
        Msg = e.what();
        WriteDownloadLog(kLogName, Msg, "D");
        return false;
    }
}

bool UpdateFileFromServer(const AnsiString& FileInfo, const AnsiString& LocalFile, AnsiString& Msg,
                          bool Interactive) {
    // Empty when the description has neither form, and that empty stamp is passed on unchanged.
    const AnsiString modify = DescribedValue(FileInfo, "Modify");
    // Only the folder part of Path is used; DownloadNewFile builds the archive name from the local
    // file's name.
    const AnsiString serverDir = ExtractFilePath(DescribedValue(FileInfo, "Path"));
    return DownloadNewFile(modify, serverDir, LocalFile, Msg, Interactive);
}

} // namespace qz
