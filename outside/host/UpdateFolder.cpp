/*
 * Finds the update folder of the server installation named in the registry and describes the zip
 * archive of a module file kept there. DescribeServerFile reads the registry anew through
 * UpdateFolder on every call.
 */
#include "outside/host/UpdateFolder.h"

#include "platform/core/Strings.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"

#include <ctime>
#include <sys/stat.h>

namespace qz {

AnsiString UpdateFolder() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (!reg.OpenKeyReadOnly("Software\\Qz\\Corvane")) return "";
    AnsiString base = reg.ReadString("ServerPath");
    return base.empty() ? AnsiString() : IncludeTrailingPathDelimiter(base) + "Update/";
}

AnsiString DescribeServerFile(const AnsiString& name) {
    // A name holding a path separator, or "." or "..", could point outside the update folder, so
    // it gets no description.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != AnsiString::npos)
        return "";
    AnsiString folder = UpdateFolder();
    if (folder.empty()) return "";
    AnsiString lower = LowerCase(name);
    struct stat st {};
    // Only an existing regular file counts; a missing archive or a directory of that name answers
    // "".
    if (stat((folder + lower + ".zip").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    std::tm local{};
    // The fourteen digits of YYYYMMDDHHMMSS and the terminating NUL fit in sixteen bytes.
    char stamp[16] = {};
    if (!localtime_r(&st.st_mtime, &local) || !std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local))
        return "";
    return AnsiString("<Modify>") + stamp + "</Modify><Path>" + folder + lower + "</Path>";
}

} // namespace qz
