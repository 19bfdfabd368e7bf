/*
 * Tests the lookup combo TQzBtnDBCombo: where its companion speed button sits and which state it
 * copies, what a click on that button sends to the window, how OnDialog replaces that request, how
 * the combo shows a data field, and how it is built from a stored form text. The fixture shows a
 * window holding an edit and the combo, and the edit takes the focus first. TRequestForm records
 * each message 1034 together with the control focused at that moment, so a test can check that the
 * combo was focused before its request arrived.
 */
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "outside/pxpkgex/Qzlookupcombo.h"
#include "platform/core/StringList.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include <gtest/gtest.h>
#include <map>

namespace qz {
namespace {

// A data set of one record: field name -> text.
class FakeDataSet : public TFieldDataSet {
public:
    std::map<AnsiString, AnsiString> fields;
    // Known fields get their own name as label; an unknown field answers false.
    bool FieldDisplayLabel(const AnsiString& name, AnsiString& displayLabel) const override {
        if (!fields.count(name)) return false;
        displayLabel = name;
        return true;
    }
    // false for a field the record lacks, which the combo answers by keeping its current text.
    bool FieldText(const AnsiString& name, AnsiString& text) const override {
        auto it = fields.find(name);
        if (it == fields.end()) return false;
        text = it->second;
        return true;
    }
};

// A window that records the open-window requests it receives and what had the focus then.
class TRequestForm : public TForm {
public:
    explicit TRequestForm(TComponent* owner) : TForm(owner) {}
    void WndProc(TMessage& m) override {
        // 1034 is the open-window message, checked against WM_OPENWINDOW below; LParam carries the
        // control to open the lookup for.
        if (m.Msg == 1034) {
            requests.push_back(reinterpret_cast<TWinControl*>(m.LParam));
            // Read before TForm::WndProc handles the message, so it records the focus as it was
            // when the request arrived.
            focusedThen = FocusedControl();
        }
        TForm::WndProc(m);
    }
    std::vector<TWinControl*> requests;
    TWinControl* focusedThen = nullptr;
};

class LookupCombo : public ::testing::Test {
public:
    void SetUp() override {
        form = new TRequestForm(nullptr);
        form->SetBounds(0, 0, 400, 300);
        other = new TEdit(form);
        other->SetParent(form);
        combo = new TQzBtnDBCombo(form);
        combo->SetParent(form);
        combo->SetBounds(100, 40, 120, 21);
        form->Show();
        // Focusing the edit first lets the tests see the combo take the focus itself.
        other->SetFocus();
    }
    // Freeing the form frees the controls it owns.
    void TearDown() override { form->Free(); }

    TRequestForm* form;
    TEdit* other;
    TQzBtnDBCombo* combo;
};

TEST_F(LookupCombo, ButtonHasTheLookupPictureAndFollowsTheCombo) {
    TGSpeedButton* button = combo->Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "LookupButton");
    EXPECT_EQ(button->GlyphIndex(), 8);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->Parent(), form);
    // The button sits right of the combo with a gap of 2: 100 + 120 + 2 = 222, square at the
    // combo's height of 21. With spacing 5 it moves to 100 + 120 + 5 = 225.
    EXPECT_EQ(button->BoundsRect(), Bounds(222, 40, 21, 21));
    combo->SetButtonSpacing(5);
    EXPECT_EQ(button->Left(), 225);
    combo->SetBounds(10, 80, 60, 25);
    // It follows the combo's new bounds: 10 + 60 + 5 = 75, and it is 25 square for the new height.
    EXPECT_EQ(button->BoundsRect(), Bounds(75, 80, 25, 25));
    combo->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    combo->SetEnabled(true);
    combo->SetVisible(false);
    EXPECT_FALSE(button->Visible());
    combo->SetVisible(true);
    EXPECT_TRUE(button->Visible());
}

// The button does what F2 in the combo does: the combo takes the focus and its window gets the
// open-window request (1034) for it, which opens the host's lookup window.
TEST_F(LookupCombo, ButtonAsksTheWindowForTheLookupOfTheCombo) {
    Application->Click(combo->Button());
    ASSERT_EQ(form->requests.size(), 1u);
    EXPECT_EQ(form->requests[0], combo);
    EXPECT_EQ(form->focusedThen, combo);
    // Ties the raw number recorded by TRequestForm to the named message.
    EXPECT_EQ(WM_OPENWINDOW, 1034u);

    // A disabled combo asks for nothing.
    other->SetFocus();
    // A disabled combo sends no request and leaves the focus on the edit.
    combo->SetEnabled(false);
    combo->Button()->Click();
    EXPECT_EQ(form->requests.size(), 1u);
    EXPECT_TRUE(other->Focused());
}

TEST_F(LookupCombo, OnDialogReplacesTheRequest) {
    std::vector<TObject*> senders;
    // With OnDialog set, the handler runs with the combo as sender, no message reaches the window,
    // and the focus stays on the edit.
    combo->OnDialog = [&](TObject* sender) { senders.push_back(sender); };
    Application->Click(combo->Button());
    EXPECT_EQ(senders, std::vector<TObject*>{combo});
    EXPECT_TRUE(form->requests.empty());
    EXPECT_TRUE(other->Focused());
}

TEST_F(LookupCombo, ShowsTheFieldOfTheCurrentRecord) {
    combo->Items()->Add("C001");
    combo->Items()->Add("C002");
    FakeDataSet data;
    data.fields["CustNo"] = "C002";
    auto* source = new TFieldDataSource(form);
    source->SetDataSet(&data);
    combo->SetDataSource(source);
    // No DataField yet, so the record is not read.
    EXPECT_EQ(combo->Text(), "");
    combo->SetDataField("CustNo");
    EXPECT_EQ(combo->Text(), "C002");
    // "C002" is the second item, so the index is 1; "C009" below matches no item, so the index
    // becomes -1 while the text still shows it.
    EXPECT_EQ(combo->ItemIndex(), 1);

    data.fields["CustNo"] = "C009";
    combo->DataChange();
    EXPECT_EQ(combo->Text(), "C009");
    EXPECT_EQ(combo->ItemIndex(), -1);

    // A field the data set lacks leaves the text; a freed data source is forgotten.
    combo->SetDataField("Missing");
    EXPECT_EQ(combo->Text(), "C009");
    // Freeing the source clears the combo's link to it, and a later DataChange leaves the text
    // alone.
    source->Free();
    EXPECT_EQ(combo->DataSource(), nullptr);
    combo->DataChange();
    EXPECT_EQ(combo->Text(), "C009");
}

TEST(LookupComboResource, FormResourceCreatesTheRegisteredCombo) {
    // Registration makes the class findable by name, which the form reader needs for
    // "TQzBtnDBCombo".
    RegisterPxpkgEx();
    ASSERT_NE(GetClass("TQzBtnDBCombo"), nullptr);
    auto* f = new TForm(nullptr);
    ReadComponentResText(f, R"(
object frmTest: TForm
  Width = 400
  Height = 300
  object cbCust: TQzBtnDBCombo
    Left = 100
    Top = 100
    Width = 80
    Height = 21
    Style = csDropDownList
    DataField = 'CustNo'
    GlyphIndex = 9
    ButtonSpacing = 3
    ButtonHint = 'Customers'
  end
end
)");
    auto* combo = dynamic_cast<TQzBtnDBCombo*>(f->FindComponent("cbCust"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->DataField(), "CustNo");
    EXPECT_EQ(combo->GlyphIndex(), 9);
    // The stored GlyphIndex is passed on to the button.
    EXPECT_EQ(combo->Button()->GlyphIndex(), 9);
    EXPECT_EQ(combo->Button()->Hint(), "Customers");
    EXPECT_EQ(combo->Button()->Parent(), f);
    // Left 100 + Width 80 + ButtonSpacing 3 = 183. The button is 21 square for Height 21, and its
    // parent is the form, not the combo.
    EXPECT_EQ(combo->Button()->BoundsRect(), Bounds(183, 100, 21, 21));
    f->Free();
}

} // namespace
} // namespace qz
