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
    button_ = new TGSpeedButton(this);
    button_->SetName("LookupButton");
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = [this](TObject*) { ButtonClick(); };
    PlaceButton();
}

TQzBtnDBCombo::~TQzBtnDBCombo() {
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
}

void TQzBtnDBCombo::SetDataSource(TFieldDataSource* v) {
    if (v == dataSource_) return;
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = v;
    if (v) v->FreeNotification(this);
    DataChange();
}

void TQzBtnDBCombo::SetDataField(const AnsiString& v) {
    dataField_ = v;
    DataChange();
}

void TQzBtnDBCombo::DataChange() {
    if (IsLoading() || !dataSource_ || !dataSource_->DataSet() || dataField_.empty()) return;
    AnsiString text;
    if (dataSource_->DataSet()->FieldText(dataField_, text)) SetText(text);
}

void TQzBtnDBCombo::Loaded() {
    TComboBox::Loaded();
    DataChange();
}

void TQzBtnDBCombo::SetGlyphIndex(int v) {
    glyphIndex_ = v;
    if (button_) button_->SetGlyphIndex(v);
}

void TQzBtnDBCombo::SetButtonSpacing(int v) {
    buttonSpacing_ = v;
    PlaceButton();
}

void TQzBtnDBCombo::SetButtonHint(const AnsiString& v) {
    buttonHint_ = v;
    if (button_) button_->SetHint(v);
}

void TQzBtnDBCombo::PlaceButton() {
    if (button_) button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TQzBtnDBCombo::ButtonClick() {
    if (OnDialog) {
        OnDialog(this);
        return;
    }
    if (!Enabled()) return;
    if (CanFocus()) SetFocus();
    if (!Focused()) return;
    if (auto* window = dynamic_cast<TWinControl*>(Owner()))
        SendMessage(window->Handle(), WM_OPENWINDOW, 0, reinterpret_cast<LPARAM>(static_cast<TWinControl*>(this)));
}

void TQzBtnDBCombo::SetBounds(int left, int top, int width, int height) {
    TComboBox::SetBounds(left, top, width, height);
    PlaceButton();
}

void TQzBtnDBCombo::SetParent(TWinControl* parent) {
    TComboBox::SetParent(parent);
    if (button_) {
        button_->SetParent(parent);
        PlaceButton();
    }
}

void TQzBtnDBCombo::SetEnabled(bool v) {
    TComboBox::SetEnabled(v);
    if (button_) button_->SetEnabled(v);
}

void TQzBtnDBCombo::SetVisible(bool v) {
    TComboBox::SetVisible(v);
    if (button_) button_->SetVisible(v);
}

void TQzBtnDBCombo::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSource_) dataSource_ = nullptr;
    if (component == button_) button_ = nullptr;
}

void RegisterPxpkgEx() {
    static const bool done = [] {
        RegisterClass(TQzBtnDBCombo::StaticClass());
        return true;
    }();
    (void)done;
}

} // namespace qz
