/*
 * Implements the data-aware edit, the caption label that follows an edit around, and the labelled
 * and lookup-button edits built from them. TDBEdit holds a field link part and pulls the field's
 * text through it in DataChange whenever the source or field changes. TEditLabelPart creates a
 * label owned by the edit and positions it against the edit's bounds from its position and
 * spacing. The labelled-edit macro overrides bounds, parent, enabled, visible and removal
 * notification so each change reaches the label. TQzBtnDBEdit layers a lookup button part on top
 * in the same way, after the label has been handled.
 */
#include "controls/QzcEdit.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"

namespace qz {

// ---- data access ----

QZ_CLASS_INFO(TDBEdit, TEdit) {
    b.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
    b.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
}

TDBEdit::TDBEdit(TComponent* owner) : TEdit(owner) {}

// Ends the field link before the edit goes away, so the link no longer refers to this edit.
TDBEdit::~TDBEdit() {
    link_.Release(this);
}

void TDBEdit::SetDataSource(TFieldDataSource* v) {
    // DataChange runs only when SetSource reports true; otherwise the shown text stays as it is.
    if (link_.SetSource(this, v)) DataChange();
}

void TDBEdit::SetDataField(const AnsiString& v) {
    link_.SetField(v);
    // Reloads the text for the new field name at once, with no further check.
    DataChange();
}

void TDBEdit::DataChange() {
    AnsiString text;
    // Nothing happens while the component is still loading, or when the link gives no text (for
    // example, with no field set); the old text then stays.
    if (!IsLoading() && link_.Text(text)) {
        SetText(text);
        // The text just read from the field is not counted as a user edit.
        SetModified(false);
    }
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
    TEdit::Notification(component, operation);
    // When a component is removed, the link can drop any reference it holds to it.
    if (operation == opRemove) link_.Forget(component);
}

// ---- the caption label ----

void TEditLabelPart::Create(TWinControl* edit) {
    // The edit owns the label, so the label is freed with it. Its parent is set later, in
    // SetParent, to the edit's own parent.
    label_ = new TLabel(edit);
    label_->SetName("EditLabel");
    label_->SetCaption("");
    // Clicking or using the label's accelerator moves focus into the edit.
    label_->SetFocusControl(edit);
}

AnsiString TEditLabelPart::Caption() const {
    return label_ ? label_->Caption() : AnsiString();
}

void TEditLabelPart::SetCaption(TWinControl* edit, const AnsiString& v) {
    // A label that was removed (see Forget) takes no caption.
    if (!label_) return;
    label_->SetCaption(v);
    // A new caption can change the label's size, so it is placed again.
    Place(edit);
}

void TEditLabelPart::SetPosition(TWinControl* edit, TLabelPosition v) {
    position_ = v;
    Place(edit);
}

void TEditLabelPart::SetSpacing(TWinControl* edit, int v) {
    // A negative spacing is dropped and the old spacing kept, with no re-placing.
    if (v < 0) return;
    spacing_ = v;
    Place(edit);
}

// Places the label next to the edit in the parent's coordinates while keeping the label's own
// size. Example with lpLeft: an edit at (100,50) of height 24 and a label of 40x13 with spacing 4
// give left = 100-40-4 = 56 and top = 50+(24-13)/2 = 55, so the label is centred vertically.
void TEditLabelPart::Place(const TWinControl* edit) {
    if (!label_) return;
    const int lw = label_->Width(), lh = label_->Height();
    int left = edit->Left(), top = edit->Top();
    switch (position_) {
    case lpAbove: top = edit->Top() - lh - spacing_; break;
    case lpBelow: top = edit->Top() + edit->Height() + spacing_; break;
    case lpLeft:
        left = edit->Left() - lw - spacing_;
        top = edit->Top() + (edit->Height() - lh) / 2;
        break;
    case lpRight:
        left = edit->Left() + edit->Width() + spacing_;
        top = edit->Top() + (edit->Height() - lh) / 2;
        break;
    }
    label_->SetBounds(left, top, lw, lh);
}

void TEditLabelPart::Forget(TComponent* component) {
    // Once cleared, Caption returns "" and Place, SetCaption and the forwarders do nothing.
    if (component == label_) label_ = nullptr;
}

// Both labelled edits publish the same label properties and pass parent, enabled state and visibility
// on to the label.
#define QZ_LABELLED_EDIT_PROPERTIES(Class)                                                                   \
    b.Property("Caption", &Class::Caption, &Class::SetCaption);                                              \
    b.Property("LabelPosition", &Class::LabelPosition, &Class::SetLabelPosition).Default(lpLeft);            \
    b.Property("LabelSpacing", &Class::LabelSpacing, &Class::SetLabelSpacing).Default(4)

// Each override calls the base first and then updates the label. The label sits in the same parent
// as the edit, because Place works from the edit's Left and Top, which are parent coordinates.
#define QZ_LABELLED_EDIT_METHODS(Class, Base)                                                                \
    void Class::SetBounds(int left, int top, int width, int height) {                                        \
        Base::SetBounds(left, top, width, height);                                                           \
        label_.Place(this);                                                                                  \
    }                                                                                                        \
    void Class::SetParent(TWinControl* parent) {                                                             \
        Base::SetParent(parent);                                                                             \
        if (TLabel* l = label_.Label()) {                                                                    \
            l->SetParent(parent);                                                                            \
            label_.Place(this);                                                                              \
        }                                                                                                    \
    }                                                                                                        \
    void Class::SetEnabled(bool v) {                                                                         \
        Base::SetEnabled(v);                                                                                 \
        if (TLabel* l = label_.Label()) l->SetEnabled(v);                                                    \
    }                                                                                                        \
    void Class::SetVisible(bool v) {                                                                         \
        Base::SetVisible(v);                                                                                 \
        if (TLabel* l = label_.Label()) l->SetVisible(v);                                                    \
    }                                                                                                        \
    void Class::Notification(TComponent* component, TOperation operation) {                                  \
        Base::Notification(component, operation);                                                            \
        if (operation == opRemove) label_.Forget(component);                                                 \
    }

QZ_CLASS_INFO(TQzEdit, TEdit) {
    QZ_LABELLED_EDIT_PROPERTIES(TQzEdit);
}

TQzEdit::TQzEdit(TComponent* owner) : TEdit(owner) {
    // The label exists from construction, before any SetParent or SetBounds that would place it.
    label_.Create(this);
}

QZ_LABELLED_EDIT_METHODS(TQzEdit, TEdit)

QZ_CLASS_INFO(TQzDBEdit, TDBEdit) {
    QZ_LABELLED_EDIT_PROPERTIES(TQzDBEdit);
}

TQzDBEdit::TQzDBEdit(TComponent* owner) : TDBEdit(owner) {
    label_.Create(this);
}

QZ_LABELLED_EDIT_METHODS(TQzDBEdit, TDBEdit)

void TQzDBEdit::SetDataField(const AnsiString& v) {
    TDBEdit::SetDataField(v);
    if (!IsDesigning() || !DataSource() || !DataSource()->DataSet()) return;
    AnsiString displayLabel;
    if (DataSource()->DataSet()->FieldDisplayLabel(v, displayLabel)) SetCaption(displayLabel);
}

// ---- the edit with a lookup button ----

QZ_CLASS_INFO(TQzBtnDBEdit, TQzDBEdit) {
    b.Property("GlyphIndex", &TQzBtnDBEdit::GlyphIndex, &TQzBtnDBEdit::SetGlyphIndex).Default(8);
    b.Property("ButtonSpacing", &TQzBtnDBEdit::ButtonSpacing, &TQzBtnDBEdit::SetButtonSpacing).Default(2);
    b.Property("ButtonHint", &TQzBtnDBEdit::ButtonHint, &TQzBtnDBEdit::SetButtonHint);
    b.Event("OnDialog", &TQzBtnDBEdit::OnDialog);
}

TQzBtnDBEdit::TQzBtnDBEdit(TComponent* owner) : TQzDBEdit(owner) {
    // The button part gets the name "F2Button" and a click callback that goes to ButtonClick.
    button_.Create(this, "F2Button", [this](TObject*) { ButtonClick(); });
}

void TQzBtnDBEdit::ButtonClick() {
    // An assigned OnDialog takes the place of the default lookup request.
    if (OnDialog)
        OnDialog(this);
    else
        AskForLookup(this);
}

void TQzBtnDBEdit::SetBounds(int left, int top, int width, int height) {
    // TQzDBEdit::SetBounds places the label first; the button is placed after it.
    TQzDBEdit::SetBounds(left, top, width, height);
    button_.Place(this);
}

void TQzBtnDBEdit::SetParent(TWinControl* parent) {
    TQzDBEdit::SetParent(parent);
    // The button part takes the same parent as the edit, so it can sit next to the edit.
    button_.SetParent(this, parent);
}

void TQzBtnDBEdit::SetEnabled(bool v) {
    TQzDBEdit::SetEnabled(v);
    button_.SetEnabled(v);
}

void TQzBtnDBEdit::SetVisible(bool v) {
    TQzDBEdit::SetVisible(v);
    button_.SetVisible(v);
}

void TQzBtnDBEdit::Notification(TComponent* component, TOperation operation) {
    TQzDBEdit::Notification(component, operation);
    // Lets the button part forget a component that is being removed.
    if (operation == opRemove) button_.Forget(component);
}

} // namespace qz
