// The in-process run of a job: the program's server-side module library found in the work-library
// folders of the server settings and brought up to date, loaded, its controller run with the job's
// parameters, and the library released again.
#include "framework/BaseGene.h"
#include "framework/SvrController.h"
#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/os/Library.h"
#include "platform/os/System.h"
#include "platform/vcl/Forms.h"
#include "support/CorvaneINI.h"
#include "support/QzDownLoadNewFileU.h"

namespace qz {

namespace {

// The operations of the server-side controller by their position in its table.
template <class R, class... A> R CallControllerSlot(TSvrController* controller, int position, A... args) {
    using Fn = R (*)(TSvrController*, A...);
    void** table = *reinterpret_cast<void***>(controller);
    return reinterpret_cast<Fn>(table[position])(controller, args...);
}

// Asks the host for the server's description of the file and lets the download service bring it up
// to date; false when that fails.
bool FileIsCurrent(TfrmBaseGene& w, const AnsiString& file) {
    try {
        Variant info;
        if (VarIsObject(w.FHostObject))
            info = w.FHostObject.Call("GetFileList", {VarArrayOf({LowerCase(ExtractFileName(file))})});
        AnsiString message;
        return UpdateFileFromServer(VarToStr(info), file, message, true);
    } catch (const std::exception&) {
        return false;
    }
}

// The library file: the first work-library folder that holds a current copy; else the first "S_PKG"
// folder (or the first folder) once the update has brought it there. "" when there is none.
AnsiString FindServerLibrary(TfrmBaseGene& w, const AnsiString& moduleBase) {
    TCorvaneIniS settings;
    TStringList folders;
    settings.GetWorkDLLPaths(folders);
    if (folders.Count() == 0) return "";
    for (int i = 0; i < folders.Count(); ++i) {
        AnsiString file = folders[i] + moduleBase + "S.DLL";
        if (FileExists(ResolveLibraryName(file)) && FileIsCurrent(w, file)) return file;
    }
    AnsiString folder = folders[0];
    for (int i = 0; i < folders.Count(); ++i) {
        if (UpperCase(folders[i]).find("S_PKG") != AnsiString::npos) {
            folder = folders[i];
            break;
        }
    }
    AnsiString file = folder + moduleBase + "S.DLL";
    return FileIsCurrent(w, file) ? file : AnsiString();
}

// The run's parameter array: twelve elements, or seven for a job of kind "B".
Variant RunParams(TfrmBaseGene& w, const AnsiString& jobId, const AnsiString& jobId2, int count,
                  const Variant& values, const AnsiString& dbName, const AnsiString& kind,
                  const AnsiString& userCode, const AnsiString& companyCode, const AnsiString& extra) {
    constexpr int kCode = 0;
    if (UpperCase(kind) == "B")
        return VarArrayOf({jobId, companyCode, userCode, values, dbName, jobId2, kCode});
    return VarArrayOf({jobId, extra, companyCode, userCode, dbName, values, count, UpperCase(kind), jobId2, kCode,
                       w.FTextsCollected ? 1 : 0, w.GetUICodePage()});
}

void QueueText(TfrmBaseGene& w, const AnsiString& text) {
    if (!Trim(text).empty()) w.ReportErrorText(text);
}

} // namespace

bool TfrmBaseGene::RunInProcess(const AnsiString& JobId, const AnsiString& ModuleBase, const AnsiString& JobId2,
                                int Count, const Variant& Values, const AnsiString& DbName, const AnsiString& Kind,
                                const AnsiString&, const AnsiString& UserCode, const AnsiString& CompanyCode,
                                const AnsiString& Extra) {
    Application->ProcessMessages();
    AnsiString file = FindServerLibrary(*this, ModuleBase);
    if (file.empty()) return false;
    HMODULE library = LoadLibrary(file);
    if (!library) return false;
    bool result = false;
    if (auto get = reinterpret_cast<TGetSvrController>(GetProcAddress(library, GetSvrControllerName))) {
        TSvrController* controller = nullptr;
        try {
            controller = get();
        } catch (const std::exception& e) {
            QueueText(*this, e.what());
        }
        if (controller) {
            result = true;
            try {
                Variant params =
                    RunParams(*this, JobId, JobId2, Count, Values, DbName, Kind, UserCode, CompanyCode, Extra);
                CallControllerSlot<void, const Variant&>(controller, SvrControllerRunSlot, params);
            } catch (const std::exception& e) {
                QueueText(*this, e.what());
                result = false;
            }
            try {
                WideString message = CallControllerSlot<WideString>(controller, SvrControllerFinishSlot);
                QueueText(*this, WideToAnsi(message));
            } catch (const std::exception& e) {
                QueueText(*this, e.what());
            }
            delete controller;
        }
    }
    FreeLibrary(library);
    Application->ProcessMessages();
    return result;
}

} // namespace qz
