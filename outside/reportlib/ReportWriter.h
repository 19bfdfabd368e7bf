#pragma once
// The transfer-failure report as files: a PDF on A4 pages (cairo and pango) and an HTML page, both
// with the company, the conditions, the documents, and the footer and sign-in of the report options.
#include "outside/reportlib/ReportQuery.h"

namespace qz {

struct TReportContent {
    AnsiString CompanyName; // GB
    TReportRequest Request;
    std::vector<TReportRow> Rows;
};

// The number of pages written. Raises Exception when the file cannot be written.
int WriteReportPdf(const TReportContent& report, const AnsiString& fileName);
void WriteReportHtml(const TReportContent& report, const AnsiString& fileName);

// The lines of the conditions as the report prints them (UTF-8), each "caption: value".
std::vector<AnsiString> ConditionLines(const TReportRequest& request);
AnsiString FormatAmount(double amount);

} // namespace qz
