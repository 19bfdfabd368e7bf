#pragma once
// Where the reports of an installation lie, and the names they are kept under: the report folder is
// "Report/" in the server installation's folder (the client's when there is none); a report is named
// by the program code, the job number, the report job number and the extension name run together,
// the value a web report asks for as "MainTable".
#include "platform/core/Types.h"

namespace qz {

// With a trailing "/"; "" when the registry names no installation.
AnsiString ReportFolder();
AnsiString ReportName(const AnsiString& programCode, const AnsiString& jobNo, const AnsiString& reportJobNo,
                      const AnsiString& extName);
// A name that can stand as a file name in the report folder: letters, digits, "_" and "-" only.
bool IsReportName(const AnsiString& name);

} // namespace qz
