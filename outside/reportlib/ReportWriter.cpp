/*
 * Renders a TReportContent into two files. WriteReportPdf sizes the header from the condition
 * lines and the bottom area from the footer and sign-in blocks, works out how many rows fit on a
 * page, then draws each page through a TPdfPage on one cairo PDF surface. WriteReportHtml builds
 * the same headings, conditions, table and closing blocks as one HTML string and writes it in a
 * single step. Both writers take cell texts from Cells and column captions from kColumns, so both
 * outputs share one column order.
 */
#include "outside/reportlib/ReportWriter.h"

#include "platform/core/CodePages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <pango/pangocairo.h>

namespace qz {

namespace {

// Database strings are in code page 936, while pango and the HTML page both need UTF-8, so every
// field taken from a row or the request passes through here.
AnsiString U(const AnsiString& gb) {
    return AnsiToUtf8(gb, 936);
}

// A4 in points, and the layout of a page.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 40;
constexpr double kRowHeight = 16, kLineHeight = 14;
constexpr const char* kFont = "WenQuanYi Zen Hei";

struct TColumn {
    const char* Caption;
    double Width;
    bool Right;
};
// The widths add up to 515 points, which is the page width less both margins, so the last column
// ends at the right rule.
const TColumn kColumns[] = {{"单据种类", 62, false}, {"单别", 40, false},  {"单号", 86, false},
                            {"单据日期", 70, false}, {"客户/供应商", 122, false}, {"金额", 72, true},
                            {"状态", 63, false}};

// Returns the seven cells of a row in kColumns order. Both writers pair cell c with kColumns[c],
// so adding a column means changing both lists together.
std::vector<AnsiString> Cells(const TReportRow& row, int dateStyle) {
    return {KindCaption(row.Kind),
            U(row.Type),
            U(row.Number),
            FormatReportDate(row.Date, dateStyle),
            U(row.Partner) + " " + U(row.PartnerName),
            FormatAmount(row.Amount),
            StateCaption(row.State)};
}

// Keeps only the non-blank lines of a block, in UTF-8. A block of three blank lines gives an empty
// vector, which both writers treat as no block.
std::vector<AnsiString> LinesOf(const TReportLinesValue& block) {
    std::vector<AnsiString> lines;
    for (const AnsiString& l : block.Lines)
        if (!Trim(l).empty()) lines.push_back(U(l));
    return lines;
}

AnsiString Escape(const AnsiString& text) {
    AnsiString out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Draws on one page's cairo context. Its pango layout is created on that context and released when
// the page's loop iteration ends.
class TPdfPage {
public:
    explicit TPdfPage(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {}
    ~TPdfPage() { g_object_unref(layout_); }
    TPdfPage(const TPdfPage&) = delete;
    TPdfPage& operator=(const TPdfPage&) = delete;

    // Text at (x, y), the top of its line; right-aligned to x + width when asked, centred when width < 0.
    void Text(const AnsiString& utf8, double x, double y, double size, bool bold = false, double width = 0,
              bool right = false) {
        // The font is rebuilt on every call because size and weight vary per call. The layout
        // keeps its own copy of the description, so it can be freed at once.
        PangoFontDescription* font = pango_font_description_from_string(kFont);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout_, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout_, utf8.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout_, &w, &h);
        // For example, a right-aligned cell 68 wide with text 40 wide moves x by 28, so the text
        // ends at x + 68. Centring is checked afterwards and replaces x, measured against the
        // whole page.
        if (right) x += width - w;
        if (width < 0) x = (kPageWidth - w) / 2;
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout_);
    }
    void Line(double x1, double y1, double x2, double y2, double width = 0.5) {
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        cairo_stroke(cr_);
    }

private:
    cairo_t* cr_;
    PangoLayout* layout_;
};

} // namespace

// Prints two decimals with a comma every three integer digits. For -1234567.5 the buffer holds
// "-1234567.50", with dot at 8 and start at 1. Commas go before index 2 and index 5, where 6 and 3
// digits remain, giving "-1,234,567.50". The i > start test stops a comma from following the sign.
AnsiString FormatAmount(double amount) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", amount);
    AnsiString digits = buf, out;
    size_t dot = digits.find('.');
    size_t start = digits[0] == '-' ? 1 : 0;
    for (size_t i = 0; i < dot; ++i) {
        if (i > start && (dot - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + digits.substr(dot);
}

// Always builds four lines: kinds, numbers, dates, state. An empty bound prints as the open marker
// rather than a blank.
std::vector<AnsiString> ConditionLines(const TReportRequest& r) {
    std::vector<AnsiString> lines;
    AnsiString kinds;
    for (int i = 0; i < 8; ++i)
        if (r.Kinds[i]) kinds += (kinds.empty() ? "" : "、") + AnsiString(KindCaption(i));
    lines.push_back("单据种类: " + kinds);
    AnsiString numbers;
    if (r.NumberList) {
        for (const AnsiString& n : r.Numbers) numbers += (numbers.empty() ? "" : ", ") + U(n);
    } else {
        numbers = (r.NumberFrom.empty() ? AnsiString("(不限)") : U(r.NumberFrom)) + " ~ " +
                  (r.NumberTo.empty() ? AnsiString("(不限)") : U(r.NumberTo));
    }
    lines.push_back("单别单号: " + numbers);
    lines.push_back("单据日期: " + (r.DateFrom.empty() ? AnsiString("(不限)") : FormatReportDate(r.DateFrom, r.DateStyle)) +
                    " ~ " + (r.DateTo.empty() ? AnsiString("(不限)") : FormatReportDate(r.DateTo, r.DateStyle)));
    lines.push_back("抛转状态: " + U(r.StateText));
    return lines;
}

int WriteReportPdf(const TReportContent& report, const AnsiString& fileName) {
    const TReportRequest& r = report.Request;
    std::vector<AnsiString> footer = LinesOf(r.Footer), signIn = LinesOf(r.SignIn);
    std::vector<AnsiString> conditions = ConditionLines(r);
    // With four condition lines the header takes 40 + 24 + 20 + 56 + 10 = 150, so the column
    // captions start at y 150 and the first row at 166.
    const double headerBottom = kMargin + 24 + 20 + conditions.size() * kLineHeight + 10;
    const double tableTop = headerBottom + kRowHeight;
    // Room at the bottom: the footer, the sign-in and the page number.
    const double reserved = (footer.size() + (signIn.empty() ? 0 : 1)) * kLineHeight + 30;
    // For example, two footer lines plus a sign-in reserve 72 points, and (841.89 - 40 - 72 - 166)
    // / 16 = 35.2 gives 35 rows per page, so 71 rows take 3 pages. At least one row per page and
    // one page are always kept.
    const int perPage = std::max(1, static_cast<int>((kPageHeight - kMargin - reserved - tableTop) / kRowHeight));
    const int rows = static_cast<int>(report.Rows.size());
    const int pages = std::max(1, (rows + perPage - 1) / perPage);

    cairo_surface_t* surface = cairo_pdf_surface_create(fileName.c_str(), kPageWidth, kPageHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        AnsiString why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        throw Exception("Cannot write the report " + fileName + ": " + why);
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "转单失败报表");
    cairo_t* cr = cairo_create(surface);
    const double right = kPageWidth - kMargin;
    for (int page = 0; page < pages; ++page) {
        TPdfPage p(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        p.Text(U(report.CompanyName), 0, kMargin, 16, true, -1);
        p.Text("转单失败报表", 0, kMargin + 24, 13, true, -1);
        double y = kMargin + 44;
        for (const AnsiString& c : conditions) {
            p.Text(c, kMargin, y, 9);
            y += kLineHeight;
        }
        AnsiString stamp = "制表日期: " + FormatReportDate(r.PrintDate, r.DateStyle);
        if (!r.JobNo.empty()) stamp += "    作业编号: " + r.JobNo;
        // Draws in a 220-point box ending at the right margin, on the same line as the first
        // condition.
        p.Text(stamp, right - 220, kMargin + 44, 9, false, 220, true);
        double x = kMargin;
        p.Line(kMargin, headerBottom - 2, right, headerBottom - 2, 1);
        for (const TColumn& c : kColumns) {
            p.Text(c.Caption, x + 2, headerBottom + 1, 9, true, c.Width - 4, c.Right);
            x += c.Width;
        }
        p.Line(kMargin, tableTop - 1, right, tableTop - 1);
        y = tableTop;
        for (int i = page * perPage; i < rows && i < (page + 1) * perPage; ++i) {
            std::vector<AnsiString> cells = Cells(report.Rows[i], r.DateStyle);
            x = kMargin;
            for (size_t c = 0; c < cells.size(); ++c) {
                p.Text(cells[c], x + 2, y + 2, 9, false, kColumns[c].Width - 4, kColumns[c].Right);
                x += kColumns[c].Width;
            }
            y += kRowHeight;
        }
        // With no rows, only the first page shows a message row in place of the table body.
        if (rows == 0 && page == 0) {
            p.Text("没有符合条件的单据", kMargin + 2, y + 2, 9);
            y += kRowHeight;
        }
        p.Line(kMargin, y + 1, right, y + 1, 1);
        bool last = page == pages - 1;
        if (last) p.Text("共 " + IntToStr(rows) + " 笔", kMargin + 2, y + 4, 9);
        double bottom = kPageHeight - kMargin - 16;
        // Sign-in entries share one line, each in an equal share of the text width: three entries
        // start 171.76 points apart.
        if (!signIn.empty() && (r.SignIn.EveryPage || last)) {
            double sx = kMargin;
            double step = (right - kMargin) / signIn.size();
            for (const AnsiString& s : signIn) {
                p.Text(s, sx, bottom - kLineHeight, 10);
                sx += step;
            }
        }
        if (!footer.empty() && (r.Footer.EveryPage || last)) {
            // Places the footer so its last line ends above the sign-in line. With two footer
            // lines and a sign-in, the first line sits at 785.89 - 28 - 14 - 6 = 737.89.
            double fy = bottom - kLineHeight * (1 + (signIn.empty() ? 0 : 1)) - kLineHeight * (footer.size() - 1) - 6;
            for (const AnsiString& f : footer) {
                p.Text(f, kMargin, fy, 8);
                fy += kLineHeight;
            }
        }
        p.Text("第 " + IntToStr(page + 1) + " 页 / 共 " + IntToStr(pages) + " 页", 0, kPageHeight - kMargin, 8,
               false, -1);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing flushes the PDF to the file, so write errors only show in the status read
    // afterwards.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw Exception("Cannot write the report " + fileName + ": " + cairo_status_to_string(status));
    return pages;
}

// Writes the HTML as one unpaged document: footer and sign-in appear once after the count, footer
// first, whatever EveryPage says.
void WriteReportHtml(const TReportContent& report, const AnsiString& fileName) {
    const TReportRequest& r = report.Request;
    AnsiString html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      Escape(U(report.CompanyName)) + " 转单失败报表</title>\n"
                      "<style>body{font-family:'WenQuanYi Zen Hei',sans-serif;margin:24px}"
                      "h1,h2{text-align:center;margin:4px}table{border-collapse:collapse;width:100%;margin-top:12px}"
                      "th,td{border:1px solid #888;padding:3px 6px;font-size:13px}th{background:#dde}"
                      "td.amount{text-align:right}.lines{margin-top:16px;font-size:13px}</style>\n</head>\n<body>\n";
    html += "<h1>" + Escape(U(report.CompanyName)) + "</h1>\n<h2>转单失败报表</h2>\n<div class=\"conditions\">\n";
    for (const AnsiString& c : ConditionLines(r)) html += "<div>" + Escape(c) + "</div>\n";
    html += "<div>制表日期: " + Escape(FormatReportDate(r.PrintDate, r.DateStyle)) + "</div>\n";
    if (!r.JobNo.empty()) html += "<div>作业编号: " + Escape(r.JobNo) + "</div>\n";
    html += "</div>\n<table id=\"documents\">\n<tr>";
    for (const TColumn& c : kColumns) html += AnsiString("<th>") + c.Caption + "</th>";
    html += "</tr>\n";
    for (const TReportRow& row : report.Rows) {
        std::vector<AnsiString> cells = Cells(row, r.DateStyle);
        html += "<tr class=\"doc\">";
        for (size_t c = 0; c < cells.size(); ++c)
            html += AnsiString(kColumns[c].Right ? "<td class=\"amount\">" : "<td>") + Escape(cells[c]) + "</td>";
        html += "</tr>\n";
    }
    html += "</table>\n<div class=\"count\">共 " + IntToStr(report.Rows.size()) + " 笔</div>\n";
    for (const auto* block : {&r.Footer, &r.SignIn}) {
        std::vector<AnsiString> lines = LinesOf(*block);
        if (lines.empty()) continue;
        html += "<div class=\"lines\">";
        for (const AnsiString& l : lines) html += "<div>" + Escape(l) + "</div>";
        html += "</div>\n";
    }
    html += "</body>\n</html>\n";
    // The stream state is checked after close, so a failed final flush is reported as well.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << html;
    out.close();
    if (!out) throw Exception("Cannot write the report " + fileName);
}

} // namespace qz
