/*
 * Base form for the package. The constructor registers the control classes. FormCreate, bound by
 * name in the class info, clears ImeName, changes the font on code page 437, and gives each
 * single-glyph button a second, disabled image. FormShow loads language files along the class
 * chain. Code pages, conversion and dialogs are all handed to QzConverter.
 */
#include "controls/QzForm.h"

#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/PropUtils.h"
#include "controls/QzControls.h"
#ifndef QZ_SMALL
#include "controls/QzcEdit.h"
#endif
#include "controls/SelectPnl.h"
#include "language/LanguageController.h"
#include "outside/pxpkgex/Qzlookupcombo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Colors.h"
#include "platform/os/System.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Buttons.h"
#include "support/CodeConverter.h"

namespace qz {

namespace {

// The form resource text is included at build time and handed to the class info.
const char kResource[] =
#include "QzForm.qzfm.inc"
    ;

// Sums R, G and B, giving 0 to 765. Against the threshold of 384, grey (128,128,128) gives exactly
// 384 and is not dark, while (127,127,127) gives 381 and is.
int Brightness(TColor c) {
    TColor rgb = ColorToRGB(c);
    return (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF);
}

// The disabled image: dark pixels, and light ones beside a transparent pixel, embossed in the button
// highlight (offset by one) and shadow colours on the button face.
TBitmap DisabledImage(const TBitmap& glyph, TColor transparent) {
    const int w = glyph.Width(), h = glyph.Height();
    // Clamping makes a neighbour outside the image stand for the nearest edge pixel, so the image
    // border alone does not count as touching transparency.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return glyph.Pixel(x, y);
    };
    std::vector<bool> mask(static_cast<size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TColor p = glyph.Pixel(x, y);
            if (p == transparent) continue;
            bool dark = Brightness(p) < 384;
            bool edge = at(x, y - 1) == transparent || at(x, y + 1) == transparent ||
                        at(x - 1, y) == transparent || at(x + 1, y) == transparent;
            if (dark || edge) mask[static_cast<size_t>(y) * w + x] = true;
        }
    TBitmap d(w, h);
    d.Fill(clBtnFace);
    // The highlight is drawn first, shifted one pixel down and right, and then the shadow in
    // place, so where they overlap the shadow wins.
    for (TColor brush : {clBtnHighlight, clBtnShadow}) {
        int offset = brush == clBtnHighlight ? 1 : 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mask[static_cast<size_t>(y) * w + x]) d.SetPixel(x + offset, y + offset, brush);
    }
    return d;
}

// Returns false only when the component is not a Button; an empty or missing glyph still returns
// true, with no change made.
template <class Button> bool TreatGlyph(TComponent* component) {
    auto* button = dynamic_cast<Button*>(component);
    if (!button) return false;
    if (TBitmap* glyph = button->Glyph(); glyph && !glyph->Empty()) {
        int count = button->NumGlyphs();
        AddDisabledGlyph(*glyph, count);
        button->SetNumGlyphs(count);
    }
    return true;
}

} // namespace

// Acts only on a non-empty bitmap holding one glyph. It doubles the width, keeps the original on
// the left and puts the disabled image on the right; e.g. 16 × 16 becomes 32 × 16. Since numGlyphs
// ends at 2, a second call does nothing.
void AddDisabledGlyph(TBitmap& glyph, int& numGlyphs) {
    if (numGlyphs != 1 || glyph.Empty()) return;
    const TColor t = glyph.TransparentColor();
    const int w = glyph.Width(), h = glyph.Height();
    // A copy is taken because the glyph itself is resized and refilled below.
    TBitmap original(glyph);
    TBitmap disabled = DisabledImage(original, t);
    glyph.SetSize(w * 2, h);
    glyph.Fill(t);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            glyph.SetPixel(x, y, original.Pixel(x, y));
            glyph.SetPixel(w + x, y, disabled.Pixel(x, y));
        }
    numGlyphs = 2;
}

// The first match wins, so the edit and combo kinds are tested before the plain button types.
TGlyphKind GlyphKindOf(TComponent* c) {
#ifndef QZ_SMALL
    if (dynamic_cast<TQzBtnDBEdit*>(c)) return TGlyphKind::BtnDBEditButton;
#endif
    if (dynamic_cast<TQzBtnDBCombo*>(c)) return TGlyphKind::BtnDBComboButton;
    if (dynamic_cast<TSpeedButton*>(c)) return TGlyphKind::SpeedButton;
    if (dynamic_cast<TBitBtn*>(c)) return TGlyphKind::BitButton;
    if (dynamic_cast<TSelectPanel*>(c)) return TGlyphKind::SelectPanelButtons;
    return TGlyphKind::None;
}

TQzForm::TQzForm(TComponent* owner) : TForm(owner) {
    RegisterQzControls();
    RegisterPxpkgEx();
}

void TQzForm::FormCreate(TObject*) {
    FConverted = false;
    FTranslateOnShow = true;
    // Only UI code page "437" takes the font change below.
    const bool english = GetUICodePage() == "437";
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (HasPublishedProperty(c, "ImeName")) SetStrPropByName(c, "ImeName", "");
        if (english && HasPublishedProperty(c, "Font")) {
            TrySetPropertyByPath(c, "Font.Charset", 134);
            TrySetPropertyByPath(c, "Font.Name", AnsiString("Tahoma"));
        }
        switch (GlyphKindOf(c)) {
        case TGlyphKind::BtnDBEditButton:
#ifndef QZ_SMALL
            if (TGSpeedButton* button = static_cast<TQzBtnDBEdit*>(c)->Button()) TreatGlyph<TSpeedButton>(button);
#endif
            break;
        case TGlyphKind::BtnDBComboButton:
            if (TGSpeedButton* button = static_cast<TQzBtnDBCombo*>(c)->Button()) TreatGlyph<TSpeedButton>(button);
            break;
        case TGlyphKind::SpeedButton: TreatGlyph<TSpeedButton>(c); break;
        case TGlyphKind::BitButton: TreatGlyph<TBitBtn>(c); break;
        // The panel's three buttons are each checked for null before treatment.
        case TGlyphKind::SelectPanelButtons: {
            // Not BeginButton and EndButton.
            auto* panel = static_cast<TSelectPanel*>(c);
            for (TSpeedButton* button : {static_cast<TSpeedButton*>(panel->ListButton),
                                         static_cast<TSpeedButton*>(panel->DeleteButton),
                                         static_cast<TSpeedButton*>(panel->ClearButton)})
                if (button) TreatGlyph<TSpeedButton>(button);
            break;
        }
        case TGlyphKind::None: break;
        }
    }
}

void TQzForm::FormShow(TObject*) {
    if (FTranslateOnShow) TranslateWindow(true);
}

void TQzForm::ConvertForm() {
    // FConverted makes conversion happen once per form.
    if (FConverted) return;
    QzConverter->ConvertForm(this, "", true);
    FConverted = true;
}

int TQzForm::MessageDialog(const AnsiString& text, TMsgDlgType dlgType, TMsgDlgButtons buttons) {
    return QzConverter->ShowMessageDlg(text, dlgType, buttons);
}

AnsiString TQzForm::GetSystemCodePage() const {
    return QzConverter->SystemCodePage();
}
AnsiString TQzForm::GetUICodePage() const {
    return QzConverter->UICodePage();
}
Byte TQzForm::GetUIConvertKind() const {
    return QzConverter->UIConvertKind();
}
Byte TQzForm::GetDBConvertKind() const {
    return QzConverter->DBConvertKind();
}

// Walks from the component's class toward its parents and stops before stopBefore or TForm.
// Inserting at the front loads base classes first, so a derived class's file overrides them. E.g.
// TMyForm derived from TQzForm gives [TQzForm, TMyForm] with stopBefore TForm, and [TMyForm] with
// stopBefore TQzForm. A class with no file is skipped.
void TQzForm::ApplyLanguageChain(TComponent* component, bool wholeChain, const TMetaClass* stopBefore) {
    std::vector<AnsiString> names;
    if (wholeChain) {
        for (const TMetaClass* cls = component->ClassInfo();
             cls && cls != stopBefore && cls != TForm::StaticClass(); cls = cls->ClassParent())
            names.insert(names.begin(), cls->ClassName());
    } else {
        names.push_back(component->ClassInfo()->ClassName());
    }
    for (const AnsiString& name : names) {
        LangController->SetLangPackageName(name);
        if (!FileExists(LangController->FileName())) continue;
        LangController->SetActive(true);
        LangController->GetReader()->LoadComponent(component);
    }
}

void TQzForm::LoadLanguage(TComponent* component, bool wholeChain) {
    ApplyLanguageChain(component, wholeChain, TForm::StaticClass());
}

void TQzForm::LoadDerivedLanguage(TComponent* component, bool wholeChain) {
    ApplyLanguageChain(component, wholeChain, TQzForm::StaticClass());
}

void TQzForm::TranslateWindow(bool wholeChain) {
    LoadLanguage(this, wholeChain);
}

void TQzForm::GetLangText(const AnsiString& fileName, const AnsiString& key, AnsiString& text, bool convert,
                          const AnsiString& defaultText) {
    // The file's text comes in the process code page: on a GB system it is GB like the built-in default
    // and is made ready for the interface with it; on a BIG5 system it is BIG5 already.
    text = GetLangMessage(LangController->DesignType(), fileName, key, defaultText);
    // Converted when the built-in default was returned, or when the system code page is not "950".
    if (convert && (text == defaultText || GetSystemCodePage() != "950"))
        text = QzConverter->ConvertForUI(Variant(text)).AsString();
}

// FormCreate and FormShow are registered by name here, which is how the form's events reach them.
QZ_CLASS_INFO(TQzForm, TForm) {
    b.Resource(kResource);
    b.Field("QzConverter", &TQzForm::QzConverter);
    b.Field("LangController", &TQzForm::LangController);
    b.Method("FormCreate", &TQzForm::FormCreate);
    b.Method("FormShow", &TQzForm::FormShow);
}

} // namespace qz
