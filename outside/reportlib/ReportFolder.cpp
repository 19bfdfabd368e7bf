/*
 * Reads the installation folder from a machine-wide registry key, and builds and checks report
 * names; the three functions share no state.
 */
#include "outside/reportlib/ReportFolder.h"

#include "platform/os/Registry.h"
#include "platform/os/System.h"

#include <cctype>

namespace qz {

AnsiString ReportFolder() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (!reg.OpenKeyReadOnly("Software\\Qz\\Corvane")) return "";
    AnsiString base = reg.ReadString("ServerPath");
    // ClientPath is read only when ServerPath is empty or missing.
    if (base.empty()) base = reg.ReadString("ClientPath");
    if (base.empty()) return "";
    return IncludeTrailingPathDelimiter(base) + "Report/";
}

AnsiString ReportName(const AnsiString& programCode, const AnsiString& jobNo, const AnsiString& reportJobNo,
                      const AnsiString& extName) {
    return programCode + jobNo + reportJobNo + extName;
}

bool IsReportName(const AnsiString& name) {
    // Checks run on the joined name: "ROVANC", "J01", "R7" and "" give "ROVANCJ01R7", which
    // passes.
    if (name.empty() || name.size() > 200) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

} // namespace qz
