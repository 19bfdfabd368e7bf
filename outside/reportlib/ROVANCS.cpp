// ROVANCS.so: the server-side module library of the transfer-failure report. Its controller reads the
// condition values of a run, selects the documents from the company database and writes the report as
// PDF and HTML into the installation's report folder, named as ReportName says.
#include "framework/SvrController.h"
#include "outside/reportlib/ReportFolder.h"
#include "outside/reportlib/ReportWriter.h"
#include "platform/core/CodePages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/System.h"
#include "platform/variant/Export.h"

namespace qz {

namespace {

constexpr const char* kProgramCode = "ROVANC";

// The company's name: "CMSMA", the company's own row; its code when the database has none.
AnsiString CompanyName(TCompanyDb& db, const AnsiString& code) {
    if (const TTableInfo* table = TCompanyDb::FindTable("CMSMA")) {
        TRows rows = db.Select(*table, {""}, {"MA002"});
        if (!rows.empty() && !VarToStr(rows.front()[0]).empty()) return VarToStr(rows.front()[0]);
    }
    return code;
}

class TRovanSvrController : public TSvrController {
public:
    WideString Finish() override {
        WideString message = AnsiToWide(message_, 936);
        message_.clear();
        return message;
    }

    void Run(const Variant& params) override {
        try {
            TReportContent report;
            report.Request = ReadReportRequest(params);
            AnsiString folder = ReportFolder();
            if (folder.empty()) throw Exception("No report folder: the registry names no installation");
            if (!DirectoryExists(folder) && !ForceDirectories(folder))
                throw Exception("Cannot make the report folder " + folder);
            TCompanyDb db(CompanyDbLocation(ExtractFilePath(GetHostFileName())));
            report.CompanyName = CompanyName(db, report.Request.CompanyCode);
            report.Rows = SelectDocuments(db, report.Request);
            AnsiString name = ReportName(kProgramCode, report.Request.JobNo, report.Request.ReportJobNo,
                                         report.Request.ExtName);
            if (!IsReportName(name)) throw Exception("The report cannot be named " + name);
            AnsiString pdf = folder + name + ".pdf";
            int pages = WriteReportPdf(report, pdf);
            WriteReportHtml(report, folder + name + ".html");
            message_ = Utf8ToAnsi("报表已生成: ", 936) + pdf + " (" + IntToStr(report.Rows.size()) +
                       Utf8ToAnsi(" 笔, ", 936) + IntToStr(pages) + Utf8ToAnsi(" 页)", 936);
        } catch (const std::exception& e) {
            message_ = e.what();
            throw;
        }
    }

private:
    AnsiString message_;
};

} // namespace

} // namespace qz

QZ_EXPORT qz::TSvrController* GetSvrController() {
    return new qz::TRovanSvrController();
}
