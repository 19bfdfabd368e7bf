// MarbeckC.so: the queue manager "MarbeckC.Class1". OpenReport([[job number, report job number, user
// code, code], user code, show]) opens the job's report from the installation's report folder with the
// desktop's viewer (started without a shell) when there is a desktop, and prints its path. It answers 0 when
// the report was opened, 1 when the job has no report, 2 when the viewer cannot be started and 3 for
// arguments it cannot read.
#include "outside/reportlib/Desktop.h"
#include "outside/reportlib/ReportFolder.h"
#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/os/System.h"
#include "platform/variant/Dispatch.h"
#include "platform/variant/Export.h"

#include <cstdio>
#include <filesystem>

namespace qz {

namespace {

constexpr const char* kProgId = "MarbeckC.Class1";

// The newest PDF of the folder whose name holds the job number and the report job number after the
// program code; "" when there is none.
AnsiString FindReport(const AnsiString& folder, const AnsiString& jobNo, const AnsiString& reportJobNo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    AnsiString found;
    fs::file_time_type newest{};
    const AnsiString key = jobNo + reportJobNo;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.c_str(), ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".pdf") continue;
        AnsiString stem = e.path().stem().string();
        if (!IsReportName(stem) || stem.find(key) == AnsiString::npos) continue;
        fs::file_time_type time = e.last_write_time(ec);
        if (found.empty() || time > newest) found = e.path().string(), newest = time;
    }
    return found;
}

class TQueueManager : public TAutoObject {
public:
    TQueueManager() {
        RegisterMethod("OpenReport", [](DispArgs& a) { return Variant(OpenReport(a[0])); });
    }

private:
    static int OpenReport(const Variant& args) {
        if (!VarIsArray(args) || args.ElementCount() < 1 || !VarIsArray(args.ElementAt(0)) ||
            args.ElementAt(0).ElementCount() < 2)
            return 3;
        Variant job = args.ElementAt(0);
        AnsiString jobNo = VarToStr(job.ElementAt(0)), reportJobNo = VarToStr(job.ElementAt(1));
        AnsiString folder = ReportFolder();
        AnsiString report = folder.empty() || jobNo.empty() ? AnsiString() : FindReport(folder, jobNo, reportJobNo);
        if (report.empty()) return 1;
        std::printf("queue manager: report %s\n", report.c_str());
        std::fflush(stdout);
        if (!DesktopAvailable() || ShellOpen(report)) return 0;
        // Without the desktop's handler: Chromium's viewer.
        for (const char* browser : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
            if (FileExists(browser) && StartProcess(browser, {report}) > 0) return 0;
        return 2;
    }
};

} // namespace

} // namespace qz

QZ_EXPORT qz::IDispatchObject* QzCreateObject(const char* progId) {
    if (!qz::SameText(progId, qz::kProgId)) return nullptr;
    qz::IDispatchObject* object = new qz::TQueueManager();
    object->AddRef();
    return object;
}
