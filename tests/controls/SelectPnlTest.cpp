/*
 * Tests TSelectPanel, a panel that takes either a range (begin and end edits, each with a label
 * and a lookup button) or a list of chosen rows (a list view with list, delete and clear buttons).
 * The input is chosen by Style and, in sp_UserChoice, by the check box. The fixture shows a window
 * holding an edit and one panel sized 353 x 45, and TRequestForm records each open-window request
 * (message 1034) with the control it names. The tests cover start values, both layouts under a
 * fixed text measure, the size swap with OtherWidth and OtherHeight, the style events, rows,
 * duplicates and sorting, ordering of the range on leaving, date reading, masks, event forwarding
 * and stored forms. Two randomized tests compare a list view using IncrementalRows against one
 * without, after every step.
 */
#include "controls/SelectPnl.h"
#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include <gtest/gtest.h>

namespace qz {
namespace {

// A window that records the open-window requests it receives.
class TRequestForm : public TForm {
public:
    explicit TRequestForm(TComponent* owner) : TForm(owner) {}
    void WndProc(TMessage& m) override {
        if (m.Msg == 1034) requests.push_back(reinterpret_cast<TWinControl*>(m.LParam));
        TForm::WndProc(m);
    }
    std::vector<TWinControl*> requests;
};

class SelectPanelForm : public ::testing::Test {
public:
    void SetUp() override {
        form = new TRequestForm(nullptr);
        form->SetBounds(0, 0, 600, 400);
        other = new TEdit(form);
        other->SetParent(form);
        sp = new TSelectPanel(form);
        sp->SetName("sp01");
        sp->SetParent(form);
        sp->SetBounds(10, 40, 353, 45);
        form->Show();
    }
    void TearDown() override { form->Free(); }

    std::vector<AnsiString> Captions() const {
        std::vector<AnsiString> out;
        for (int i = 0; i < sp->ListView->Items()->Count(); ++i)
            out.push_back(sp->ListView->Items()->Item(i)->Caption());
        return out;
    }
    std::vector<AnsiString> SubItems(int row) const {
        std::vector<AnsiString> out;
        TStrings* s = sp->ListView->Items()->Item(row)->SubItems();
        for (int i = 0; i < s->Count(); ++i) out.push_back(s->Get(i));
        return out;
    }

    TRequestForm* form;
    TEdit* other;
    TSelectPanel* sp;
};

// A panel made at run time starts in the range style, with the range panel shown and the check box
// and list hidden.
TEST_F(SelectPanelForm, NewPanelStartsAsARangeWithItsInnerControls) {
    EXPECT_EQ(sp->Style(), sp_Range);
    EXPECT_EQ(sp->HintWord(), GB("区间选择"));
    EXPECT_EQ(sp->BeginWords()->Text(), GB("起") + "\r\n" + GB("起") + "\r\n");
    EXPECT_EQ(sp->FinalWords()->Get(1), GB("止"));
    EXPECT_EQ(sp->GlyphIndex(), 8);
    EXPECT_EQ(sp->DateSign(), "/");
    EXPECT_EQ(sp->OtherWidth(), 200);
    EXPECT_EQ(sp->OtherHeight(), 105);
    EXPECT_TRUE(sp->IsRangeInput());
    EXPECT_FALSE(sp->CheckBox->Visible());
    EXPECT_TRUE(sp->RangePanel->Visible());
    EXPECT_FALSE(sp->ListPanel->Visible());
    for (TF2Button* b : {sp->BeginButton, sp->EndButton, sp->ListButton}) {
        EXPECT_EQ(b->GlyphIndex(), 8);
        EXPECT_TRUE(b->Flat());
        EXPECT_EQ(b->F2Control(), nullptr);
    }
    EXPECT_TRUE(sp->BeginButton->AutoAlign());
    EXPECT_FALSE(sp->ListButton->AutoAlign());
    EXPECT_EQ(sp->DeleteButton->GlyphIndex(), 47);
    EXPECT_EQ(sp->ClearButton->GlyphIndex(), 4);
    // Only the clear button starts with two images.
    EXPECT_EQ(sp->ClearButton->NumGlyphs(), 2);
    EXPECT_EQ(sp->ListView->ViewStyle(), vsReport);
    EXPECT_TRUE(sp->ListView->MultiSelect());
    EXPECT_FALSE(sp->ListView->ShowColumnHeaders());
    EXPECT_FALSE(sp->ListView->HideSelection());
    EXPECT_EQ(sp->ListView->Cursor(), crHandPoint);
    EXPECT_EQ(sp->CheckBox->Caption(), GB("区间选择"));
    EXPECT_EQ(sp->BeginEdit->Hint(), GB("区间选择-起始信息"));
    EXPECT_EQ(sp->ClearButton->Hint(), GB("多选-删除己选信息"));
    EXPECT_EQ(sp->ListView->Hint(), GB("多选-己选择的信息"));

    // An unowned, unparented panel is also 353 x 45, so this size comes from the constructor
    // rather than from the fixture's SetBounds.
    TSelectPanel fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 353);
    EXPECT_EQ(fresh.Height(), 45);
}

// Fixed text measure: 11 pixels high, 6 wide a byte; the words are two bytes.
TEST_F(SelectPanelForm, OneRowLayout) {
    // The inner panels share one place: 2 in from the left and 14 from the top, 353 - 5 = 348
    // wide.
    EXPECT_EQ(sp->RangePanel->BoundsRect(), Bounds(2, 14, 348, 28));
    EXPECT_EQ(sp->ListPanel->BoundsRect(), Bounds(2, 14, 348, 28));
    EXPECT_EQ(sp->BeginLabel->BoundsRect().TopLeft(), Point(2, 2));
    // Two bytes of label at 6 pixels each give 12.
    EXPECT_EQ(sp->BeginLabel->Width(), 12);
    // From the left: the label at 2, the edit at 2 + 12 + 1 = 15, the button at 148 + 2 = 150, the
    // end label at 173 + 2 = 175, and the same pattern again from there.
    EXPECT_EQ(sp->BeginEdit->BoundsRect(), Bounds(15, 2, 133, 24));
    EXPECT_EQ(sp->BeginButton->BoundsRect(), Bounds(150, 2, 23, 23));
    EXPECT_EQ(sp->EndLabel->BoundsRect().TopLeft(), Point(175, 2));
    EXPECT_EQ(sp->EndEdit->BoundsRect(), Bounds(189, 2, 133, 24));
    EXPECT_EQ(sp->EndButton->BoundsRect(), Bounds(324, 2, 23, 23));

    // Without lookup buttons the edits share the room left by the labels.
    sp->SetCanOpenWin(false);
    EXPECT_FALSE(sp->BeginButton->Visible());
    // Each edit gains the button's 23 plus a gap of 2: 133 + 25 = 158, so the end label moves to
    // 177.
    EXPECT_EQ(sp->BeginEdit->BoundsRect(), Bounds(15, 2, 158, 24));
    EXPECT_EQ(sp->EndLabel->Left(), 177);
    EXPECT_EQ(sp->EndEdit->BoundsRect(), Bounds(191, 2, 158, 24));
}

TEST_F(SelectPanelForm, UserChoiceLayoutHasTwoRowsAndTheListBeside) {
    sp->SetStyle(sp_UserChoice); // 200 x 105 now
    EXPECT_TRUE(sp->CheckBox->Visible());
    // The check box is placed at 16,12; its width is the caption's 8 bytes times 6 plus 24 for the
    // box itself.
    EXPECT_EQ(sp->CheckBox->BoundsRect(), Bounds(16, 12, 8 * 6 + 24, 13));
    // In two rows the inner panels start below the check box, 200 - 4 = 196 wide and 78 high.
    EXPECT_EQ(sp->RangePanel->BoundsRect(), Bounds(2, 25, 196, 78));
    EXPECT_EQ(sp->ListPanel->BoundsRect(), Bounds(2, 25, 196, 78));
    // Rows: (78 - 24 - 24) / 3 = 10 apart.
    EXPECT_EQ(sp->BeginLabel->BoundsRect().TopLeft(), Point(2, 10));
    // The edit gets what is left: 196 - 2 - 12 - 23 - 4 = 155.
    EXPECT_EQ(sp->BeginEdit->BoundsRect(), Bounds(16, 10, 196 - 2 - 12 - 23 - 4, 24));
    EXPECT_EQ(sp->BeginButton->BoundsRect().TopLeft(), Point(16 + 155 + 1, 10));
    // The second row starts at 10 + 24 + 10 = 44.
    EXPECT_EQ(sp->EndLabel->BoundsRect().TopLeft(), Point(2, 44));
    EXPECT_EQ(sp->EndEdit->BoundsRect(), Bounds(16, 44, 155, 24));
    EXPECT_EQ(sp->EndButton->BoundsRect().TopLeft(), Point(172, 44));
    // The list leaves room for its buttons, stacked at its right.
    EXPECT_EQ(sp->ListView->BoundsRect(), Bounds(0, 0, 196 - 23 - 3, 78));
    // The three list buttons are stacked 23 apart at x 172, right of the list.
    EXPECT_EQ(sp->ListButton->BoundsRect(), Bounds(172, 0, 23, 23));
    EXPECT_EQ(sp->DeleteButton->BoundsRect(), Bounds(172, 23, 23, 23));
    EXPECT_EQ(sp->ClearButton->BoundsRect(), Bounds(172, 46, 23, 23));
}

// Entering or leaving the range style swaps the current size with OtherWidth and OtherHeight; a
// change between the two other styles keeps both.
TEST_F(SelectPanelForm, StyleChangesSwapTheSizeWithTheOtherOne) {
    struct Step {
        TSelectStyle style;
        TRect bounds;
        int otherWidth, otherHeight;
    };
    const std::vector<Step> steps = {
        {sp_UserChoice, Bounds(10, 40, 200, 105), 353, 45}, // from the range: swapped
        {sp_Discrete, Bounds(10, 40, 200, 105), 353, 45},   // neither is the range: kept
        {sp_UserChoice, Bounds(10, 40, 200, 105), 353, 45}, {sp_Range, Bounds(10, 40, 353, 45), 200, 105},
        {sp_Range, Bounds(10, 40, 353, 45), 200, 105}, // unchanged style
    };
    for (const Step& s : steps) {
        sp->SetStyle(s.style);
        EXPECT_EQ(sp->Style(), s.style);
        EXPECT_EQ(sp->BoundsRect(), s.bounds) << s.style;
        EXPECT_EQ(sp->OtherWidth(), s.otherWidth);
        EXPECT_EQ(sp->OtherHeight(), s.otherHeight);
    }
    // Two rows of a range panel: UseVertical swaps, and then style changes do not.
    sp->SetUseVertical(true);
    EXPECT_EQ(sp->BoundsRect(), Bounds(10, 40, 200, 105));
    // After UseVertical the range already has the two-row size, so leaving the range no longer
    // swaps it.
    sp->SetStyle(sp_Discrete);
    EXPECT_EQ(sp->BoundsRect(), Bounds(10, 40, 200, 105));
    // UseVertical does nothing outside the range style.
    sp->SetUseVertical(false);
    EXPECT_TRUE(sp->UseVertical());
}

TEST_F(SelectPanelForm, StyleChangingMayRefuseOrReplaceAndStyleChangeSeesTheOldStyle) {
    std::vector<AnsiString> log;
    // The handler sees the current style and can clear accept or change next; here Discrete is
    // refused and UserChoice is turned into Range.
    sp->OnStyleChanging = [&](TObject*, TSelectStyle now, TSelectStyle& next, bool& accept) {
        log.push_back("changing " + std::to_string(now) + "->" + std::to_string(next));
        if (next == sp_Discrete) accept = false;
        if (next == sp_UserChoice) next = sp_Range;
    };
    sp->OnStyleChange = [&](TObject*, TSelectStyle from, TSelectStyle to) {
        log.push_back("change " + std::to_string(from) + "->" + std::to_string(to) + " held " +
                      std::to_string(sp->Style()));
    };
    // A refused change keeps the style and does not call OnStyleChange.
    sp->SetStyle(sp_Discrete);
    EXPECT_EQ(sp->Style(), sp_Range);
    EXPECT_TRUE(sp->RangePanel->Visible());
    // The change replaced by Range still calls OnStyleChange with from and to both Range, with
    // Style already set, and causes no size swap: the width stays 353.
    sp->SetStyle(sp_UserChoice);
    EXPECT_EQ(sp->Style(), sp_Range);
    EXPECT_EQ(sp->Width(), 353);
    // The log shows the styles as numbers: Range 0, Discrete 1, UserChoice 2.
    EXPECT_EQ(log, (std::vector<AnsiString>{"changing 0->1", "changing 0->2", "change 0->0 held 0"}));
}

TEST_F(SelectPanelForm, UserChoiceActsOnlyInTheUserChoiceStyle) {
    int typeClicks = 0;
    sp->OnTypeClick = [&](TObject* s) {
        EXPECT_EQ(s, sp);
        typeClicks++;
    };
    // Made at run time: the check box starts unchecked, and UserChoice with it.
    EXPECT_FALSE(sp->CheckBox->Checked());
    EXPECT_FALSE(sp->UserChoice());
    sp->SetStyle(sp_Discrete);
    sp->SetUserChoice(true);
    // Outside sp_UserChoice, SetUserChoice is ignored: the check box stays clear and OnTypeClick
    // does not fire.
    EXPECT_FALSE(sp->UserChoice());
    EXPECT_FALSE(sp->CheckBox->Checked());
    EXPECT_FALSE(sp->IsRangeInput());
    EXPECT_EQ(typeClicks, 0);

    sp->SetStyle(sp_UserChoice);
    EXPECT_FALSE(sp->IsRangeInput());
    EXPECT_TRUE(sp->ListPanel->Visible());
    // In sp_UserChoice each change switches between the range panel and the list and fires
    // OnTypeClick once.
    sp->SetUserChoice(true);
    EXPECT_TRUE(sp->UserChoice());
    EXPECT_TRUE(sp->IsRangeInput());
    EXPECT_TRUE(sp->RangePanel->Visible());
    EXPECT_EQ(typeClicks, 1);
    sp->SetUserChoice(false);
    EXPECT_FALSE(sp->UserChoice());
    EXPECT_FALSE(sp->CheckBox->Checked());
    EXPECT_FALSE(sp->IsRangeInput());
    EXPECT_FALSE(sp->RangePanel->Visible());
    EXPECT_TRUE(sp->ListPanel->Visible());
    EXPECT_EQ(typeClicks, 2);

    // The user's click on the check box switches back.
    Application->Click(sp->CheckBox);
    EXPECT_TRUE(sp->UserChoice());
    EXPECT_TRUE(sp->IsRangeInput());
    EXPECT_TRUE(sp->RangePanel->Visible());
    EXPECT_EQ(typeClicks, 3);
}

// Each lookup button focuses its target (BeginEdit, EndEdit, ListView) before OnOpenWinClick runs,
// and the window receives a request naming that same target.
TEST_F(SelectPanelForm, F2ButtonsFocusTheirTargetAndAskTheWindow) {
    std::vector<std::pair<TSelectPanel*, TWinControl*>> opened;
    sp->OnOpenWinClick = [&](TSelectPanel* panel, TWinControl* target) {
        EXPECT_TRUE(target->Focused());
        opened.emplace_back(panel, target);
    };
    Application->Click(sp->BeginButton);
    Application->Click(sp->EndButton);
    // The list button is used in the list style.
    sp->SetStyle(sp_Discrete);
    Application->Click(sp->ListButton);
    std::vector<TWinControl*> targets{sp->BeginEdit, sp->EndEdit, sp->ListView};
    EXPECT_EQ(form->requests, targets);
    ASSERT_EQ(opened.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(opened[i].first, sp);
        EXPECT_EQ(opened[i].second, targets[i]);
    }
    EXPECT_TRUE(sp->ListView->Focused());

    // Nothing at design time.
    sp->SetDesigning(true);
    Application->Click(sp->ListButton);
    EXPECT_EQ(form->requests.size(), 3u);
}

TEST_F(SelectPanelForm, AddRowMakesColumnsAndPadsRows) {
    // An empty row is refused and returns false.
    EXPECT_FALSE(sp->ListView->AddRow({}));
    ASSERT_TRUE(sp->ListView->AddRow({"A", "x"}));
    std::vector<AnsiString> columns(sp->ColumnCaptions()->Count());
    for (int i = 0; i < sp->ColumnCaptions()->Count(); ++i) columns[i] = sp->ColumnCaptions()->Get(i);
    // Columns named Data1, Data2 and so on are made as rows need them.
    EXPECT_EQ(columns, (std::vector<AnsiString>{"Data1", "Data2"}));
    ASSERT_TRUE(sp->ListView->AddRow({"B"}));
    // A shorter row is padded with empty texts up to the column count.
    EXPECT_EQ(SubItems(1), std::vector<AnsiString>{""});
    ASSERT_TRUE(sp->ListView->AddRow({"Cedar", "y", "zz"}));
    EXPECT_EQ(sp->Columns()->Count(), 3);
    EXPECT_EQ(sp->Columns()->Items(2)->Caption(), "Data3");
    // A longer row adds Data3, and the earlier rows are padded to two sub-items.
    for (int row : {0, 1}) EXPECT_EQ(SubItems(row).size(), 2u);
    EXPECT_EQ(SubItems(2), (std::vector<AnsiString>{"y", "zz"}));
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"A", "B", "Cedar"}));
    // Widths: the longest text in bytes (captions included) times the width of "W".
    EXPECT_EQ(sp->Columns()->Items(0)->Width(), 5 * 6);
    EXPECT_EQ(sp->Columns()->Items(1)->Width(), 5 * 6);

    sp->ListView->ClearRows();
    EXPECT_EQ(sp->Items()->Count(), 0);

    // Assigned captions make one column each.
    TStringList captions{"Code", "Name"};
    sp->SetColumnCaptions(&captions);
    ASSERT_EQ(sp->Columns()->Count(), 2);
    EXPECT_EQ(sp->Columns()->Items(1)->Caption(), "Name");
    EXPECT_GT(sp->Columns()->Items(1)->Width(), 0);
}

// Duplicates are judged by caption alone: CaseInsensitive keeps one of "ABC" and "abc", CheckCase
// keeps one per spelling, and None keeps all. The second case comes out sorted because sorting is
// on.
TEST_F(SelectPanelForm, DuplicatesGoByCaption) {
    sp->SetStyle(sp_Discrete);
    struct Case {
        TCheckDuplicate mode;
        std::vector<AnsiString> added;
        std::vector<AnsiString> rows;
    };
    const std::vector<Case> cases = {
        {cd_CaseInsensitive, {"ABC", "abc"}, {"ABC"}},
        {cd_CaseInsensitive, {"b", "A", "a", "B"}, {"A", "b"}},
        {cd_CheckCase, {"ABC", "abc", "abc"}, {"ABC", "abc"}},
        {cd_None, {"x", "x"}, {"x", "x"}},
    };
    for (const Case& c : cases) {
        sp->ListView->ClearRows();
        sp->SetCheckDuplicate(c.mode);
        for (const AnsiString& v : c.added) sp->ListView->AddRow({v});
        EXPECT_EQ(Captions(), c.rows) << c.mode;
    }
    EXPECT_TRUE(sp->SortListBox()); // switched on by the first mode

    // Setting the mode on a list in use removes what is there.
    sp->SetSortListBox(false);
    sp->SetCheckDuplicate(cd_None);
    sp->ListView->ClearRows();
    for (const char* v : {"x", "X", "y"}) sp->ListView->AddRow({v});
    // Switching the check on drops the rows it now counts as repeats: "X" goes and "x", added
    // first, stays.
    sp->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"x", "y"}));
}

// Column 2 holds z, z and Y; in byte order "Y" (0x59) comes before "z", so c leads, and a and b
// tie on z and fall back to their captions.
TEST_F(SelectPanelForm, ColumnHeaderClicksSortAscendingThenDescending) {
    sp->ListView->AddRow({"b", "2", "z"});
    sp->ListView->AddRow({"a", "2", "z"});
    sp->ListView->AddRow({"c", "1", "Y"});
    sp->ListView->ClickColumn(2);
    EXPECT_EQ(sp->SortColumn, 2);
    EXPECT_TRUE(sp->SortAscending);
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"c", "a", "b"})); // ties fall back to the caption
    // A second click on the same column reverses the whole order, tie-break included: b, a, c.
    sp->ListView->ClickColumn(2);
    EXPECT_FALSE(sp->SortAscending);
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"b", "a", "c"}));
    // Another column starts ascending again: "1" before "2", then a and b by caption.
    sp->ListView->ClickColumn(1);
    EXPECT_TRUE(sp->SortAscending);
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"c", "a", "b"}));
    sp->ListView->ClickColumn(0);
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{"a", "b", "c"}));
}

// The delete button removes the selected rows only when OnDeleteClick sets its flag to true.
TEST_F(SelectPanelForm, DeleteAndClearButtons) {
    sp->SetStyle(sp_Discrete);
    for (const char* v : {"a", "b", "c"}) sp->ListView->AddRow({v});
    sp->Items()->Item(0)->SetSelected(true);
    sp->Items()->Item(2)->SetSelected(true);
    bool accept = false;
    sp->OnDeleteClick = [&](TObject* s, bool& a) {
        EXPECT_EQ(s, sp);
        a = accept;
    };
    Application->Click(sp->DeleteButton);
    EXPECT_EQ(Captions().size(), 3u);
    accept = true;
    // Rows 0 and 2 were selected, so only "b" is left.
    Application->Click(sp->DeleteButton);
    EXPECT_EQ(Captions(), std::vector<AnsiString>{"b"});

    int cleared = 0;
    // OnClearClick runs after the rows are gone.
    sp->OnClearClick = [&](TObject*) {
        EXPECT_EQ(sp->Items()->Count(), 0);
        cleared++;
    };
    other->SetFocus();
    Application->Click(sp->ClearButton);
    EXPECT_EQ(cleared, 1);
    // Clearing also focuses the list.
    EXPECT_TRUE(sp->ListView->Focused());
}

// One case of LeavingOrdersTheRange: the kind of value, the texts to set, and the texts OrderRange
// must leave. useDiscard and autoChange default to the common case.
struct ExitCase {
    const char* name;
    TValueType valueType;
    TDateType dateType;
    const char* begin;
    const char* end;
    const char* newBegin;
    const char* newEnd;
    bool useDiscard = false;
    bool autoChange = true;
};

// OrderRange exchanges the two texts when the begin is greater, comparing by ValueType; the
// AutoChangeDateSite flag false, an empty begin, the Discard text under UseDiscard, and
// vt_OtherMask all leave both texts as set.
TEST_F(SelectPanelForm, LeavingOrdersTheRange) {
    // Dates compare as dates: "99/12/31" comes before "100/01/01" in the three-digit form, and an
    // unreadable date such as "2004/02/30" reads as the zero date. Numbers are trimmed, and text
    // that is not a number reads as 0. Floats compare by value and keep their text ("1.05" <
    // "1.5") unless one is unreadable; then both are rewritten, as "0.0" and "3.0". Strings
    // compare by bytes ("B" before "a"), and a blank end is emptied.
    const std::vector<ExitCase> cases = {
        {"date y/m/d", vt_Date, dt_YYYYMMDD, "2005/03/01", "2004/12/31", "2004/12/31", "2005/03/01"},
        {"date y/m, first days", vt_Date, dt_YYYYMMDD, "2005/03", "2004/12", "2004/12", "2005/03"},
        {"date in order", vt_Date, dt_YYYYMMDD, "2004/12/31", "2005/03/01", "2004/12/31", "2005/03/01"},
        {"date yy", vt_Date, dt_YYMMDD, "94/01/01", "93/12/31", "93/12/31", "94/01/01"},
        {"date yyy by value", vt_Date, dt_YYYMMDD, "99/12/31", "100/01/01", "99/12/31", "100/01/01"},
        {"date m/d/y", vt_Date, dt_MMDDYYYY, "03/01/2005", "12/31/2004", "12/31/2004", "03/01/2005"},
        {"date m/y", vt_Date, dt_MMDDYYYY, "03/2005", "12/2004", "12/2004", "03/2005"},
        {"date d/m/y", vt_Date, dt_DDMMYYYY, "01/03/2005", "31/12/2004", "31/12/2004", "01/03/2005"},
        {"date d/m/y, month only", vt_Date, dt_DDMMYYYY, "03/2005", "12/2004", "12/2004", "03/2005"},
        {"date as text", vt_Date, dt_NoneCare, "b", "a", "a", "b"},
        {"impossible date reads as 1899", vt_Date, dt_YYYYMMDD, "2004/01/01", "2004/02/30", "2004/02/30",
         "2004/01/01"},
        {"three signs unreadable", vt_Date, dt_YYYYMMDD, "2004/1/1/1", "2003/01/01", "2004/1/1/1",
         "2003/01/01"},
        {"no automatic change", vt_Date, dt_YYYYMMDD, "2005/03/01", "2004/12/31", "2005/03/01", "2004/12/31",
         false, false},
        {"discarded date", vt_Date, dt_NoneCare, "ZZ", "AA", "ZZ", "AA", true},
        {"number", vt_Number, dt_NoneCare, "10", "9", "9", "10"},
        {"not a number is 0", vt_Number, dt_NoneCare, "abc", "5", "abc", "5"},
        {"number trimmed", vt_Number, dt_NoneCare, " 7 ", "12", "7", "12"},
        {"float by value", vt_Float, dt_NoneCare, "2.5", "10.25", "2.5", "10.25"},
        {"float exchanged", vt_Float, dt_NoneCare, "10.5", "2.75", "2.75", "10.5"},
        {"float keeps fraction zeros", vt_Float, dt_NoneCare, "1.5", "1.05", "1.05", "1.5"},
        {"float rewritten", vt_Float, dt_NoneCare, "3", "x.y", "0.0", "3.0"},
        {"string", vt_String, dt_NoneCare, "zeta", "alpha", "alpha", "zeta"},
        {"string bytes", vt_String, dt_NoneCare, "a", "B", "B", "a"},
        {"discarded string", vt_String, dt_NoneCare, "ALL", "AAA", "ALL", "AAA", true},
        {"discard unused", vt_String, dt_NoneCare, "ALL", "AAA", "AAA", "ALL"},
        {"time", vt_Time, dt_NoneCare, "12:30", "09:15", "09:15", "12:30"},
        {"other mask", vt_OtherMask, dt_NoneCare, "b", "a", "b", "a"},
        {"empty begin", vt_String, dt_NoneCare, "", "a", "", "a"},
        {"blank end", vt_Number, dt_NoneCare, "5", "   ", "5", ""},
    };
    // "ALL" is the Discard text for the string cases.
    sp->SetDiscard("ALL");
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The discarded date case needs its own Discard text; the next discarded case restores
        // "ALL".
        if (AnsiString(c.name) == "discarded date") sp->SetDiscard("ZZ");
        if (AnsiString(c.name) == "discarded string") sp->SetDiscard("ALL");
        sp->SetValueType(c.valueType);
        sp->SetDateType(c.dateType);
        sp->SetUseDiscard(c.useDiscard);
        sp->SetAutoChangeDateSite(c.autoChange);
        sp->BeginEdit->SetText(c.begin);
        sp->EndEdit->SetText(c.end);
        // Called directly here; the next test reaches it through the focus leaving the panel.
        sp->OrderRange();
        EXPECT_EQ(sp->BeginEdit->Text(), c.newBegin);
        EXPECT_EQ(sp->EndEdit->Text(), c.newEnd);
    }
}

// Ordering runs when the focus leaves the panel and before OnExit, not when it moves between the
// panel's own edits: 20 and 3 as numbers become 3-20.
TEST_F(SelectPanelForm, FocusLeavingThePanelOrdersBeforeOnExit) {
    sp->SetValueType(vt_Number);
    AnsiString seen;
    sp->OnExit = [&](TObject* s) {
        EXPECT_EQ(s, sp);
        seen = sp->BeginEdit->Text() + "-" + sp->EndEdit->Text();
    };
    sp->BeginEdit->SetFocus();
    sp->BeginEdit->SetText("20");
    sp->EndEdit->SetText("3");
    sp->EndEdit->SetFocus();
    EXPECT_EQ(seen, ""); // still inside the panel
    other->SetFocus();
    EXPECT_EQ(seen, "3-20");
}

// Rows added from what the list kept of itself come out as rows added by visiting every row: the same
// rows in the same order, the same duplicates removed, the same column widths, whatever else happens to
// the list between the additions (header clicks, deletions, changed checks, updates).
TEST_F(SelectPanelForm, RowsAddedIncrementallyMatchRowsAddedByVisitingAll) {
    // The reference panel walks every row on each addition, because IncrementalRows is off.
    TSelectPanel* plain = new TSelectPanel(form);
    plain->SetParent(form);
    plain->SetBounds(10, 100, 353, 45);
    plain->ListView->IncrementalRows = false;
    const char* const captions[] = {"a", "A", "b", "B", "ab", "aB", "", "c", "C"};
    const char* const texts[] = {"", "x", "X", "y", "zz", "Long text"};
    // Captions, sub-items and column captions with widths all go into one text, so any difference
    // shows up in the comparison.
    auto state = [](TSelectPanel* p) {
        std::string shown;
        for (int i = 0; i < p->Items()->Count(); ++i) {
            TListItem* row = p->Items()->Item(i);
            shown += row->Caption();
            for (int k = 0; k < row->SubItems()->Count(); ++k) shown += "|" + row->SubItems()->Get(k);
            shown += "; ";
        }
        for (int k = 0; k < p->Columns()->Count(); ++k)
            shown += " |" + p->Columns()->Items(k)->Caption() + ":" +
                     std::to_string(p->Columns()->Items(k)->Width());
        return shown;
    };
    // Each of the 40 seeds sets a duplicate mode (seed % 3) and turns sorting off for every fourth
    // seed.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        unsigned r = seed;
        // A linear congruential step (multiplier 1103515245, increment 12345) that uses bits 16
        // and up; all draws of a step happen before the panel loop, so both panels get identical
        // input.
        auto next = [&r](unsigned n) {
            r = r * 1103515245u + 12345u;
            return (r >> 16) % n;
        };
        for (TSelectPanel* p : {sp, plain}) {
            p->ListView->ClearRows();
            p->SetStyle(sp_Discrete);
            p->SetCheckDuplicate(static_cast<TCheckDuplicate>(seed % 3));
            p->SetSortListBox(seed % 4 != 3);
            p->SortColumn = 0;
            p->SortAscending = true;
        }
        for (int step = 0; step < 120; ++step) {
            // Values 0 to 4 select a special operation and 5 to 39 an addition, so about 7 steps
            // in 8 add a row.
            const unsigned op = next(40);
            std::vector<AnsiString> row{captions[next(9)]};
            for (unsigned k = next(4); k > 0; --k) row.push_back(texts[next(6)]);
            const int column = static_cast<int>(next(3));
            const TCheckDuplicate check = static_cast<TCheckDuplicate>(next(3));
            const unsigned victim = next(1000);
            for (TSelectPanel* p : {sp, plain}) {
                TLumListView* list = p->ListView;
                // When a guard fails (a missing column, an empty list, no open update), the step
                // falls through to AddRow.
                if (op == 0 && column < p->Columns()->Count())
                    list->ClickColumn(column);
                else if (op == 1 && list->Items()->Count() > 0)
                    list->Items()->Delete(static_cast<int>(victim % list->Items()->Count()));
                else if (op == 2)
                    p->SetCheckDuplicate(check);
                else if (op == 3)
                    list->Items()->BeginUpdate();
                else if (op == 4 && list->Items()->Updating())
                    list->Items()->EndUpdate();
                else
                    EXPECT_TRUE(list->AddRow(row));
            }
            // Comparing after every step pins a difference to the seed and step that caused it.
            ASSERT_EQ(state(sp), state(plain)) << "seed " << seed << ", step " << step;
        }
        // Updates left open are closed so the next seed starts clean.
        for (TSelectPanel* p : {sp, plain})
            while (p->ListView->Items()->Updating()) p->ListView->Items()->EndUpdate();
    }
}

// Thousands of rows, sorted with the duplicate check, by the caption and by a later column in either
// direction: the incremental path ends row for row where the visiting path ends.
TEST_F(SelectPanelForm, ManySortedRowsWithDuplicatesMatchTheVisitingPath) {
    TSelectPanel* plain = new TSelectPanel(form);
    plain->SetParent(form);
    plain->SetBounds(10, 100, 353, 45);
    plain->ListView->IncrementalRows = false;
    auto rows = [](TSelectPanel* p) {
        std::vector<std::string> shown;
        for (int i = 0; i < p->Items()->Count(); ++i) {
            TListItem* row = p->Items()->Item(i);
            std::string line = row->Caption();
            for (int k = 0; k < row->SubItems()->Count(); ++k) line += "|" + row->SubItems()->Get(k);
            shown.push_back(line);
        }
        for (int k = 0; k < p->Columns()->Count(); ++k)
            shown.push_back(std::to_string(p->Columns()->Items(k)->Width()));
        return shown;
    };
    struct Case {
        TCheckDuplicate check;
        int column;
        bool ascending;
    };
    for (const Case& c : {Case{cd_CaseInsensitive, 0, true}, Case{cd_CheckCase, 0, false},
                          Case{cd_CaseInsensitive, 2, false}}) {
        for (TSelectPanel* p : {sp, plain}) {
            p->ListView->ClearRows();
            p->SetStyle(sp_Discrete);
            p->SetCheckDuplicate(c.check);
            p->SortColumn = c.column;
            p->SortAscending = c.ascending;
        }
        // Each case gets its own seed, derived from its column.
        unsigned r = 7u + static_cast<unsigned>(c.column);
        auto next = [&r](unsigned n) {
            r = r * 1103515245u + 12345u;
            return (r >> 16) % n;
        };
        for (int i = 0; i < 1500; ++i) {
            // Codes run from k0 to k899, a third of them with a capital K, so the case-insensitive
            // check also merges k/K pairs.
            std::string code = "k" + std::to_string(next(900));
            if (next(3) == 0) code[0] = 'K';
            // The second column is 0 to 11 copies of one of a, b or c, and about half the rows get
            // a third column.
            std::vector<AnsiString> row{code, std::string(next(12), 'a' + static_cast<char>(next(3)))};
            if (next(2)) row.push_back(std::to_string(next(50)));
            for (TSelectPanel* p : {sp, plain}) EXPECT_TRUE(p->ListView->AddRow(row));
        }
        ASSERT_EQ(rows(sp), rows(plain)) << "check " << c.check << ", column " << c.column;
        // Fewer than 1500 rows shows that duplicates were dropped.
        EXPECT_LT(sp->Items()->Count(), 1500);
    }
}

// The date sign is "-". Spaces are trimmed and a month without a day reads as day 1; a wrong sign,
// an impossible day, a non-number or an empty text reads as 0. Two- and three-digit years are not
// plain years: 93 gives 2004 and 100 gives 2011.
TEST(SelectPanelDates, ReadingByDateTypeAndSign) {
    TSelectPanel sp(nullptr);
    sp.SetDateSign("-");
    struct Case {
        TDateType type;
        const char* text;
        int y, m, d; // 0: unreadable
    };
    const std::vector<Case> cases = {
        {dt_YYYYMMDD, " 2004-02-29 ", 2004, 2, 29},
        {dt_YYYYMMDD, "2004-02", 2004, 2, 1},
        {dt_YYYYMMDD, "2004/02/01", 0, 0, 0},
        {dt_YYYYMMDD, "2003-02-29", 0, 0, 0},
        {dt_YYYYMMDD, "2004-x-01", 0, 0, 0},
        {dt_YYMMDD, "93-12-31", 2004, 12, 31},
        {dt_YYYMMDD, "100-1-2", 2011, 1, 2},
        {dt_MMDDYYYY, "12-2004", 2004, 12, 1},
        {dt_DDMMYYYY, "12-2004", 2004, 12, 1},
        {dt_DDMMYYYY, "31-12-2004", 2004, 12, 31},
        {dt_YYYYMMDD, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        sp.SetDateType(c.type);
        // 0 marks a text that must not be readable.
        TDateTime expected = c.y ? EncodeDate(c.y, c.m, c.d) : 0;
        EXPECT_EQ(sp.ReadRangeDate(c.text), expected) << c.text;
    }
}

TEST_F(SelectPanelForm, GlyphIndexGoesToTheThreeF2Buttons) {
    sp->SetGlyphIndex(9);
    for (TF2Button* b : {sp->BeginButton, sp->EndButton, sp->ListButton}) {
        EXPECT_EQ(b->GlyphIndex(), 9);
        EXPECT_FALSE(b->Glyph()->Empty());
    }
    // A number without a picture leaves none on any of them.
    sp->SetGlyphIndex(5);
    // Index 5 has no picture, so the index is stored as 0 and the three buttons lose their glyph;
    // the delete and clear buttons keep their own indexes.
    EXPECT_EQ(sp->GlyphIndex(), 0);
    for (TF2Button* b : {sp->BeginButton, sp->EndButton, sp->ListButton}) {
        EXPECT_EQ(b->GlyphIndex(), 0);
        EXPECT_TRUE(b->Glyph()->Empty());
    }
    EXPECT_EQ(sp->DeleteButton->GlyphIndex(), 47);
    EXPECT_EQ(sp->ClearButton->GlyphIndex(), 4);
}

TEST_F(SelectPanelForm, EditMaskKeepsTheTextAndRecordsTheEmptyText) {
    int changes = 0;
    sp->BeginEdit->OnChange = [&](TObject*) { changes++; };
    sp->BeginEdit->SetText("20040105");
    changes = 0;
    // Setting the mask keeps the stored text and fires no OnChange; with the ";0;" mask the empty
    // text is "", and the edit shows the text through the mask.
    sp->SetEditMask("9999/99/99;0;_");
    EXPECT_EQ(sp->EditMask(), "9999/99/99;0;_");
    EXPECT_EQ(sp->EndEdit->EditMask(), "9999/99/99;0;_");
    EXPECT_EQ(sp->EmptyMaskText, "");
    EXPECT_EQ(sp->BeginEdit->Text(), "20040105");
    EXPECT_EQ(sp->BeginEdit->EditText(), "2004/01/05");
    EXPECT_EQ(changes, 0);

    // With ";1;" the literals belong to the text, so the text now holds the slashes, and the empty
    // text is whatever the mask makes of its blank display.
    sp->SetEditMask("9999/99/99;1;_");
    EXPECT_EQ(sp->EmptyMaskText, TEditMask("9999/99/99;1;_").TextFromEditText("____/__/__"));
    EXPECT_EQ(sp->BeginEdit->Text(), "2004/01/05");
}

TEST_F(SelectPanelForm, WordsHintsAndTexts) {
    TStringList one{"From"};
    // The end label shows the first final word in one row.
    sp->SetBeginWords(&one);
    EXPECT_EQ(sp->BeginWords()->Count(), 1);
    EXPECT_EQ(sp->BeginLabel->Caption(), "From");
    TStringList three{"A", "B", "C"};
    sp->SetFinalWords(&three);
    // Only the first two of three final words are kept.
    EXPECT_EQ(sp->FinalWords()->Count(), 2);
    EXPECT_EQ(sp->EndLabel->Caption(), "A");
    TStringList empty;
    // An empty list leaves the words as they were.
    sp->SetFinalWords(&empty);
    EXPECT_EQ(sp->FinalWords()->Count(), 2);
    // The two-row layout takes entry 1, or the only entry.
    sp->SetStyle(sp_UserChoice);
    EXPECT_EQ(sp->BeginLabel->Caption(), "From");
    EXPECT_EQ(sp->EndLabel->Caption(), "B");

    TStringList hints{"h1", "h2"};
    // Hints go to the children by position: the check box, the begin edit, then the begin button.
    // Until a third hint exists, the begin button keeps its built-in hint.
    sp->SetChildHints(&hints);
    EXPECT_EQ(sp->CheckBox->Hint(), "h1");
    EXPECT_EQ(sp->BeginEdit->Hint(), "h2");
    EXPECT_EQ(sp->BeginButton->Hint(), GB("区间选择-起始信息开窗"));
    sp->ChildHints()->Add("h3");
    EXPECT_EQ(sp->BeginButton->Hint(), "h3");

    sp->SetHintWord("Pick");
    EXPECT_EQ(sp->CheckBox->Caption(), "Pick");
    // 4 bytes times 6, plus 24 for the box.
    EXPECT_EQ(sp->CheckBox->Width(), 4 * 6 + 24);
}

TEST_F(SelectPanelForm, InnerEventsBecomeThePanelsOwn) {
    std::vector<std::pair<TObject*, TPoint>> downs;
    std::vector<TObject*> clicks;
    AnsiString keys;
    sp->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        downs.emplace_back(s, Point(x, y));
    };
    sp->OnClick = [&](TObject* s) { clicks.push_back(s); };
    // Key presses report the edit, not the panel, as sender.
    sp->OnKeyPress = [&](TObject* s, char& k) {
        EXPECT_EQ(s, sp->BeginEdit);
        keys += k;
    };
    Application->ClickAt(sp->BeginLabel, 1, 1);
    Application->ClickAt(sp->BeginEdit, 3, 4);
    Application->ClickAt(sp->RangePanel, 0, 0);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].first, sp); // coordinates in the panel's client area
    // The label's point 1,1 becomes a point in the panel's client area: 2 + 2 + 1 = 5 across
    // (RangePanel left, label left, point) and 14 + 2 + 1 = 17 down.
    EXPECT_EQ(downs[0].second, Point(2 + 2 + 1, 14 + 2 + 1));
    EXPECT_EQ(downs[1].first, sp->BeginEdit); // edits keep theirs
    EXPECT_EQ(downs[1].second, Point(3, 4));
    EXPECT_EQ(downs[2].second, Point(2, 14));
    // Clicks on the label or inner panel report the panel as sender; clicks on the edit report the
    // edit.
    EXPECT_EQ(clicks, (std::vector<TObject*>{sp, sp->BeginEdit, sp}));
    sp->BeginEdit->SetFocus();
    Application->TypeText("12");
    EXPECT_EQ(keys, "12");
}

TEST_F(SelectPanelForm, FocusAndEnabledReachTheInnerControls) {
    sp->SetStyle(sp_Discrete);
    // In the list style, focusing the panel focuses its list.
    sp->SetFocus();
    EXPECT_TRUE(sp->ListView->Focused());
    // Disabling the panel reaches every inner control, the check box included.
    sp->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{sp->RangePanel, sp->BeginEdit, sp->EndButton,
                                                        sp->ListView, sp->ClearButton, sp->CheckBox})
        EXPECT_FALSE(c->Enabled()) << c->ClassInfo()->ClassName();
    sp->SetEnabled(true);
    EXPECT_TRUE(sp->BeginEdit->Enabled());
}

TEST_F(SelectPanelForm, ListPressIsHandledOnlyOnceTheListHasTheFocus) {
    sp->SetStyle(sp_Discrete);
    for (const char* v : {"a", "b"}) sp->ListView->AddRow({v});
    // An OnEnter that sends the focus elsewhere: the press selects nothing.
    sp->ListView->OnEnter = [&](TObject*) { other->SetFocus(); };
    Application->ClickAt(sp->ListView, 5, 2);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(sp->ListView->SelCount(), 0);
    sp->ListView->OnEnter = nullptr;
    // Without the redirect the press focuses the list and selects the row under 5,2, which is "a".
    Application->ClickAt(sp->ListView, 5, 2);
    EXPECT_TRUE(sp->ListView->Focused());
    ASSERT_NE(sp->ListView->Selected(), nullptr);
    EXPECT_EQ(sp->ListView->Selected()->Caption(), "a");
}

TEST_F(SelectPanelForm, InnerControlsAreFoundByNameThroughTheClassButStayUnnamed) {
    const std::pair<const char*, TComponent*> members[] = {
        {"CheckBox", sp->CheckBox},     {"RangePanel", sp->RangePanel},     {"BeginLabel", sp->BeginLabel},
        {"BeginEdit", sp->BeginEdit},   {"BeginButton", sp->BeginButton},   {"EndLabel", sp->EndLabel},
        {"EndEdit", sp->EndEdit},       {"EndButton", sp->EndButton},       {"ListPanel", sp->ListPanel},
        {"ListButton", sp->ListButton}, {"DeleteButton", sp->DeleteButton}, {"ClearButton", sp->ClearButton},
        {"ListView", sp->ListView},
    };
    const TMetaClass* mc = sp->ClassInfo();
    for (const auto& [name, member] : members) {
        SCOPED_TRACE(name);
        const TFieldInfo* f = mc->FindField(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Get(sp), member);
        EXPECT_EQ(member->Name(), "");
    }
    // The field lookup ignores case, yet the controls have no names, so FindComponent finds
    // nothing.
    EXPECT_EQ(mc->FindField("beginedit")->Get(sp), sp->BeginEdit);
    EXPECT_EQ(sp->FindComponent("BeginEdit"), nullptr);
}

TEST(SelectPanelResource, StoredPanelReadsBackWithoutSizeSwap) {
    auto* f = new TForm(nullptr);
    ReadComponentResText(f, R"(
object frmRovan: TForm
  object sp02: TSelectPanel
    Left = 39
    Top = 117
    Width = 180
    Height = 104
    Caption = 'Doc'
    Style = sp_UserChoice
    UserChoice = False
    ValueType = vt_String
    CanOpenWin = True
    OtherWidth = 353
    OtherHeight = 64
    ChildHints.Strings = (
      'a'
      '[F2] b')
  end
  object sp03: TSelectPanel
    Left = 39
    Top = 227
    Width = 287
    Height = 52
    Style = sp_Range
    ValueType = vt_Date
    GlyphIndex = 9
  end
  object sp04: TSelectPanel
    Style = sp_UserChoice
  end
end
)");
    auto* sp02 = static_cast<TSelectPanel*>(f->FindComponent("sp02"));
    auto* sp04 = static_cast<TSelectPanel*>(f->FindComponent("sp04"));
    auto* sp03 = static_cast<TSelectPanel*>(f->FindComponent("sp03"));
    ASSERT_NE(sp02, nullptr);
    ASSERT_NE(sp03, nullptr);
    // A stored panel keeps its stored size with no swap, and OtherWidth keeps 353.
    EXPECT_EQ(sp02->BoundsRect(), Bounds(39, 117, 180, 104));
    EXPECT_EQ(sp02->OtherWidth(), 353);
    EXPECT_FALSE(sp02->UserChoice());
    // UserChoice False gives list input with the check box shown.
    EXPECT_FALSE(sp02->IsRangeInput());
    EXPECT_TRUE(sp02->ListPanel->Visible());
    EXPECT_TRUE(sp02->CheckBox->Visible());
    // The second hint goes to the begin edit.
    EXPECT_EQ(sp02->BeginEdit->Hint(), "[F2] b");
    EXPECT_EQ(sp02->GlyphIndex(), 8); // not stored: the start value
    EXPECT_EQ(sp03->GlyphIndex(), 9);
    EXPECT_EQ(sp03->ListButton->GlyphIndex(), 9);
    EXPECT_EQ(sp03->ValueType(), vt_Date);
    // The same 5 pixels of margin as in the 353 to 348 layout: 287 - 5 = 282.
    EXPECT_EQ(sp03->RangePanel->Width(), 287 - 5);
    // A designed panel starts with its check box checked: the range input.
    ASSERT_NE(sp04, nullptr);
    EXPECT_TRUE(sp04->CheckBox->Checked());
    EXPECT_TRUE(sp04->UserChoice());
    EXPECT_TRUE(sp04->IsRangeInput());
    EXPECT_TRUE(sp04->RangePanel->Visible());
    f->Free();
}

} // namespace
} // namespace qz
