// The recipients dialog: the grid of recipients, its XML, and the picking of system and portal users.
#include "framework/QzNotify.h"

#include "framework/BaseGene.h"
#include "framework/PortalUser.h"
#include "platform/core/CodePages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/QzWebService.h"
#include "support/QzXML.h"

#include <algorithm>
#include <string>

namespace qz {

namespace {

const char kResource[] =
#include "QzNotify.qzfm.inc"
    ;

// This prolog starts every recipients XML this file writes.
const char* const kGbProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// Column indices of grReceive, in header order.
enum { colId, colName, colMobile, colMail, colType, colMessage, colSms, colMail2 };

const char* const kHeaders[] = {"收件人", "姓名", "手机号码", "邮箱地址", "类型", "消息", "短信", "邮件"};
const int kWidths[] = {47, 50, 80, 133, 68, 33, 32, 32};

const char* const kPortalError = "Call portal webservice error! ";

// Returns the flag at position at as "Y" or "N". Anything but Y, or a position past the end, gives
// "N": for "YN", position 2 gives "N".
AnsiString Yes(const AnsiString& flags, size_t at) {
    return flags.size() > at && flags[at] == 'Y' ? "Y" : "N";
}

} // namespace

// Replaces the five XML special characters and keeps all other bytes, so "a<b&c" becomes
// "a&lt;b&amp;c".
AnsiString XmlEscaped(const AnsiString& text) {
    AnsiString out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Builds a one-recipient list for the user code: R1 with an empty name, Type 5 and Msg YNN.
AnsiString DefaultRecipientsXml(const AnsiString& userCode) {
    return AnsiString(kGbProlog) + "<Root><R1 ID=\"" + XmlEscaped(userCode) +
           "\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
}

bool ReadRecipients(const AnsiString& Xml, std::vector<TRecipient>& Recipients) {
    // Recipients is cleared first, so a false return for a document with no root element leaves it
    // empty.
    Recipients.clear();
    IXMLDOMDocument doc = LoadXMLDoc(Xml);
    IXMLDOMNode root = doc.DocumentElement();
    if (!root) return false;
    // The elements R1, R2, ... in the order of their numbers, one a row from the first: a list whose
    // numbers have gaps (rows left empty when it was made) keeps every recipient.
    std::vector<std::pair<long long, IXMLDOMNode>> numbered;
    size_t count = 0;
    for (const IXMLDOMNode& child : root.ChildNodes()) {
        if (child.NodeType() != ntElement) continue;
        // count takes in every element child, R-named or not, and sets how many rows the list
        // gets.
        ++count;
        const AnsiString name = child.NodeName();
        // Only R followed by one to nine digits is taken, so stoll can't overflow; R0 is dropped
        // below.
        if (name.size() < 2 || name.size() > 10 || name[0] != 'R') continue;
        if (name.find_first_not_of("0123456789", 1) != AnsiString::npos) continue;
        long long number = std::stoll(name.substr(1));
        if (number >= 1) numbered.emplace_back(number, child);
    }
    // The stable sort keeps document order among elements with equal numbers.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Filled rows are packed from the front. For example, with R3, R1 and an X element, count is
    // 3, R1 and R3 fill rows 0 and 1, and row 2 keeps Found false.
    Recipients.resize(count);
    for (size_t i = 0; i < numbered.size(); ++i) {
        const IXMLDOMNode& r = numbered[i].second;
        TRecipient& to = Recipients[i];
        to.Found = true;
        to.Id = GetAttr(r, "ID");
        to.Name = GetAttr(r, "Name");
        // The Has flags record whether each attribute exists, so an attribute that is present but
        // empty is told apart from one that is absent.
        to.HasMobile = static_cast<bool>(r.AttributeNode("Mob"));
        to.Mobile = GetAttr(r, "Mob");
        to.HasMail = static_cast<bool>(r.AttributeNode("Mail"));
        to.Mail = GetAttr(r, "Mail");
        to.Type = GetAttr(r, "Type");
        to.HasMsg = static_cast<bool>(r.AttributeNode("Msg"));
        to.Msg = GetAttr(r, "Msg");
    }
    return true;
}

// Succeeds only when the first Status element with a code attribute has code "0". Otherwise
// Description comes from the first Status with a Description attribute, or stays empty.
bool PortalAnswerOk(const AnsiString& Answer, AnsiString& Description) {
    IXMLDOMDocument doc = XMLDocFromText(Answer);
    IXMLDOMNode root = doc.DocumentElement();
    IXMLDOMNode status = root ? root.SelectSingleNode("//Status[@code]") : IXMLDOMNode();
    if (status && GetAttr(status, "code") == "0") return true;
    IXMLDOMNode described = root ? root.SelectSingleNode("//Status[@Description]") : IXMLDOMNode();
    Description = described ? GetAttr(described, "Description") : AnsiString();
    return false;
}

// Gives one pair per Record element anywhere in the answer, taking Id and Name from its Field
// children's value attributes. A missing field gives an empty text, so no record is dropped.
std::vector<std::pair<AnsiString, AnsiString>> ReadPortalUsers(const AnsiString& Answer) {
    std::vector<std::pair<AnsiString, AnsiString>> users;
    IXMLDOMDocument doc = XMLDocFromText(Answer);
    for (const IXMLDOMNode& record : doc.SelectNodes("//Record")) {
        IXMLDOMNode id = record.SelectSingleNode("Field[@name='Id']");
        IXMLDOMNode name = record.SelectSingleNode("Field[@name='Name']");
        users.emplace_back(id ? GetAttr(id, "value") : AnsiString(), name ? GetAttr(name, "value") : AnsiString());
    }
    return users;
}

TfrmNotify::TfrmNotify(TComponent* owner) : TQzForm(owner) {
    // Registered so that the resource can create its grid class.
    RegisterClass(TStringAlignGrid::StaticClass());
}

void TfrmNotify::FormCreate(TObject* Sender) {
    TQzForm::FormCreate(Sender);
    // Translated now, not on show: SetupMode and LoadRecipients read the type lines of me01 before the
    // dialog is shown. The dialog is not converted, so its texts stay in the process code page.
    TranslateWindow(true);
    FTranslateOnShow = false;
    // Sets up eight columns, each with its language header and a fixed width.
    for (int col = 0; col < 8; ++col) {
        AnsiString header;
        GetLangText("TfrmNotify", "Cells" + IntToStr(col) + "0", header, false, GB(kHeaders[col]));
        grReceive->SetCells(col, 0, header);
        grReceive->SetColWidths(col, kWidths[col]);
    }
    // The ID column gets an edit button handled by grReceiveEditButtonClick, and the type column a
    // pick list that SetupMode fills. The three flag columns get check boxes stored as Y or N.
    grReceive->SetColumnEditor(colId, ceEditButton);
    grReceive->SetColumnEditor(colType, cePickList);
    for (int col : {colMessage, colSms, colMail2}) grReceive->SetColumnEditor(col, ceCheckBox);
    grReceive->SetCheckedValue("Y");
    grReceive->SetUncheckedValue("N");
}

// Portal users are picked only when the portal is enabled with "Y" and a URL is given.
bool TfrmNotify::PortalMode() const {
    return FPortalEnabled == "Y" && !FPortalUrl.empty();
}

void TfrmNotify::SetupMode() {
    TStrings* lines = me01->Lines();
    AnsiString keep = lines->Count() > (PortalMode() ? 1 : 0) ? lines->Get(PortalMode() ? 1 : 0) : "";
    lines->Clear();
    lines->Add(keep);
    TStrings* pick = grReceive->PickList(colType);
    pick->Clear();
    pick->Add(keep);
}

AnsiString TfrmNotify::TypeLine() const {
    return me01->Lines()->Count() > 0 ? me01->Lines()->Get(0) : AnsiString();
}

void TfrmNotify::LoadRecipients(const AnsiString& Xml) {
    // The grid is reset to one blank data row before reading, so a list that doesn't parse shows
    // no leftover rows.
    grReceive->SetRowCount(2);
    for (int col = 0; col < grReceive->ColCount(); ++col) grReceive->SetCells(col, 1, "");
    std::vector<TRecipient> recipients;
    if (!ReadRecipients(Xml, recipients)) return;
    grReceive->SetRowCount(1 + std::max<int>(static_cast<int>(recipients.size()), 1));
    for (size_t i = 0; i < recipients.size(); ++i) {
        const TRecipient& r = recipients[i];
        const int b = static_cast<int>(i) + 1;
        // Rows past the filled ones stay blank.
        if (!r.Found) continue;
        grReceive->SetCells(colId, b, r.Id);
        grReceive->SetCells(colName, b, r.Name);
        if (r.HasMobile) grReceive->SetCells(colMobile, b, r.Mobile);
        if (r.HasMail) grReceive->SetCells(colMail, b, r.Mail);
        // The type cell gets the first me01 line that starts with the same character as the
        // recipient's Type. After SetupMode that is at most one line, so other types leave the
        // cell empty.
        for (int k = 0; k < me01->Lines()->Count(); ++k) {
            AnsiString line = me01->Lines()->Get(k);
            if (!r.Type.empty() && !line.empty() && line[0] == r.Type[0]) {
                grReceive->SetCells(colType, b, line);
                break;
            }
        }
        // Msg's three flags go into the message, SMS and mail columns; a short Msg gives N for the
        // missing ones.
        if (r.HasMsg) {
            grReceive->SetCells(colMessage, b, Yes(r.Msg, 0));
            grReceive->SetCells(colSms, b, Yes(r.Msg, 1));
            grReceive->SetCells(colMail2, b, Yes(r.Msg, 2));
        }
    }
}

AnsiString TfrmNotify::RecipientsToXml() {
    IXMLDOMDocument doc = LoadXMLDoc(AnsiString(kGbProlog) + "<Root/>");
    IXMLDOMNode root = doc.DocumentElement();
    bool written = false;
    // Rows with no ID are skipped, but each element is named after its grid row. Blank rows
    // therefore leave gaps in the numbers, such as R1 and R3, which ReadRecipients closes up
    // again.
    for (int row = grReceive->FixedRows(); row < grReceive->RowCount(); ++row) {
        if (grReceive->Cells(colId, row).empty()) continue;
        IXMLDOMNode r = FindOrAddChild(root, "R" + IntToStr(row), true);
        SetAttr(r, "ID", grReceive->Cells(colId, row));
        SetAttr(r, "Name", grReceive->Cells(colName, row));
        if (!grReceive->Cells(colMobile, row).empty()) SetAttr(r, "Mob", grReceive->Cells(colMobile, row));
        if (!grReceive->Cells(colMail, row).empty()) SetAttr(r, "Mail", grReceive->Cells(colMail, row));
        AnsiString type = grReceive->Cells(colType, row);
        // Only the type line's first character is stored, which is the character LoadRecipients
        // matches on.
        if (!type.empty()) SetAttr(r, "Type", type.substr(0, 1));
        // Three flags always: an empty cell would shift the ones after it to the wrong place.
        AnsiString flags;
        for (int col : {colMessage, colSms, colMail2}) flags += grReceive->Cells(col, row) == "Y" ? "Y" : "N";
        SetAttr(r, "Msg", flags);
        written = true;
    }
    // When no row was written, the result is "N" rather than an empty document.
    return written ? AnsiString(kGbProlog) + root.Xml() : AnsiString("N");
}

void TfrmNotify::BitBtn1Click(TObject*) {
    // FResultXml is what EditNotifyRecipients returns when the dialog closes with mrOk.
    FResultXml = RecipientsToXml();
}

void TfrmNotify::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // F2 in the grid acts like clicking its edit button.
    if (Key == VK_F2 && ActiveControl() == grReceive) {
        grReceive->EditButtonClick();
        Key = 0;
    }
}

void TfrmNotify::grReceiveKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Down on the last row with no modifier adds a row, and Key is left alone so the grid then
    // moves into it. Ctrl+Delete deletes the current row and drops the key.
    if (Key == VK_DOWN && Shift.Empty() && grReceive->Row() == grReceive->RowCount() - 1) {
        grReceive->SetRowCount(grReceive->RowCount() + 1);
    } else if (Key == VK_DELETE && Shift.Contains(ssCtrl)) {
        grReceive->DeleteRow(grReceive->Row());
        Key = 0;
    }
}

void TfrmNotify::grReceiveShowHintCell(TObject*, int ACol, int ARow, AnsiString& HintStr) {
    // Hovering an ID cell of a data row shows the first line of me04 as the hint.
    if (ACol == colId && ARow >= grReceive->FixedRows() && me04->Lines()->Count() > 0)
        HintStr = me04->Lines()->Get(0);
}

void TfrmNotify::grReceiveEditButtonClick(TObject*) {
    const int row = grReceive->Row();
    // Picking works only in the ID column of a data row while the grid is editable.
    if (grReceive->Col() != colId || row < grReceive->FixedRows() || !grReceive->Options().Contains(goEditing))
        return;
    if (PortalMode())
        PickPortalUser(row);
    else
        PickSystemUser(row);
}

void TfrmNotify::PickSystemUser(int row) {
    // Without a job window there is no lookup to open.
    if (!FJobWindow) return;
    Variant chosen;
    FJobWindow->OpenLookup("QzMA", "04", VarArrayOf({Variant(AnsiString())}), "", false, chosen);
    // Only the first row of the lookup's answer is used; an answer that is not an array, or is
    // empty, changes nothing.
    if (!VarIsArray(chosen) || chosen.ElementCount() == 0) return;
    const Variant& first = chosen.ElementAt(0);
    if (!VarIsArray(first)) return;
    // Copies columns 0 to 3 (ID, name, mobile, mail) as far as the row has elements: a two-element
    // row sets only ID and name.
    for (int col = colId; col <= colMail && col < first.ElementCount(); ++col)
        grReceive->SetCells(col, row, VarToStr(first.ElementAt(col)));
    // Type line and message flag are set the same way PickPortalUser sets them.
    grReceive->SetCells(colType, row, TypeLine());
    grReceive->SetCells(colMessage, row, "Y");
}

void TfrmNotify::PickPortalUser(int row) {
    AnsiString answer = GetPortalUsers();
    // An empty answer means there is no URL, the call failed, the portal returned nothing or the
    // portal refused; failures and refusals have already been reported.
    if (answer.empty()) return;
    Variant pair = ShowPortalUsers(ReadPortalUsers(answer));
    // Cancel gives a text, not an array, and leaves the row untouched.
    if (!VarIsArray(pair)) return;
    grReceive->SetCells(colId, row, VarToStr(pair.ElementAt(0)));
    grReceive->SetCells(colName, row, VarToStr(pair.ElementAt(1)));
    grReceive->SetCells(colType, row, TypeLine());
    grReceive->SetCells(colMessage, row, "Y");
}

AnsiString TfrmNotify::GetPortalUsers() {
    if (FPortalUrl.empty()) return "";
    const AnsiString codePage = GetSystemCodePage();
    // Code page 936 gives zh_CN, 950 gives zh_TW, and any other gives ch_US.
    const AnsiString language = codePage == "936" ? "zh_CN" : codePage == "950" ? "zh_TW" : "ch_US";
    const AnsiString user = FJobWindow ? FJobWindow->FUserCode : AnsiString();
    const AnsiString company = FJobWindow ? FJobWindow->FCompanyCode : AnsiString();
    // The user and the company are escaped: a quote or an angle bracket in them must not change the
    // request.
    const AnsiString request = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     "
                               "<Authentication user=\"" +
                               XmlEscaped(user) + "\" password=\"\"/> " +
                               "    <Connection application=\"TESSEL\" source=\"\"/> " +
                               "    <Organization name=\"" + XmlEscaped(company) + "\"/> " +
                               "    <Locale language=\"" + language + "\"/> " + "  </Access> " +
                               "  <RequestContent/> " + "</Request>";
    AnsiString answer;
    try {
        InvokeWebService(FPortalUrl, "PORTAL.getAllUser", request, answer);
    } catch (const std::exception& e) {
        // The message includes whatever answer held when the call failed.
        ShowMessage(AnsiString(kPortalError) + e.what() + "\n\r" + "Result:" + answer);
        return "";
    }
    if (answer.empty()) return "";
    AnsiString description;
    // A non-empty answer whose status is not code 0 is reported with the portal's description.
    if (!PortalAnswerOk(answer, description)) {
        ShowMessage(AnsiString(kPortalError) + "\n\r" + description);
        return "";
    }
    // On success the raw answer goes back to the caller for ReadPortalUsers.
    return answer;
}

AnsiString EditNotifyRecipients(TfrmBaseGene* jobWindow, const AnsiString& List, const AnsiString& PortalEnabled,
                                const AnsiString& PortalUrl) {
    auto* dialog = CreateForm<TfrmNotify>(nullptr);
    // On cancel the list given is returned unchanged.
    AnsiString result = List;
    try {
        // The portal settings must be set before SetupMode, which reads them through PortalMode.
        // SetupMode must run before LoadRecipients so that type cells match the single type line
        // it keeps.
        dialog->FJobWindow = jobWindow;
        dialog->FPortalEnabled = PortalEnabled;
        dialog->FPortalUrl = PortalUrl;
        dialog->SetupMode();
        dialog->LoadRecipients(List);
        if (dialog->ShowModal() == mrOk) result = dialog->FResultXml;
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return result;
}

// Ties the resource's component and handler names to these members.
QZ_CLASS_INFO(TfrmNotify, TQzForm) {
    b.Resource(kResource);
    b.Field("grReceive", &TfrmNotify::grReceive);
    b.Field("me01", &TfrmNotify::me01);
    b.Field("me04", &TfrmNotify::me04);
    b.Field("BitBtn1", &TfrmNotify::BitBtn1);
    b.Field("BitBtn2", &TfrmNotify::BitBtn2);
    b.Method("FormCreate", &TfrmNotify::FormCreate);
    b.Method("FormKeyDown", &TfrmNotify::FormKeyDown);
    b.Method("BitBtn1Click", &TfrmNotify::BitBtn1Click);
    b.Method("grReceiveEditButtonClick", &TfrmNotify::grReceiveEditButtonClick);
    b.Method("grReceiveKeyDown", &TfrmNotify::grReceiveKeyDown);
    b.Method("grReceiveShowHintCell", &TfrmNotify::grReceiveShowHintCell);
}

} // namespace qz
