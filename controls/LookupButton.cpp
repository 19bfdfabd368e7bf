/*
 * Builds and keeps in step the lookup button beside a control. Place, SetParent, SetEnabled and
 * SetVisible do nothing until Create has made the button. AskForLookup sends the open-window
 * message, carrying the control, to the control's owner window.
 */
#include "controls/LookupButton.h"
#include "controls/GSpdBtn.h"
#include "controls/F2Button.h"

namespace qz {

// The stored glyph index is applied here, so a SetGlyphIndex made before Create still takes
// effect.
void TLookupButtonPart::Create(TWinControl* control, const AnsiString& name, TNotifyEvent onClick) {
    button_ = new TGSpeedButton(control);
    button_->SetName(name);
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = std::move(onClick);
    Place(control);
}

void TLookupButtonPart::SetGlyphIndex(int v) {
    glyphIndex_ = v;
    if (button_) button_->SetGlyphIndex(v);
}

void TLookupButtonPart::SetSpacing(TWinControl* control, int v) {
    spacing_ = v;
    Place(control);
}

void TLookupButtonPart::SetHint(const AnsiString& v) {
    hint_ = v;
    if (button_) button_->SetHint(v);
}

// Example: a control at Left 10, Width 100, Height 21, with spacing 2, gets a 21 × 21 button at x
// 112 and the control's top.
void TLookupButtonPart::Place(TWinControl* control) {
    if (button_)
        button_->SetBounds(control->Left() + control->Width() + spacing_, control->Top(), control->Height(),
                           control->Height());
}

void TLookupButtonPart::SetParent(TWinControl* control, TWinControl* parent) {
    if (!button_) return;
    button_->SetParent(parent);
    Place(control);
}

void TLookupButtonPart::SetEnabled(bool v) {
    if (button_) button_->SetEnabled(v);
}

void TLookupButtonPart::SetVisible(bool v) {
    if (button_) button_->SetVisible(v);
}

void TLookupButtonPart::Forget(TComponent* component) {
    if (component == button_) button_ = nullptr;
}

// If the control cannot take the focus, nothing is sent. SendMessage waits for the window to
// handle the message.
void AskForLookup(TWinControl* control) {
    if (control->CanFocus()) control->SetFocus();
    if (!control->Focused()) return;
    if (auto* window = dynamic_cast<TWinControl*>(control->Owner()))
        SendMessage(window->Handle(), WM_OPENWINDOW, 0, reinterpret_cast<LPARAM>(control));
}

} // namespace qz
