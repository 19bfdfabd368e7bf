#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/QzForm.h"
#include "controls/SelectPnl.h"
#ifndef QZ_SMALL
#include "controls/QzcEdit.h"
#endif
#include "outside/pxpkgex/Qzlookupcombo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Colors.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/SupportFixture.h"

namespace qz {
namespace {

// A one-image glyph of its own width (so that a glyph treated twice would show), with a dark square
// on a white transparent ground.
TBitmap Glyph(int width) {
    TBitmap b(width, 8);
    b.Fill(clWhite);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) b.SetPixel(x, y, clBlack);
    return b;
}

template <class Button> void GiveGlyph(Button* button, int width) {
    TBitmap g = Glyph(width);
    button->SetGlyph(&g);
    button->SetNumGlyphs(1);
}

// What a treated glyph must hold: the original at the left, its disabled image at the right.
TBitmap Treated(int width) {
    TBitmap g = Glyph(width);
    int count = 1;
    AddDisabledGlyph(g, count);
    return g;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

class QzFormGlyphs : public SupportFixture {
protected:
    QzFormGlyphs() { form = CreateForm<TQzForm>(nullptr); }
    ~QzFormGlyphs() override { form->Free(); }
    template <class T> T* Add(const char* name) {
        T* c = new T(form);
        c->SetName(name);
        if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(form);
        return c;
    }
    TQzForm* form;
};

// One component of each kind, in the reverse of the order of kinds, with a plain combo box (not
// treated) among them.
TEST_F(QzFormGlyphs, EachKindGetsItsDisabledImageAndTheFirstKindInOrderApplies) {
    auto* panel = Add<TSelectPanel>("sp");
    auto* bitBtn = Add<TBitBtn>("bb");
    auto* speed = Add<TSpeedButton>("sb");
    auto* f2 = Add<TF2Button>("f2");
    auto* plain = Add<TComboBox>("cbo");
    auto* combo = Add<TQzBtnDBCombo>("lc");
#ifndef QZ_SMALL
    auto* edit = Add<TQzBtnDBEdit>("be");
#endif
    // Width of each glyph, by button.
    std::vector<std::pair<TSpeedButton*, int>> speedButtons = {
        {speed, 9}, {f2, 10}, {combo->Button(), 11}, {panel->ListButton, 12}, {panel->DeleteButton, 13},
        {panel->ClearButton, 14}};
#ifndef QZ_SMALL
    speedButtons.push_back({edit->Button(), 15});
#endif
    for (auto [button, width] : speedButtons) GiveGlyph(button, width);
    GiveGlyph(bitBtn, 16);
    GiveGlyph(panel->BeginButton, 17);
    GiveGlyph(panel->EndButton, 18);

    std::vector<std::pair<AnsiString, TGlyphKind>> kinds;
    for (int i = 0; i < form->ComponentCount(); ++i)
        kinds.push_back({form->Components(i)->Name(), GlyphKindOf(form->Components(i))});
    std::vector<std::pair<AnsiString, TGlyphKind>> expected = {
        {"QzConverter", TGlyphKind::None},       {"LangController", TGlyphKind::None},
        {"sp", TGlyphKind::SelectPanelButtons},  {"bb", TGlyphKind::BitButton},
        {"sb", TGlyphKind::SpeedButton},         {"f2", TGlyphKind::SpeedButton},
        {"cbo", TGlyphKind::None},               {"lc", TGlyphKind::BtnDBComboButton}};
#ifndef QZ_SMALL
    expected.push_back({"be", TGlyphKind::BtnDBEditButton});
#endif
    EXPECT_EQ(kinds, expected);
    // The kinds are tried in the order they are declared: the lookup edit, the lookup combo (second),
    // speed buttons, bit buttons, the selection panel.
    EXPECT_LT(TGlyphKind::None, TGlyphKind::BtnDBEditButton);
    EXPECT_LT(TGlyphKind::BtnDBEditButton, TGlyphKind::BtnDBComboButton);
    EXPECT_LT(TGlyphKind::BtnDBComboButton, TGlyphKind::SpeedButton);
    EXPECT_LT(TGlyphKind::SpeedButton, TGlyphKind::BitButton);
    EXPECT_LT(TGlyphKind::BitButton, TGlyphKind::SelectPanelButtons);

    form->FormCreate(form);

    for (auto [button, width] : speedButtons) {
        SCOPED_TRACE(button->Name());
        EXPECT_EQ(button->NumGlyphs(), 2);
        EXPECT_TRUE(SamePixels(*button->Glyph(), Treated(width)));
    }
    EXPECT_EQ(bitBtn->NumGlyphs(), 2);
    EXPECT_TRUE(SamePixels(*bitBtn->Glyph(), Treated(16)));
    // The panel's range buttons are left alone.
    EXPECT_EQ(panel->BeginButton->NumGlyphs(), 1);
    EXPECT_TRUE(SamePixels(*panel->BeginButton->Glyph(), Glyph(17)));
    EXPECT_EQ(panel->EndButton->NumGlyphs(), 1);
    EXPECT_TRUE(SamePixels(*panel->EndButton->Glyph(), Glyph(18)));

    // A second pass changes nothing: every treated glyph holds two images already.
    form->FormCreate(form);
    EXPECT_EQ(combo->Button()->NumGlyphs(), 2);
    EXPECT_TRUE(SamePixels(*combo->Button()->Glyph(), Treated(11)));
    EXPECT_EQ(plain->Name(), "cbo");
}

// The lookup combo's button is reached through the combo only: it is owned by the combo, not the window.
TEST_F(QzFormGlyphs, LookupComboButtonIsTreatedThroughItsCombo) {
    auto* combo = Add<TQzBtnDBCombo>("lc");
    ASSERT_NE(combo->Button(), nullptr);
    EXPECT_EQ(combo->Button()->Owner(), combo);
    EXPECT_EQ(form->FindComponent("LookupButton"), nullptr);
    GiveGlyph(combo->Button(), 16);
    form->FormCreate(form);
    EXPECT_EQ(combo->Button()->NumGlyphs(), 2);
    EXPECT_EQ(combo->Button()->Glyph()->Width(), 32);
}

} // namespace
} // namespace qz
