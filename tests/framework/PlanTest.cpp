// Plans of a request window over the module's server object in this process: the stored value of each
// kind of control, reopening, the plan's relative dates, renaming and deleting.
#include "RequestWindowFixture.h"
#include "controls/SelectPnl.h"
#include "framework/BaseGeneU.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "outside/appserver/TinsleyServer.h"
#include "outside/appserver/TinsleyStore.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz::test {
namespace {

// #1, #3 and #4 of the stored texts written as "|", "^" and "$".
AnsiString Marks(const AnsiString& text) {
    AnsiString s = text;
    for (char& c : s) c = c == '\x01' ? '|' : c == '\x03' ? '^' : c == '\x04' ? '$' : c;
    return s;
}

// Does the reverse of `Marks`, so entries can be written with ^, | and $. Any of those characters
// in the text becomes a control byte too.
AnsiString Unmark(const AnsiString& text) {
    AnsiString s = text;
    for (char& c : s) c = c == '|' ? '\x01' : c == '^' ? '\x03' : c == '$' ? '\x04' : c;
    return s;
}

class PlanTest : public RequestWindowTest {
protected:
    void SetUp() override {
        RequestWindowTest::SetUp();
        // Plan calls the window makes through this name are served in this process, and their
        // records go to the store file that `Stored` reads.
        RegisterOleFactory("TinsleyS.dmTinsley", [] { return CreateTinsleyServer(); });
        // Joins its two arguments, so message R 200235 is shown as "R200235".
        host->On("GetMessage", [](DispArgs& a) { return Variant(a[0].AsString() + a[1].AsString()); });
        // Records the caption of the Message label, then clicks the button named by `answer`. When
        // the form has no such button it clicks OK instead, so "No" applies to a confirmation but
        // not to a plain message box.
        HeadlessDisplay()->SetModalDriver([this](TCustomForm& form) {
            if (auto* text = dynamic_cast<TLabel*>(form.FindComponent("Message")))
                shown.push_back(TrimRight(text->Caption())); // message boxes pad their text
            const char* button = form.FindComponent(answer) ? answer : "OK";
            if (form.FindComponent(button)) ClickControl(form, button);
        });
        // The controls are added before `InitFromHost`. `ModuleDateFields` marks edDay and spDays
        // as date fields, which get the user's date mask.
        w = NewTestWindow();
        edName = Add<TEdit>("edName");
        cboKind = Add<TComboBox>("cboKind");
        cboKind->Items()->SetText("a\r\nb\r\nc");
        chkA = Add<TCheckBox>("chkA");
        spCode = Add<TSelectPanel>("spCode");
        spList = Add<TSelectPanel>("spList");
        spList->SetStyle(sp_Discrete);
        spChoice = Add<TSelectPanel>("spChoice");
        spChoice->SetStyle(sp_UserChoice);
        edDay = Add<TMaskEdit>("edDay");
        spDays = Add<TSelectPanel>("spDays");
        w->ModuleDateFields = "edDay,spDays";
        ASSERT_TRUE(w->InitFromHost(HostParams(5)));
        w->Show();
        // Cleared so that only messages raised by the test itself are counted.
        shown.clear();
    }

    template <class T> T* Add(const char* name) {
        auto* c = new T(w);
        c->SetName(name);
        c->SetParent(w->tsOption1);
        return c;
    }

    void Fill() {
        edName->SetText("Alpha");
        cboKind->SetItemIndex(1);
        chkA->SetChecked(true);
        spCode->BeginEdit->SetText("A01");
        spCode->EndEdit->SetText("A09");
        spList->ListView->AddRow({"r1", "x"});
        spList->ListView->AddRow({"r2", "y"});
        spChoice->SetUserChoice(false);
        spChoice->ListView->AddRow({"c1"});
        edDay->SetText("2024/03/05");
        spDays->BeginEdit->SetText("2024/01/01");
        spDays->EndEdit->SetText("2024/01/31");
    }

    void Clear() {
        edName->SetText("");
        cboKind->SetItemIndex(-1);
        chkA->SetChecked(false);
        spCode->BeginEdit->SetText("");
        spCode->EndEdit->SetText("");
        spList->ListView->ClearRows();
        spChoice->SetUserChoice(true);
        spChoice->ListView->ClearRows();
        edDay->SetText("");
        spDays->BeginEdit->SetText("");
        spDays->EndEdit->SetText("");
    }

    // Reads the plans directly from the store file, apart from anything the window shows.
    std::vector<PlanRecord> Stored() { return TinsleyStore(TinsleyStore::DefaultFileName()).AllPlans(); }

    // Returns the first row with that caption, or nullptr when there is none.
    TListItem* Row(const AnsiString& caption) {
        TListItems* items = w->lstCondition->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Item(i)->Caption() == caption) return items->Item(i);
        return nullptr;
    }

    std::vector<AnsiString> Rows() {
        std::vector<AnsiString> rows;
        for (int i = 0; i < w->lstCondition->Items()->Count(); ++i)
            rows.push_back(w->lstCondition->Items()->Item(i)->Caption());
        return rows;
    }

    // Selects the row and clicks Open, as a user would.
    void Open(const AnsiString& caption) {
        TListItem* row = Row(caption);
        ASSERT_NE(row, nullptr) << caption;
        w->lstCondition->SetSelected(row);
        w->btnOpenClick(w->btnOpen);
    }

    // The in-place edit of a row ending with the text s; the row's caption afterwards.
    AnsiString Rename(const AnsiString& from, const AnsiString& s) {
        TListItem* row = Row(from);
        EXPECT_NE(row, nullptr) << from;
        // A row that is missing or cannot be edited returns "(not edited)", so the caption
        // expectation fails visibly.
        if (!row || !row->EditCaption()) return "(not edited)";
        w->lstCondition->SetEditText(s);
        w->lstCondition->EndEdit(false);
        // The caption read back shows whether the new name was accepted or the old one kept.
        return row->Caption();
    }

    // A semicolon-separated list of component.property entries; the final semicolon adds no entry.
    // edGone names no control and "nodot" has no dot, yet each still stores an empty line. That
    // makes ten lines for the ten entries.
    const AnsiString kProps = "edName.text;cboKind.itemindex;chkA.checked;spCode.style;spList.style;"
                              "spChoice.style;edDay.text;spDays.style;edGone.text;nodot;";

    TfrmTestGene* w = nullptr;
    TEdit* edName = nullptr;
    TComboBox* cboKind = nullptr;
    TCheckBox* chkA = nullptr;
    TSelectPanel *spCode = nullptr, *spList = nullptr, *spChoice = nullptr, *spDays = nullptr;
    TMaskEdit* edDay = nullptr;
    std::vector<AnsiString> shown;
    // The button the modal driver clicks.
    const char* answer = "OK";
};

TEST_F(PlanTest, EachKindOfControlIsStoredInItsFormAndComesBackWhenThePlanIsOpened) {
    Fill();
    ASSERT_TRUE(w->SavePlan(kProps, "weekly", false));
    std::vector<PlanRecord> plans = Stored();
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].Key.Name, "weekly");
    EXPECT_EQ(plans[0].Key.Creator, "U01");
    EXPECT_EQ(plans[0].Key.Programme, w->FProgramCode);
    EXPECT_EQ(plans[0].CreateDate, FormatDateTime("yyyymmdd", Date()));
    EXPECT_EQ(plans[0].SCondition, kProps);
    // A missing component and an entry without a dot keep an empty line each.
    EXPECT_EQ(Marks(plans[0].VCondition), "Alpha\r\n1\r\nTrue\r\nsp_Range^A01^A09\r\n"
                                          "sp_Discrete^r1|x$r2|y$\r\nsp_UserChoice^False^c1$\r\n"
                                          "20240305\r\nsp_Range^20240101^20240131\r\n\r\n\r\n");

    w->LoadPlanList();
    EXPECT_EQ(Rows(), std::vector<AnsiString>{"weekly"});
    Clear();
    Open("weekly");
    EXPECT_TRUE(shown.empty()) << shown[0];
    EXPECT_EQ(edName->Text(), "Alpha");
    EXPECT_EQ(cboKind->ItemIndex(), 1);
    EXPECT_TRUE(chkA->Checked());
    EXPECT_EQ(spCode->BeginEdit->Text(), "A01");
    EXPECT_EQ(spCode->EndEdit->Text(), "A09");
    EXPECT_EQ(Marks(PlanListText(spList->ListView)), "r1|x$r2|y$");
    EXPECT_FALSE(spChoice->UserChoice());
    EXPECT_EQ(Marks(PlanListText(spChoice->ListView)), "c1$");
    // Dates in the user's style under the date mask.
    EXPECT_EQ(edDay->Text(), "2024/03/05");
    EXPECT_EQ(spDays->BeginEdit->Text(), "2024/01/01");
    EXPECT_EQ(spDays->EndEdit->Text(), "2024/01/31");
    AnsiString mask;
    w->GetDateMask(mask);
    EXPECT_EQ(edDay->EditMask(), mask);
    EXPECT_EQ(spDays->EditMask(), mask);
}

TEST_F(PlanTest, EmptyListsAndAUserChoiceRangeAreStoredAsTheyStand) {
    spChoice->SetUserChoice(true);
    spChoice->BeginEdit->SetText("K1");
    spChoice->EndEdit->SetText("K2");
    ASSERT_TRUE(w->SavePlan("spList.style;spChoice.style;", "empty", false));
    // An empty list stores nothing after its style, while a user-choice range keeps True^K1^K2.
    EXPECT_EQ(Marks(Stored()[0].VCondition), "sp_Discrete^\r\nsp_UserChoice^True^K1^K2\r\n");
    spList->ListView->AddRow({"old"});
    spChoice->SetUserChoice(false);
    spChoice->BeginEdit->SetText("");
    // Applying the plan replaces the list's existing row with none and switches the panel back to
    // user choice.
    ASSERT_TRUE(w->ApplyPlan("spList.style;spChoice.style;", Stored()[0].VCondition));
    EXPECT_EQ(spList->ListView->Items()->Count(), 0);
    EXPECT_TRUE(spChoice->UserChoice());
    EXPECT_EQ(spChoice->BeginEdit->Text(), "K1");
    EXPECT_EQ(spChoice->EndEdit->Text(), "K2");
}

TEST_F(PlanTest, DatesAreMovedByThePlansRelativeDateEntries) {
    Fill();
    auto* edOther = Add<TMaskEdit>("edOther");
    // edOther is a date field with no entry, so its date is stored as 20240704 without being
    // moved.
    w->AddDateFields("edDay,spDays,edOther");
    edOther->SetText("2024/07/04");
    // The single date to the first day of its month; the start of the range a month on, to its last
    // day; the end of the range not ticked.
    w->FPlanDates->Add(Unmark("1^edDay^Y^0^1^1^0^D"));
    // The start entry moves 1 month from 20240101 to 20240201 and then to that month's last day,
    // 20240229, a leap-year day. The end entry is N, so its date stays as it was.
    w->FPlanDates->Add(Unmark("0^spDays^Y^1^1^2^0^N^3^0^0^0^D"));
    ASSERT_TRUE(w->SavePlan("edDay.text;spDays.style;edOther.text;", "moving", false));
    // A date field the entries do not name keeps its date.
    EXPECT_EQ(Marks(Stored()[0].VCondition), "20240301\r\nsp_Range^20240229^20240131\r\n20240704\r\n");

    // Ticked without any move: the date itself; an empty date stays empty.
    w->FPlanDates->Clear();
    // Unit 1 with kind 0 and no move keeps 20240305. The start is ticked but empty, so it stays
    // empty. The end, of week kind 2, goes to the Saturday.
    w->FPlanDates->Add(Unmark("1^edDay^Y^0^1^0^0^D"));
    w->FPlanDates->Add(Unmark("0^spDays^Y^0^0^1^0^Y^0^0^2^0^D"));
    spDays->BeginEdit->SetText("");
    spDays->EndEdit->SetText("2026/12/09"); // a Wednesday: the Saturday of its week
    // True replaces the plan "moving" saved above.
    ASSERT_TRUE(w->SavePlan("edDay.text;spDays.style;", "moving", true));
    EXPECT_EQ(Marks(Stored()[0].VCondition), "20240305\r\nsp_Range^^20261212\r\n");
}

TEST_F(PlanTest, ABrokenListOpensThePlanPartlyAndSaysSo) {
    // The list's row lacks the closing $ that every stored row ends with. The walk stops there, so
    // edGone is never reached.
    AnsiString values = Unmark("Beta\r\nsp_Discrete^r1|x\r\nGamma\r\n");
    EXPECT_FALSE(w->ApplyPlan("edName.text;spList.style;edGone.text;", values));
    EXPECT_EQ(edName->Text(), "Beta"); // applied before the broken entry
    EXPECT_EQ(spList->ListView->Items()->Count(), 0);

    // Opened from the list: message R 200235.
    TinsleyStore(TinsleyStore::DefaultFileName())
        .InsertPlan({{"broken", "U01", w->FProgramCode}, "20240105", "spList.style;edName.text;",
                     Unmark("sp_Discrete^r1\r\nDelta\r\n")},
                    false);
    w->LoadPlanList();
    std::vector<AnsiString> hooks;
    Open("broken");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "R200235");
    EXPECT_EQ(edName->Text(), "Beta"); // the walk stopped at the list
}

TEST_F(PlanTest, SavingAnExistingNameIsRefusedUnlessReplacingAndEveryRefusalIsShown) {
    Fill();
    // A save under a name that is already used is refused and shown unless replacing is asked for,
    // and the refused save leaves the stored value unchanged.
    ASSERT_TRUE(w->SavePlan("edName.text;", "same", false));
    edName->SetText("Second");
    EXPECT_FALSE(w->SavePlan("edName.text;", "same", false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("already exists"), AnsiString::npos) << shown[0];
    EXPECT_EQ(Stored()[0].VCondition, "Alpha\r\n");
    EXPECT_TRUE(w->SavePlan("edName.text;", "same", true));
    EXPECT_EQ(Stored()[0].VCondition, "Second\r\n");
    // Eleven Chinese characters are 22 bytes: the server refuses the name.
    shown.clear();
    EXPECT_FALSE(w->SavePlan("edName.text;", GB("一二三四五六七八九十百"), false));
    ASSERT_EQ(shown.size(), 1u);
    // The refused name added nothing to the store.
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(PlanTest, RenamingInPlaceChecksTheNewNameAndKeepsTheOldOneWhenRefused) {
    Fill();
    ASSERT_TRUE(w->SavePlan("edName.text;", "first", false));
    ASSERT_TRUE(w->SavePlan("edName.text;", "other", false));
    w->LoadPlanList();
    struct Case {
        AnsiString to;
        AnsiString caption; // afterwards
        AnsiString message; // "" for none
    } cases[] = {
        {"   ", "first", GB("方案名不可空白!")},
        {"abcdefghijklmnopqrstu", "first", GB("方案名长度不可大于20!")}, // 21 bytes
        {GB("一二三四五六七八九十百"), "first", GB("方案名长度不可大于20!")},
        {"other", "first", GB("此方案名称已经存在！")},
        {"first", "first", ""}, // the same name: nothing to do
        {GB("一二三四五六七八九十"), GB("一二三四五六七八九十"), ""}, // 20 bytes
    };
    // A refused rename keeps "first", so the next case renames from that caption.
    AnsiString current = "first";
    for (const Case& c : cases) {
        shown.clear();
        current = Rename(current, c.to);
        EXPECT_EQ(current, c.caption) << c.to;
        EXPECT_EQ(shown.empty() ? AnsiString() : shown[0], c.message) << c.to;
    }
    std::vector<AnsiString> names;
    for (const PlanRecord& p : Stored()) names.push_back(p.Key.Name);
    EXPECT_EQ(names, (std::vector<AnsiString>{"other", GB("一二三四五六七八九十")}));
    // The renamed plan still opens from the local copy.
    edName->SetText("");
    Open(GB("一二三四五六七八九十"));
    EXPECT_EQ(edName->Text(), "Alpha");

    // The server refuses (the plan went away meanwhile): its answer follows the rename message.
    TinsleyStore(TinsleyStore::DefaultFileName()).DeletePlan({"other", "U01", w->FProgramCode});
    shown.clear();
    // Two messages appear: the rename failure, then the server's own answer.
    EXPECT_EQ(Rename("other", "third"), "other");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], GB("更改方案名失败!"));
    EXPECT_NE(shown[1].find("There is no plan"), AnsiString::npos) << shown[1];
}

TEST_F(PlanTest, DeletingAsksFirstAndListsWhatIsLeft) {
    ASSERT_TRUE(w->SavePlan("edName.text;", "one", false));
    ASSERT_TRUE(w->SavePlan("edName.text;", "two", false));
    w->LoadPlanList();
    w->lstCondition->SetSelected(Row("one"));
    // The confirmation text is the question followed by the plan name. "No" keeps both plans.
    answer = "No";
    w->btnDeleteClick(w->btnDelete);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GB("确实要删除此方案吗？") + "one");
    EXPECT_EQ(Stored().size(), 2u);
    // With "Yes" the plan is deleted and the list is reloaded with only the other plan.
    answer = "Yes";
    w->lstCondition->SetSelected(Row("one"));
    w->N3->Click();
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Rows(), std::vector<AnsiString>{"two"});
}

} // namespace
} // namespace qz::test
