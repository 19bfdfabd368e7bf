#pragma once
// What the job runner takes from the server settings (CorvaneS.ini of the server installation): the
// work-library folders, the section [JobRunner] and the mail server of [Mail].
#include "platform/core/Types.h"

#include <vector>

namespace qz {

struct TMailSettings {
    AnsiString Host; // "" sends no mail
    int Port = 25;
    AnsiString Sender;
    int TimeoutSeconds = 30;
};

struct TRunnerSettings {
    bool Installed = false; // the registry names a server installation with its settings
    bool Enabled = true;    // [JobRunner] Enabled, and QZ_JOB_RUNNER not "0"
    int Workers = 2;        // runs at once
    int TimeLimitSeconds = 3600;
    int IntervalMs = 1000;  // between looks at the store
    int StopWaitSeconds = 10; // a stopping runner waits this long for runs under way
    std::vector<AnsiString> WorkLibraryFolders; // each with a trailing "/"
    TMailSettings Mail;
};

TRunnerSettings ReadRunnerSettings();

} // namespace qz
