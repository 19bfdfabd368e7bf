#pragma once
// The request of one transfer-failure report as the in-process run hands it over (the parameter array
// with the window's condition values), and the documents it selects from the company database.
#include "outside/host/CompanyDb.h"
#include "platform/variant/Variant.h"

#include <array>
#include <vector>

namespace qz {

// A footer or sign-in block of the report options: printed on every page or once at the end.
struct TReportLinesValue {
    bool EveryPage = false;
    AnsiString Id;
    std::array<AnsiString, 3> Lines;
};

struct TReportRequest {
    AnsiString JobNo, ExtName, CompanyCode, UserCode, DbName, JobKind, ReportJobNo, UICodePage;
    std::array<bool, 8> Kinds{};
    // The document numbers ("type padded to 4" + number): a range, open where a bound is empty, or a list.
    bool NumberList = false;
    AnsiString NumberFrom, NumberTo;
    std::vector<AnsiString> Numbers;
    AnsiString DateFrom, DateTo; // YYYYMMDD, open where empty
    AnsiString StateFrom, StateTo, StateText;
    TReportLinesValue SignIn, Footer;
    int DateStyle = 1;
    AnsiString PrintDate; // YYYYMMDD or ""
};

struct TReportRow {
    int Kind; // 0..7, the document kinds of the window in their order
    AnsiString Type, Number, Date, Partner, PartnerName, State;
    double Amount;
};

// Reads the run's parameter array; raises Exception naming what is wrong with it.
TReportRequest ReadReportRequest(const Variant& params);
// The documents of the ticked kinds whose number, date and transfer state lie in the conditions, in
// the order of the kinds, then by type and number.
std::vector<TReportRow> SelectDocuments(TCompanyDb& db, const TReportRequest& request);
// A document's key as the number condition holds it: its type padded to 4 characters and its number.
AnsiString DocumentKey(const AnsiString& type, const AnsiString& number);

// UTF-8 names of the kinds and the states, as the report prints them.
const char* KindCaption(int kind);
const char* StateCaption(const AnsiString& state);
// A date "YYYYMMDD" in a date style 1..5 (4 and 5 count years from 1912), with "/".
AnsiString FormatReportDate(const AnsiString& date, int style);

} // namespace qz
