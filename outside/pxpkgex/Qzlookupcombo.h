#pragma once
// The lookup combo of the outside package PxpkgExF9D5 (unit Qzlookupcombo): a data-aware combo box with
// a lookup button behind it that asks the window for the lookup of the combo, as F2 there would.
#include "controls/FieldDataSource.h"
#include "controls/LookupButton.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz {

class TGSpeedButton;

class TQzBtnDBCombo : public TComboBox {
    QZ_CLASS(TQzBtnDBCombo)
public:
    explicit TQzBtnDBCombo(TComponent* owner);
    ~TQzBtnDBCombo() override;

    // Shows the text of DataField of DataSource's current record.
    TFieldDataSource* DataSource() const { return link_.Source(); }
    void SetDataSource(TFieldDataSource* v);
    const AnsiString& DataField() const { return link_.Field(); }
    void SetDataField(const AnsiString& v);
    // Reads the field's text again (after the data set moved or changed); nothing without a field.
    void DataChange();

    // The lookup button ("LookupButton"), owned by the combo and kept ButtonSpacing pixels to its right.
    TGSpeedButton* Button() const { return button_.Button(); }
    int GlyphIndex() const { return button_.GlyphIndex(); }
    void SetGlyphIndex(int v) { button_.SetGlyphIndex(v); }
    int ButtonSpacing() const { return button_.Spacing(); }
    void SetButtonSpacing(int v) { button_.SetSpacing(this, v); }
    const AnsiString& ButtonHint() const { return button_.Hint(); }
    void SetButtonHint(const AnsiString& v) { button_.SetHint(v); }
    // Replaces the button's default action (focus the combo and send its owner the open-window request).
    TNotifyEvent OnDialog;

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl* parent) override;
    void SetEnabled(bool v) override;
    void SetVisible(bool v) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    virtual void ButtonClick();

private:
    TFieldLinkPart link_;
    TLookupButtonPart button_;
};

// Registers the package's classes for form resources (once).
void RegisterPxpkgEx();

} // namespace qz
