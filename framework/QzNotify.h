#pragma once
// The recipients of a job's notification: the dialog that edits them in a grid (system users from the
// host's lookup window, or the company portal's users from its web service) and the recipients XML it
// reads and writes.
#include "controls/QzForm.h"

#include <utility>
#include <vector>

namespace qz {

class TfrmBaseGene;
class TStringAlignGrid;
class TMemo;
class TBitBtn;

// The text as it may stand in an XML attribute value or element content.
AnsiString XmlEscaped(const AnsiString& text);

// The list of a job whose user alone is notified (portal type, message only).
AnsiString DefaultRecipientsXml(const AnsiString& userCode);

// One recipient of a list; Found is false for a row the list leaves empty.
struct TRecipient {
    bool Found = false;
    AnsiString Id, Name, Mobile, Mail, Type, Msg;
    bool HasMobile = false, HasMail = false, HasMsg = false;
};

// The rows of a list, one a child element of its root: its recipients (the elements R1, R2, ... in the
// order of their numbers) first, then empty rows; false for a text that is no XML document.
bool ReadRecipients(const AnsiString& Xml, std::vector<TRecipient>& Recipients);

// Whether a portal answer's status code is "0"; otherwise its description.
bool PortalAnswerOk(const AnsiString& Answer, AnsiString& Description);
// The [id, name] of the records of a portal answer, in document order.
std::vector<std::pair<AnsiString, AnsiString>> ReadPortalUsers(const AnsiString& Answer);

class TfrmNotify : public TQzForm {
    QZ_CLASS(TfrmNotify)
public:
    explicit TfrmNotify(TComponent* owner);

    TStringAlignGrid* grReceive = nullptr;
    TMemo* me01 = nullptr;
    TMemo* me04 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void BitBtn1Click(TObject* Sender);
    void grReceiveEditButtonClick(TObject* Sender);
    void grReceiveKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void grReceiveShowHintCell(TObject* Sender, int ACol, int ARow, AnsiString& HintStr);

    // Keeps the type line of the dialog's mode (portal users or system users) and offers it in the
    // type column.
    void SetupMode();
    // Portal users are picked when the portal is switched on and has an address.
    bool PortalMode() const;
    // Fills the grid from a recipients XML; a text that is no list leaves one empty row.
    void LoadRecipients(const AnsiString& Xml);
    // The rows with a recipient as XML; "N" when there is none.
    AnsiString RecipientsToXml();
    // The portal's answer of all its users; "" when there is no address or the call failed (the
    // failure is shown).
    AnsiString GetPortalUsers();

    // The job window whose user, company and lookups the dialog uses.
    TfrmBaseGene* FJobWindow = nullptr;
    AnsiString FPortalEnabled;
    AnsiString FPortalUrl;
    AnsiString FResultXml;

private:
    // The mode's type line, from me01.
    AnsiString TypeLine() const;
    void PickSystemUser(int row);
    void PickPortalUser(int row);
};

// Shows the dialog on the list: OK gives the edited list, Cancel the list as it was.
AnsiString EditNotifyRecipients(TfrmBaseGene* jobWindow, const AnsiString& List, const AnsiString& PortalEnabled,
                                const AnsiString& PortalUrl);

} // namespace qz
