// The report-options window: the outputs in environment element 13, the footer and sign-in from the
// program's defaults and typed numbers, the date types of the company, and the conditions of a job of
// type "F".
#include "framework/BaseRpt.h"
#include "RequestWindowFixture.h"
#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "platform/core/CodePages.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"

#include <map>

namespace qz::test {

// A report window with module conditions of its own (texts and values filled by the test's numbers),
// of the job type a test gives it.
class TfrmReportProbe : public TfrmBaseRpt {
    QZ_CLASS(TfrmReportProbe)
public:
    explicit TfrmReportProbe(TComponent* owner) : TfrmBaseRpt(owner) {}

    // The condition count and job kind come from the statics, which NewReport sets before it
    // creates the window. The count goes to SetOptionCount after the base definition, and the
    // framework's own conditions come on top of it, e.g. 2 + 4 = 6.
    void DefineModule() override {
        TfrmBaseRpt::DefineModule();
        SetOptionCount(ModuleConditions);
        FJobKind = JobKind;
    }
    // Slots 1..Index get caption i and control name "ed" + i, so slot 2 is [2, ed2].
    bool GetOptionTexts(Variant& Texts, int Index) override {
        if (!TfrmBaseRpt::GetOptionTexts(Texts, Index)) return false;
        for (int i = 1; i <= Index; ++i) Texts[i] = VarArrayOf({IntToStr(i), "ed" + IntToStr(i)});
        return true;
    }
    // Each module slot i gets the value i as text, so the expected rows stay simple to write.
    bool GetOptionValues(Variant& Values, int Index) override {
        if (!TfrmBaseRpt::GetOptionValues(Values, Index)) return false;
        for (int i = 1; i <= Index; ++i) Values[i] = IntToStr(i);
        return true;
    }

    // These are statics shared by every window. NewReport sets both each time, so values never
    // carry over between windows made through it.
    static inline int ModuleConditions = 2;
    static inline AnsiString JobKind = "R";
};

// Adds no resource or fields beyond those of TfrmBaseRpt.
QZ_CLASS_INFO(TfrmReportProbe, TfrmBaseRpt) {}

namespace {

using TTexts = std::vector<AnsiString>;

// Flattens a Variant array to texts in element order, so rows compare as vectors. VarToStr shows a
// Boolean as True or False.
TTexts Texts(const Variant& row) {
    TTexts texts;
    for (int i = 0; i < row.ElementCount(); ++i) texts.push_back(VarToStr(row.ElementAt(i)));
    return texts;
}

class BaseRptTest : public RequestWindowTest {
protected:
    void SetUp() override {
        RequestWindowTest::SetUp();
        // The answer is kind plus number, with ":%s" added for every kind but R. So
        // W000004:R100235 is a warning whose %s took the text of R100235.
        host->On("GetMessage", [](DispArgs& a) {
            AnsiString item = a[0].AsString() + a[1].AsString();
            return Variant(a[0].AsString() == "R" ? item : item + ":%s");
        });
        // Com_F2Window hands back the recording lookup. F2GetData returns one row whose number is
        // 00 followed by the kind asked for, so kind 2 gives 002, then Picked and lines P1..P3.
        lookupVariant = MakeRecording(lookup);
        host->On("Com_F2Window", lookupVariant);
        lookup->On("F2GetData", [](DispArgs& a) {
            AnsiString kind = VarToStr(a[0][2][0]);
            return VarArrayOf({VarArrayOf({AnsiString("00") + kind, AnsiString("Picked"), AnsiString("P1"),
                                           AnsiString("P2"), AnsiString("P3")})});
        });
        // GetSysInfo returns settings as a 2 x n array, names in row 0 and values in row 1, in map
        // order. Tests change settings before Ready so the window reads them at initialisation.
        counter->On("GetSysInfo", [this](DispArgs&) {
            Variant v = VarArrayCreate({0, 1, 0, static_cast<int>(settings.size()) - 1}, varVariant);
            int i = 0;
            for (const auto& [name, value] : settings) {
                v.PutElement({0, i}, name);
                v.PutElement({1, i++}, value);
            }
            return v;
        });
        // CMSMT answers only while program is non-empty. CMSMS looks up lines by kind:number taken
        // from the fourth argument. The record goes into the fifth argument, and the result tells
        // whether one was found.
        validator->On("CheckValue", [this](DispArgs& a) {
            AnsiString table = a[0].AsString();
            Variant found;
            if (table == "ADMMB") {
                found = VarArrayOf({AnsiString("Transfer report"), AnsiString(), AnsiString(), AnsiString(),
                                    AnsiString("N")});
            } else if (table == "CMSMT" && !program.empty()) {
                std::vector<Variant> fields(program.begin(), program.end());
                found = VarArrayOf(fields);
            } else if (table == "CMSMS") {
                auto it = lines.find(VarToStr(a[3][0]) + ":" + VarToStr(a[3][1]));
                if (it != lines.end()) {
                    std::vector<Variant> fields(it->second.begin(), it->second.end());
                    found = VarArrayOf(fields);
                }
            }
            a[4] = found;
            return Variant(!VarIsEmpty(found));
        });
        // Modal forms are never waited on: the caption of their Message label is recorded in
        // shown, and their OK button is clicked.
        HeadlessDisplay()->SetModalDriver([this](TCustomForm& form) {
            if (auto* text = dynamic_cast<TLabel*>(form.FindComponent("Message")))
                shown.push_back(text->Caption());
            if (form.FindComponent("OK")) ClickControl(form, "OK");
        });
    }

    // A new window, before its initialisation (the name of its resource carries the program code).
    TfrmReportProbe* NewReport(int moduleConditions = 2, const AnsiString& jobKind = "R") {
        // The statics must be set before CreateForm so that this window's DefineModule sees them.
        TfrmReportProbe::ModuleConditions = moduleConditions;
        TfrmReportProbe::JobKind = jobKind;
        auto* w = CreateForm<TfrmReportProbe>(nullptr);
        // Kept in windows so that TearDown frees it.
        windows.emplace_back(w);
        w->SetModulePath("/opt/qz/BASRPTX.so");
        w->FHostObject = hostVariant;
        return w;
    }
    // Ready is NewReport followed by InitFromHost. A test that must change something in between
    // calls NewReport itself.
    TfrmReportProbe* Ready(int moduleConditions = 2, const AnsiString& jobKind = "R") {
        TfrmReportProbe* w = NewReport(moduleConditions, jobKind);
        EXPECT_TRUE(w->InitFromHost(HostParams(5)));
        return w;
    }

    void TearDown() override {
        for (TfrmBaseGene* w : windows) w->Free();
        windows.clear();
        // A recorded lookup holds the host object it was given, and the host holds the lookup.
        lookup->calls.clear();
        // Clearing the recorded calls ends that loop before the base teardown.
        RequestWindowTest::TearDown();
    }

    // The collected request: [environment, condition texts, condition values].
    static Variant Request(TfrmBaseRpt* w) {
        // Each call collects afresh, so every Request reflects the window's current state.
        EXPECT_TRUE(w->CollectParams());
        return w->FResultParams;
    }

    // CMSMT's record: footer number, may be chosen, name, three lines; the same for the sign-in.
    TTexts program = {"F01", "Y", "Footer", "f1", "f2", "f3", "S01", "Y", "Sign-in", "s1", "s2", "s3"};
    // CMSMS's checks, by "kind:number": number and three lines.
    std::map<AnsiString, TTexts> lines = {{"1:F02", {"F02", "g1", "g2", "g3"}}};
    // Sys001 is the date style, read by name. The date-type test adds SYS026 for its cases.
    std::map<AnsiString, AnsiString> settings = {{"Qz002", "Demo Co"}, {"Sys001", "1"}};
    TRecordingObject* lookup = nullptr;
    Variant lookupVariant;
    // Captions of every modal message, in the order they appeared.
    std::vector<AnsiString> shown;
    std::vector<TfrmBaseGene*> windows;
};

TEST_F(BaseRptTest, TheTickedOutputsAreSentAndTheLastOneStaysTicked) {
    TfrmReportProbe* w = Ready();
    // Element 13 of the environment is the output code, 1 before any box is changed.
    EXPECT_EQ(Request(w)[0][13].AsInteger(), 1); // the report file by default
    EXPECT_EQ(Request(w)[0][14].AsString(), "");

    // With HTML ticked and View unticked, the code is 2.
    w->chkHTML->Click();
    w->chkView->Click();
    EXPECT_EQ(Request(w)[0][13].AsInteger(), 2);
    EXPECT_TRUE(shown.empty());

    // Unticking the only output: the message, and the flags and boxes as they were.
    w->chkHTML->Click();
    // Unticking the only output shows I000005 and ticks HTML back, so the code stays 2.
    EXPECT_EQ(shown, TTexts({"I000005:"}));
    EXPECT_TRUE(w->chkHTML->Checked());
    EXPECT_FALSE(w->chkView->Checked());
    EXPECT_EQ(Request(w)[0][13].AsInteger(), 2);

    // With chkDirectPrint set in code and handed to chkViewClick as sender, HTML and direct print
    // together give 6.
    w->chkDirectPrint->SetChecked(true); // only code ticks it
    w->chkViewClick(w->chkDirectPrint);
    EXPECT_EQ(Request(w)[0][13].AsInteger(), 6);
}

TEST_F(BaseRptTest, TheProgramsFooterAndSignInAreFilledAndSentAlsoWhenFixed) {
    // program[1] is the footer's may-be-chosen flag. N locks the footer's button and edits, while
    // the sign-in with Y stays open.
    program[1] = "N"; // the footer may not be chosen
    TfrmReportProbe* w = Ready();
    EXPECT_FALSE(w->btnNote->Enabled());
    EXPECT_TRUE(w->btnSignIn->Enabled());
    for (TEdit* e : {w->edNoteID, w->edNote1, w->edNote2, w->edNote3})
        EXPECT_TRUE(e->ReadOnly()) << e->Name();
    for (TEdit* e : {w->edSignInID, w->edSignIn1, w->edSignIn2, w->edSignIn3})
        EXPECT_FALSE(e->ReadOnly()) << e->Name();

    // Neither can F2 choose another footer.
    w->DoF2Key(113, w->edNoteID);
    // F2 on the locked footer number asks no lookup and keeps F01.
    EXPECT_TRUE(lookup->CallsTo("F2GetData").empty());
    EXPECT_EQ(w->edNoteID->Text(), "F01");

    w->chkSignInEPPrint->SetChecked(true);
    Variant request = Request(w);
    const Variant &texts = request[1], &values = request[2];
    // The last four slots are sign-in, footer, date type and print date, in that order.
    const int n = w->FOptionCount;
    ASSERT_EQ(n, 6);
    EXPECT_EQ(Texts(texts[n - 3]), TTexts({GB("签核"), "grpSignIn"}));
    EXPECT_EQ(Texts(texts[n - 2]), TTexts({GB("页脚"), "grpNote"}));
    EXPECT_EQ(Texts(texts[n - 1]), TTexts({GB("日期类型"), "cboDateType"}));
    EXPECT_EQ(texts[n][1].AsString(), "edPrintDate");
    // A value row is [caption, the EPPrint box's state as a Boolean, number, three lines]. The
    // locked footer is still sent.
    EXPECT_EQ(Texts(values[n - 3]), TTexts({GB("每页打印签核"), "True", "S01", "s1", "s2", "s3"}));
    EXPECT_EQ(Texts(values[n - 2]), TTexts({GB("每页打印页脚"), "False", "F01", "f1", "f2", "f3"}));
    EXPECT_EQ(VarType(values[n - 2][1]), varBoolean);
    EXPECT_EQ(Texts(values[n - 1]), TTexts({"1", GB("公历 YYYYMMDD")}));

    // The open sign-in is chosen through its lookup: [number, name, three lines].
    w->DoF2Key(113, w->edSignInID);
    // The lookup is asked for CMSMS and 01 with kind 2 for a sign-in. The returned 002 fills the
    // edit and FLastLookupId, and P1..P3 fill the three lines.
    ASSERT_EQ(lookup->CallsTo("F2GetData").size(), 1u);
    const Variant asked = lookup->CallsTo("F2GetData")[0].args[0];
    EXPECT_EQ(Texts(VarArrayOf({asked[0], asked[1]})), TTexts({"CMSMS", "01"}));
    EXPECT_EQ(Texts(asked[2]), TTexts({"2"}));
    EXPECT_EQ(w->edSignInID->Text(), "002");
    EXPECT_EQ(w->FLastLookupId, "002");
    EXPECT_EQ(Texts(VarArrayOf({w->edSignIn1->Text(), w->edSignIn2->Text(), w->edSignIn3->Text()})),
              TTexts({"P1", "P2", "P3"}));
}

TEST_F(BaseRptTest, ATypedFooterNumberIsCheckedWhenTheEditIsLeft) {
    TfrmReportProbe* w = Ready();
    // The check runs when the edit is left, so the window is shown and focus is moved to trigger
    // it.
    w->Show();
    w->pgOption->SetActivePage(w->tsOption2);
    w->edNoteID->SetFocus();
    // Entering the edit records its current number, F01 from the program record.
    ASSERT_EQ(w->FLastLookupId, "F01");

    // lines has 1:F02, so leaving fills the footer's three lines with no message.
    w->edNoteID->SetText("F02");
    w->edNote1->SetFocus();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(
        Texts(VarArrayOf({w->edNoteID->Text(), w->edNote1->Text(), w->edNote2->Text(), w->edNote3->Text()})),
        TTexts({"F02", "g1", "g2", "g3"}));

    // A number the server does not know: the warning with the catalogue's text, the footer emptied and
    // the focus back on the number.
    w->edNoteID->SetFocus();
    w->edNoteID->SetText("F99");
    w->edNote1->SetFocus();
    EXPECT_EQ(shown, TTexts({"W000004:R100235"}));
    EXPECT_EQ(w->ActiveControl(), w->edNoteID);
    EXPECT_EQ(w->edNoteID->Text(), "");
    EXPECT_EQ(w->edNote1->Text(), "");
    const auto checks = validator->CallsTo("CheckValue");
    // CheckValue was asked with kind 1 and the typed number, the same key that lines uses.
    EXPECT_EQ(Texts(checks.back().args[3]), TTexts({"1", "F99"}));

    // Left empty it is accepted; a sign-in number is checked as its own kind.
    w->edNote1->SetFocus();
    // An empty number is left without any check or message.
    EXPECT_EQ(w->ActiveControl(), w->edNote1);
    EXPECT_EQ(shown.size(), 1u);
    // The same F02 as a sign-in is looked up as 2:F02, which lines lacks, hence warning R100236.
    w->edSignInID->SetFocus();
    w->edSignInID->SetText("F02");
    w->edSignIn1->SetFocus();
    EXPECT_EQ(shown.back(), "W000004:R100236");
    EXPECT_EQ(w->ActiveControl(), w->edSignInID);
    w->Hide();
}

TEST_F(BaseRptTest, TheCompanysDateTypesAndTheValueSent) {
    // SYS026 empty or 1 gives five date types and 2 gives three. The value sent is the Sys001
    // style with its item's text.
    struct Case {
        const char* sys026;
        const char* style;
        int items;
        TTexts value;
    } cases[] = {
        {"", "5", 5, {"5", GB("民国年 YYYMMDD")}},
        {"1", "4", 5, {"4", GB("民国年 YYMMDD")}},
        {"2", "3", 3, {"3", GB("公历 DDMMYYYY")}},
    };
    for (const Case& c : cases) {
        // settings change before each Ready because the window reads them when initialised. Each
        // pass makes a new window, which TearDown frees.
        settings["SYS026"] = c.sys026;
        settings["Sys001"] = c.style;
        TfrmReportProbe* w = Ready();
        EXPECT_EQ(w->cboDateType->Items()->Count(), c.items) << c.sys026;
        Variant values = Request(w)[2];
        EXPECT_EQ(Texts(values[w->FOptionCount - 1]), c.value) << c.sys026;
    }
}

TEST_F(BaseRptTest, AJobOfTypeFEndsInSevenFrameworkConditionsWithoutADirectQuery) {
    // The test runs once with no module conditions and once with two. A kind F job adds seven
    // framework conditions after the module's.
    for (int module : {0, 2}) {
        TfrmReportProbe* w = NewReport(module, "F");
        ASSERT_TRUE(w->InitFromHost(HostParams(5)));
        // A kind F job has no direct query button.
        EXPECT_FALSE(w->btnQuery->Visible());
        EXPECT_EQ(w->FBaseOptionCount, 7);
        const int n = module + 7;
        ASSERT_EQ(w->FOptionCount, n);
        EXPECT_EQ(w->FFontName, GB("宋体"));
        // Font size and print width are set directly to fix the values sent.
        w->FFontSize = 9;
        w->FPrintWidth = 132;
        Variant request = Request(w);
        const Variant &texts = request[1], &values = request[2];
        // The three extra slots have empty control names. Their values come from FFontName,
        // FFontSize and FPrintWidth, sent as text, e.g. 9 and 132.
        EXPECT_EQ(Texts(texts[n - 6]), TTexts({GB("字型"), ""}));
        EXPECT_EQ(Texts(texts[n - 5]), TTexts({GB("字型大小"), ""}));
        EXPECT_EQ(Texts(texts[n - 4]), TTexts({GB("报表可印宽度"), ""}));
        EXPECT_EQ(Texts(VarArrayOf({values[n - 6], values[n - 5], values[n - 4]})),
                  TTexts({GB("宋体"), "9", "132"}));
        EXPECT_EQ(texts[n - 3][1].AsString(), "grpSignIn");
        EXPECT_EQ(texts[n][1].AsString(), "edPrintDate");
        // The kind given, F, is sent as element 9 of the environment unchanged.
        EXPECT_EQ(request[0][9].AsString(), "F");
    }
}

TEST_F(BaseRptTest, APlanKeepsTheFooterAndSignInAfterTheModulesControls) {
    TfrmReportProbe* w = Ready();
    // An edit made at run time on the first sheet and owned by the window, so it is freed with it.
    auto* code = new TEdit(w);
    code->SetName("edCode");
    code->SetParent(w->tsOption1);
    // FPlanProps is emptied first, so the result holds only what BuildPlanProps adds: module
    // controls first, then the footer and sign-in properties, each ending in a semicolon.
    w->FPlanProps.clear();
    w->BuildPlanProps();
    EXPECT_EQ(w->FPlanProps, "edCode.text;"
                             "edNoteID.text;chkNoteEPPrint.checked;edNote1.text;edNote2.text;edNote3.text;"
                             "edSignInID.text;chkSignInEPPrint.checked;edSignIn1.text;edSignIn2.text;"
                             "edSignIn3.text;");
}

} // namespace
} // namespace qz::test
