#pragma once
// The lookup button a control keeps behind itself: owned by the control, on its parent, ButtonSpacing
// pixels to its right, as tall as it is wide as the control is high, enabled and shown with it. By
// default a click focuses the control and asks its window for the control's lookup.
#include "platform/vcl/Controls.h"

namespace qz {

class TGSpeedButton;

class TLookupButtonPart {
public:
    // Makes the button (flat, with the glyph) for control under name; clicks call onClick.
    void Create(TWinControl* control, const AnsiString& name, TNotifyEvent onClick);
    TGSpeedButton* Button() const { return button_; }
    int GlyphIndex() const { return glyphIndex_; }
    void SetGlyphIndex(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(TWinControl* control, int v);
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& v);

    // What the control passes on to its button.
    void Place(TWinControl* control);
    void SetParent(TWinControl* control, TWinControl* parent);
    void SetEnabled(bool v);
    void SetVisible(bool v);
    // The button is being freed.
    void Forget(TComponent* component);

private:
    TGSpeedButton* button_ = nullptr;
    int glyphIndex_ = 8;
    int spacing_ = 2;
    AnsiString hint_;
};

// Focuses control and, once it has the focus, asks its owner window for its lookup (the open-window
// message with the control).
void AskForLookup(TWinControl* control);

} // namespace qz
