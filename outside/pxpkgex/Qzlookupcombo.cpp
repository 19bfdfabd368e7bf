/*
 * Provides a data-aware combo box with a lookup button beside it. The class-info block publishes
 * the data and button properties, with GlyphIndex defaulting to 8 and ButtonSpacing to 2, plus the
 * OnDialog event. The constructor wires the button's click to ButtonClick, and each bounds,
 * parent, enabled or visible change is applied to the combo first and then passed to the button.
 * Changing the source or field, or finishing loading, calls DataChange to refresh the text, and
 * removal notifications make the link and button forget the removed component.
 */
#include "outside/pxpkgex/Qzlookupcombo.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"

namespace qz {

QZ_CLASS_INFO(TQzBtnDBCombo, TComboBox) {
    b.Property("DataField", &TQzBtnDBCombo::DataField, &TQzBtnDBCombo::SetDataField);
    b.Property("DataSource", &TQzBtnDBCombo::DataSource, &TQzBtnDBCombo::SetDataSource);
    b.Property("GlyphIndex", &TQzBtnDBCombo::GlyphIndex, &TQzBtnDBCombo::SetGlyphIndex).Default(8);
    b.Property("ButtonSpacing", &TQzBtnDBCombo::ButtonSpacing, &TQzBtnDBCombo::SetButtonSpacing).Default(2);
    b.Property("ButtonHint", &TQzBtnDBCombo::ButtonHint, &TQzBtnDBCombo::SetButtonHint);
    b.Event("OnDialog", &TQzBtnDBCombo::OnDialog);
}

TQzBtnDBCombo::TQzBtnDBCombo(TComponent* owner) : TComboBox(owner) {
    button_.Create(this, "LookupButton", [this](TObject*) { ButtonClick(); });
}

TQzBtnDBCombo::~TQzBtnDBCombo() {
    link_.Release(this);
}

void TQzBtnDBCombo::SetDataSource(TFieldDataSource* v) {
    // Refreshes only when SetSource reports a change.
    if (link_.SetSource(this, v)) DataChange();
}

void TQzBtnDBCombo::SetDataField(const AnsiString& v) {
    link_.SetField(v);
    DataChange();
}

void TQzBtnDBCombo::DataChange() {
    AnsiString text;
    // Skipped while the form is loading, because Loaded calls it once loading is done.
    if (!IsLoading() && link_.Text(text)) SetText(text);
}

void TQzBtnDBCombo::Loaded() {
    TComboBox::Loaded();
    DataChange();
}

void TQzBtnDBCombo::ButtonClick() {
    // A handler assigned to OnDialog takes precedence, and AskForLookup runs only when the combo
    // is enabled.
    if (OnDialog)
        OnDialog(this);
    else if (Enabled())
        AskForLookup(this);
}

void TQzBtnDBCombo::SetBounds(int left, int top, int width, int height) {
    TComboBox::SetBounds(left, top, width, height);
    button_.Place(this);
}

void TQzBtnDBCombo::SetParent(TWinControl* parent) {
    TComboBox::SetParent(parent);
    button_.SetParent(this, parent);
}

void TQzBtnDBCombo::SetEnabled(bool v) {
    TComboBox::SetEnabled(v);
    button_.SetEnabled(v);
}

void TQzBtnDBCombo::SetVisible(bool v) {
    TComboBox::SetVisible(v);
    button_.SetVisible(v);
}

void TQzBtnDBCombo::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation != opRemove) return;
    link_.Forget(component);
    button_.Forget(component);
}

void RegisterPxpkgEx() {
    // The static local's initializer runs once, so repeated calls register the class only a single
    // time.
    static const bool done = [] {
        RegisterClass(TQzBtnDBCombo::StaticClass());
        return true;
    }();
    (void)done;
}

} // namespace qz
