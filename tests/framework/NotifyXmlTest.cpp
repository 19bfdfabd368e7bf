// The recipients XML of the notification dialog and the portal's web service as the dialog calls it:
// lists read into the grid and written back, names that hold XML's special characters, the request and
// the answers of the portal.
#include "RequestWindowFixture.h"
#include "framework/QzNotify.h"
#include "outside/wsbridge/LocalWebService.h"
#include "platform/core/CodePages.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/QzWebService.h"
#include "support/QzXML.h"

namespace qz::test {
namespace {

// Every recipients list the dialog writes starts with this declaration, so each expected document
// below is built by putting it in front of the `<Root>` element.
const AnsiString kProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// Holds at most one dialog at a time in `dialog_`, and frees it after each test.
class NotifyXmlTest : public RequestWindowTest {
protected:
    // The portal switch and address are set before `SetupMode`, because the mode reads both of
    // them. A second call replaces `dialog_` without freeing the first dialog, so a test that
    // builds several dialogs frees each one itself.
    TfrmNotify* NewDialog(const AnsiString& portalEnabled = "", const AnsiString& portalUrl = "") {
        dialog_ = CreateForm<TfrmNotify>(nullptr);
        dialog_->FPortalEnabled = portalEnabled;
        dialog_->FPortalUrl = portalUrl;
        dialog_->SetupMode();
        return dialog_;
    }
    // `dialog_` is null when the test has already freed its dialog, so nothing is freed twice.
    void TearDown() override {
        if (dialog_) dialog_->Free();
        RequestWindowTest::TearDown();
    }
    // Writes the cells from column 0 onward and passes each one through `GB`. It grows the grid
    // when the row lies past its end, so rows can be left blank. For example, Fill(3) on a grid of
    // 2 rows sets RowCount to 4 and leaves row 2 empty.
    void Fill(int row, std::initializer_list<const char*> cells) {
        TStringAlignGrid* grid = dialog_->grReceive;
        if (grid->RowCount() <= row) grid->SetRowCount(row + 1);
        int col = 0;
        for (const char* c : cells) grid->SetCells(col++, row, GB(c));
    }
    TfrmNotify* dialog_ = nullptr;
};

TEST_F(NotifyXmlTest, TheDefaultListNamesTheUserAloneEvenWhenTheNameHoldsMarkup) {
    EXPECT_EQ(DefaultRecipientsXml("ADMIN"),
              kProlog + "<Root><R1 ID=\"ADMIN\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>");
    std::vector<TRecipient> list;
    ASSERT_TRUE(ReadRecipients(DefaultRecipientsXml("A\"<&B' x=\"1"), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Id, "A\"<&B' x=\"1");
    EXPECT_EQ(list[0].Type, "5");
    EXPECT_EQ(list[0].Msg, "YNN");
}

TEST_F(NotifyXmlTest, RowsWithARecipientBecomeElementsNumberedByTheirRow) {
    NewDialog();
    // The columns are ID, name, mobile, mail, type line and the three message flags. The type is
    // written as the digit before the dot, so "1.系统用户" gives Type="1". Empty flags become N, so
    // row 3's "", "Y", "" gives Msg="NYN". An empty mobile, mail or type leaves out its attribute,
    // but Name is always written. Each element is named after its row, so here the rows give R1
    // and R3.
    Fill(1, {"DS001", "陈明", "13800000012", "chen.ming@demo.example", "1.系统用户", "Y", "N", "Y"});
    Fill(3, {"PU9", "", "", "", "", "", "Y", ""});
    // Only a recipient number makes a row count, so a name and a phone alone write nothing.
    Fill(4, {"", "王建国", "13800000034"}); // no recipient number: not written
    EXPECT_EQ(dialog_->RecipientsToXml(),
              kProlog + GB("<Root><R1 ID=\"DS001\" Name=\"陈明\" Mob=\"13800000012\" Mail=\"chen.ming@demo.example\" "
                           "Type=\"1\" Msg=\"YNY\"/><R3 ID=\"PU9\" Name=\"\" Msg=\"NYN\"/></Root>"));
}

// Loading "N" leaves the header and one empty row, and an empty grid writes "N" back.
TEST_F(NotifyXmlTest, NoRecipientRowGivesN) {
    NewDialog();
    dialog_->LoadRecipients("N");
    EXPECT_EQ(dialog_->grReceive->RowCount(), 2);
    EXPECT_EQ(dialog_->RecipientsToXml(), "N");
}

TEST_F(NotifyXmlTest, NamesWithQuotesAndBracketsKeepTheDocumentWhole) {
    // Portal mode needs both "Y" and a non-empty address, and only in that mode is the type line
    // "5.Portal用户" accepted.
    NewDialog("Y", "http://127.0.0.1:1/portal");
    Fill(1, {"P&1", "Tom \"T\" <&> Lee", "", "a<b>@c", "5.Portal用户", "Y", "", ""});
    const AnsiString xml = dialog_->RecipientsToXml();
    EXPECT_EQ(xml, kProlog + "<Root><R1 ID=\"P&amp;1\" Name=\"Tom &quot;T&quot; &lt;&amp;&gt; Lee\" "
                             "Mail=\"a&lt;b&gt;@c\" Type=\"5\" Msg=\"YNN\"/></Root>");
    // Reading the document back turns the escaped &, ", < and > into the original text.
    std::vector<TRecipient> list;
    ASSERT_TRUE(ReadRecipients(xml, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "Tom \"T\" <&> Lee");
    EXPECT_EQ(list[0].Mail, "a<b>@c");
}

// R1 and R3 are loaded into rows 1 and 2, because the grid keeps no gaps. So when the list is
// written again, R3 comes back as R2.
TEST_F(NotifyXmlTest, ALoadedListComesBackAsItWasWrittenAndKeepsRecipientsAfterAGap) {
    NewDialog();
    const AnsiString written =
        kProlog + GB("<Root><R1 ID=\"DS001\" Name=\"陈明\" Type=\"1\" Msg=\"NYN\"/><R3 ID=\"PU002\" Name=\"张丽\" "
                     "Mail=\"zhang.li@demo.example\" Msg=\"YNN\"/></Root>");
    dialog_->LoadRecipients(written);
    TStringAlignGrid* grid = dialog_->grReceive;
    EXPECT_EQ(grid->RowCount(), 3);
    // Type 1 is shown as its full line, and the Msg "NYN" sets column 6 to "Y".
    EXPECT_EQ(grid->Cells(4, 1), GB("1.系统用户"));
    EXPECT_EQ(grid->Cells(6, 1), "Y");
    EXPECT_EQ(grid->Cells(0, 2), "PU002");
    EXPECT_EQ(grid->Cells(4, 2), ""); // no type
    EXPECT_EQ(dialog_->RecipientsToXml(),
              kProlog + GB("<Root><R1 ID=\"DS001\" Name=\"陈明\" Type=\"1\" Msg=\"NYN\"/><R2 ID=\"PU002\" "
                           "Name=\"张丽\" Mail=\"zhang.li@demo.example\" Msg=\"YNN\"/></Root>"));
}

TEST_F(NotifyXmlTest, TheModeKeepsItsOwnTypeLine) {
    // Both "Y" and an address give the portal line. "Y" with no address, or a disabled portal,
    // gives the system-user line. Each dialog shows exactly that one line in `me01` and in the
    // pick list of grid column 4.
    struct Case {
        const char *enabled, *url, *line;
    } cases[] = {{"Y", "http://127.0.0.1:1/portal", "5.Portal用户"},
                 {"Y", "", "1.系统用户"},
                 {"N", "http://127.0.0.1:1/portal", "1.系统用户"}};
    for (const Case& c : cases) {
        TfrmNotify* d = NewDialog(c.enabled, c.url);
        EXPECT_EQ(d->me01->Lines()->Count(), 1) << c.enabled << " " << c.url;
        EXPECT_EQ(d->me01->Lines()->Get(0), GB(c.line)) << c.enabled << " " << c.url;
        EXPECT_EQ(d->grReceive->PickList(4)->Text(), GB(c.line) + "\r\n");
        // A portal user's type is known only in portal mode.
        d->LoadRecipients(DefaultRecipientsXml("ADMIN"));
        // The default list has Type 5, so its cell shows the portal line only in portal mode and
        // is empty otherwise.
        EXPECT_EQ(d->grReceive->Cells(4, 1), AnsiString(c.line)[0] == '5' ? GB(c.line) : AnsiString());
        // The dialog is freed and `dialog_` cleared here, so `TearDown` does not free it a second
        // time.
        d->Free();
        dialog_ = nullptr;
    }
}

// A successful answer with two records. Their fields come in either order and their values are
// escaped.
const char* const kUsersAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><Execution><Status code=\"0\" Description=\"\"/>"
    "</Execution><ResponseContent><Document><RecordSet><Record><Field name=\"Name\" value=\"Ann\"/>"
    "<Field name=\"Id\" value=\"P1\"/></Record><Record><Field name=\"Id\" value=\"P&amp;2\"/>"
    "<Field name=\"Name\" value=\"B &quot;2&quot;\"/></Record></RecordSet></Document></ResponseContent>"
    "</Response>";

TEST_F(NotifyXmlTest, PortalAnswersGiveTheirUsersOrTheirStatus) {
    AnsiString description;
    EXPECT_TRUE(PortalAnswerOk(kUsersAnswer, description));
    auto users = ReadPortalUsers(kUsersAnswer);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0], std::make_pair(AnsiString("P1"), AnsiString("Ann")));
    EXPECT_EQ(users[1], std::make_pair(AnsiString("P&2"), AnsiString("B \"2\"")));

    // Code 0 with no records still counts as a success and gives an empty list.
    const char* empty = "<Response><Status code=\"0\"/></Response>";
    EXPECT_TRUE(PortalAnswerOk(empty, description));
    EXPECT_TRUE(ReadPortalUsers(empty).empty());

    // Failures are a non-zero code, a missing code, and text that is not XML. The description is
    // set to the Description attribute, or to empty when none can be read. It is preset to "?" so
    // the test can see that it was overwritten.
    struct Failing {
        const char *answer, *description;
    } failing[] = {{"<Response><Status code=\"7\" Description=\"no such company\"/></Response>", "no such company"},
                   {"<Response><Status Description=\"no code\"/></Response>", "no code"},
                   {"not xml at all", ""}};
    for (const Failing& f : failing) {
        description = "?";
        EXPECT_FALSE(PortalAnswerOk(f.answer, description)) << f.answer;
        EXPECT_EQ(description, f.description) << f.answer;
    }
}

TEST_F(NotifyXmlTest, ThePortalIsAskedForItsUsersWithTheUserAndCompanyEscaped) {
    SetWebServiceLibraryName(QZ_LIB_DIR "/WsBridge.so");
    // A local server returns `kUsersAnswer` and records each request it receives.
    LocalWebService portal(200, "text/xml; charset=UTF-8", kUsersAnswer);
    TfrmTestGene* window = NewTestWindow();
    // The user and company codes contain markup, so the request body must show them escaped.
    window->FUserCode = "A\"<&B";
    window->FCompanyCode = "DEMO<1>";
    NewDialog("Y", portal.Url().c_str());
    // The job window supplies the user and company codes that appear in the request.
    dialog_->FJobWindow = window;
    const AnsiString answer = dialog_->GetPortalUsers();
    // The library name is cleared before any assertion, so a failed `ASSERT` cannot leave it set
    // for other tests.
    SetWebServiceLibraryName("");
    // 38 is the length of the UTF-8 declaration the answer must begin with.
    EXPECT_EQ(answer.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    ASSERT_EQ(portal.Requests().size(), 1u);
    const auto& request = portal.Requests()[0];
    EXPECT_NE(request.head.find("SOAPAction: \"PORTAL.getAllUser\""), std::string::npos) << request.head;
    // The password and source are sent empty, with the application and locale fixed.
    EXPECT_EQ(request.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication "
              "user=\"A&quot;&lt;&amp;B\" password=\"\"/>     <Connection application=\"TESSEL\" source=\"\"/>"
              "     <Organization name=\"DEMO&lt;1&gt;\"/>     <Locale language=\"zh_CN\"/>   </Access>   "
              "<RequestContent/> </Request>");
}

TEST_F(NotifyXmlTest, NoPortalAddressAsksNothing) {
    NewDialog("Y", "");
    // Without an address nothing is sent and the result is empty.
    EXPECT_EQ(dialog_->GetPortalUsers(), "");
}

} // namespace
} // namespace qz::test
