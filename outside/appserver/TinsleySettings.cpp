/*
 * Reads the job runner's settings from the server installation's ini file, and returns the
 * defaults with Installed false when TCorvaneIniS has no ini file name or no server path.
 * Otherwise it copies the work-library folders, then reads [JobRunner] and [Mail], clamping each
 * number to a range and using the struct's default for a missing key.
 */
#include "outside/appserver/TinsleySettings.h"

#include "platform/core/StringList.h"
#include "platform/core/Strings.h"
#include "platform/os/IniFiles.h"
#include "support/CorvaneINI.h"

#include <algorithm>
#include <cstdlib>

namespace qz {

TRunnerSettings ReadRunnerSettings() {
    TRunnerSettings s;
    TCorvaneIniS server;
    if (server.IniFileName.empty() || server.ServerPath.empty()) return s;
    s.Installed = true;
    TStringList folders;
    server.GetWorkDLLPaths(folders);
    for (int i = 0; i < folders.Count(); ++i) s.WorkLibraryFolders.push_back(folders[i]);

    TIniFile ini(server.IniFileName);
    // Out-of-range values are pulled into range, e.g. Workers 0 becomes 1 and Workers 100 becomes
    // 64. A missing key yields the fallback, which is clamped the same way.
    auto number = [&](const char* section, const char* key, int fallback, int low, int high) {
        return std::clamp(ini.ReadInteger(section, key, fallback), low, high);
    };
    s.Enabled = ini.ReadInteger("JobRunner", "Enabled", 1) != 0;
    const char* env = std::getenv("QZ_JOB_RUNNER");
    // Only the exact value 0 turns the runner off; the variable cannot turn it on once the ini
    // file has turned it off.
    if (env && AnsiString(env) == "0") s.Enabled = false;
    s.Workers = number("JobRunner", "Workers", s.Workers, 1, 64);
    s.TimeLimitSeconds = number("JobRunner", "TimeLimit", s.TimeLimitSeconds, 1, 7 * 24 * 3600);
    s.IntervalMs = number("JobRunner", "Interval", s.IntervalMs, 10, 60000);
    s.StopWaitSeconds = number("JobRunner", "StopWait", s.StopWaitSeconds, 0, 3600);
    s.Mail.Host = Trim(ini.ReadString("Mail", "Host", ""));
    s.Mail.Port = number("Mail", "Port", s.Mail.Port, 1, 65535);
    s.Mail.Sender = Trim(ini.ReadString("Mail", "Sender", ""));
    s.Mail.TimeoutSeconds = number("Mail", "Timeout", s.Mail.TimeoutSeconds, 1, 600);
    return s;
}

} // namespace qz
