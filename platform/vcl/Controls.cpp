/*
 * Implements the base visual controls: positioning, parent/child trees, inherited font, color and
 * hint settings, message dispatch, mouse and keyboard handling, focus and tab order, child
 * alignment and painting. Each TControl records its TWinControl parent, and each windowed control
 * keeps its children in controls_ and its windowed children in tabList_. Messages enter through
 * Perform or SendMessage, go to WndProc and then to the handler registered for the runtime class.
 * Key input flows DeliverKeyDown → form dialog messages → WM_KEYDOWN → DoKeyDown, where a form
 * with KeyPreview sees the key first. Realign lays out aligned children whenever sizes, visibility
 * or membership change, except while loading, destroying or disabled.
 */
#include "platform/vcl/Controls.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include <algorithm>
#include <cctype>
#include <map>

namespace qz {

namespace {

// Map from handle to control, built on first use as a function-local static; Handle adds entries
// and DestroyHandle removes them, so FindControl sees only controls that currently hold a handle.
std::map<HWND, TWinControl*>& Handles() {
    static std::map<HWND, TWinControl*> handles;
    return handles;
}
// Handles are handed out from this counter and it only ever increases, so a released handle value
// is not given out again.
HWND nextHandle = 0x100;

// Converts the MK_ modifier and button flags of a mouse message's WParam into a shift set.
TShiftState MouseShift(WPARAM w) {
    TShiftState s;
    if (w & MK_SHIFT) s << ssShift;
    if (w & MK_CONTROL) s << ssCtrl;
    if (w & MK_LBUTTON) s << ssLeft;
    if (w & MK_RBUTTON) s << ssRight;
    if (w & MK_MBUTTON) s << ssMiddle;
    return s;
}

} // namespace

// Packs a shift set into the LPARAM of key messages; KeyDataToShift reads it back on the receiving
// side.
LPARAM ShiftToKeyData(TShiftState shift) {
    return static_cast<LPARAM>(shift.Bits());
}
TShiftState KeyDataToShift(LPARAM data) {
    return TShiftState(TSet<TShiftStateItem>::FromBits(static_cast<unsigned long long>(data) & 0x7F));
}

// Any key pressed with Ctrl or Alt yields no character. Letters follow Shift only: key 'A' (65)
// without Shift gives 65 + 32 = 97, 'a'. Keys outside the listed cases, digits and letters give 0.
char KeyToChar(Word key, TShiftState shift) {
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return 0;
    switch (key) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_TAB: return '\t';
    case VK_BACK: return 8;
    case VK_SPACE: return ' ';
    default: break;
    }
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= 'A' && key <= 'Z') return static_cast<char>(shift.Contains(ssShift) ? key : key + 32);
    return 0;
}

// Only the first single '&' decides the result, and "&&" is a literal ampersand that is skipped.
// For "Save && &Exit", the pair at positions 5–6 is skipped, the '&' at 8 is found, and 'E' is
// compared case-insensitively, so key 'e' matches. A '&' in the last position is never examined.
bool IsAccel(char key, const AnsiString& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(caption[i + 1])) ==
               std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}

// Drops each '&' and keeps the character after it, so "&File" gives "File" and "A&&B" gives "A&B".
// A trailing '&' is kept because there is no following character.
AnsiString StripAccel(const AnsiString& caption) {
    AnsiString out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

TWinControl* FindControl(HWND handle) {
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}

// Climbs to the topmost ancestor and returns it only if it is a form, so a control in a tree that
// is not rooted in a form gets null.
TCustomForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    while (control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// Synchronous: the message runs through the control's WndProc right away, and 0 is returned for a
// handle that belongs to no control.
LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* c = FindControl(handle);
    return c ? c->Perform(msg, wParam, lParam) : 0;
}

// Rejects unknown handles up front with false; known ones are queued on the application for later
// delivery.
bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
    if (!FindControl(handle)) return false;
    Application->PostMessage(handle, msg, wParam, lParam);
    return true;
}

// ---- TControl ----

QZ_CLASS_INFO(TControl, TComponent) {
    // Registers the streamed properties, events and message handlers. Dispatch looks handlers up
    // here by message number.
    b.Property("Left", &TControl::Left, &TControl::SetLeft);
    b.Property("Top", &TControl::Top, &TControl::SetTop);
    b.Property("Width", &TControl::Width, &TControl::SetWidth);
    b.Property("Height", &TControl::Height, &TControl::SetHeight);
    // The client size is derived from Width and Height, so it is marked as not stored and only
    // Width and Height are written out.
    b.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).NotStored();
    b.Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).NotStored();
    b.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    b.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    b.Property("Hint", &TControl::Hint, &TControl::SetHint);
    b.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
    b.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    b.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    b.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).TypeName("TCursor").Default(0);
    b.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).TypeName("TPopupMenu");
    b.Event("OnClick", &TControl::OnClick);
    b.Event("OnDblClick", &TControl::OnDblClick);
    b.Event("OnMouseDown", &TControl::OnMouseDown);
    b.Event("OnMouseUp", &TControl::OnMouseUp);
    b.Event("OnMouseMove", &TControl::OnMouseMove);
    b.Event("OnResize", &TControl::OnResize);
    b.Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown);
    b.Message(WM_LBUTTONUP, &TControl::WMLButtonUp);
    b.Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk);
    b.Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown);
    b.Message(WM_RBUTTONUP, &TControl::WMRButtonUp);
    b.Message(WM_MOUSEMOVE, &TControl::WMMouseMove);
}

// Every change to the owned font reports through FontObjectChanged, which repaints the control and
// decides whether the font is still inherited.
TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    RegisterVclClasses();
    font_->OnChange = [this](TObject*) { FontObjectChanged(); };
}

TControl::~TControl() {
    // The callback is cleared first so that no font change during teardown calls back into a
    // half-destroyed control.
    font_->OnChange = nullptr;
    if (parent_) parent_->RemoveControl(this);
    // The form host forgets the control too (a mouse capture, an open list): it is told of a
    // destroying control.
    Destroying();
    // This calls the host directly because Invalidate() does nothing once the control is
    // destroying, and the host must still drop its references to this control.
    FormHost()->Invalidate(this);
}

// The old parent is left before the new one is joined. Once inserted, the control copies whatever
// font, color and hint settings it inherits from the new parent and asks that parent to realign
// it.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        if (parentFont_) ParentFontChanged();
        if (parentColor_) ParentColorChanged();
        if (parentShowHint_) ParentShowHintChanged();
        RequestAlign();
    }
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

// A pure move leaves the size unchanged, so it repaints and realigns but does not call Resize or
// fire OnResize.
void TControl::SetBounds(int left, int top, int width, int height) {
    bool resized = width != width_ || height != height_;
    if (left == left_ && top == top_ && !resized) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    RequestAlign();
    if (resized) Resize();
}

TRect TControl::ClientRect() const {
    return Rect(0, 0, width_, height_);
}

// Keeps the current gap between outer and client width: with Width 100, ClientWidth 96 and v 200,
// the new Width is 200 + 4 = 204.
void TControl::SetClientWidth(int v) {
    SetWidth(v + (width_ - ClientWidth()));
}
void TControl::SetClientHeight(int v) {
    SetHeight(v + (height_ - ClientHeight()));
}

// With a parent, the origin is this control's position added to the parent's client origin, summed
// up the whole chain. A top-level control splits the width difference evenly between the sides and
// counts the rest of the height difference as its top edge: a width of 108 with client width 100
// and a height of 130 with client height 100 gives an offset of (4, 26).
TPoint TControl::ClientOrigin() const {
    TPoint p{left_, top_};
    if (!parent_) {
        TRect c = ClientRect();
        return {left_ + (width_ - c.Width()) / 2, top_ + (height_ - c.Height()) - (width_ - c.Width()) / 2};
    }
    TPoint o = parent_->ClientOrigin();
    return {o.X + p.X, o.Y + p.Y};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
    RequestAlign();
    Invalidate();
}

// True only when this control and every ancestor are visible and the top of the chain is a form.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return GetParentForm(this) != nullptr;
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
    Invalidate();
}

// An explicit color always goes through while the color is inherited, even if the value is the
// same, so that inheritance is switched off. Direct children that inherit color then copy it, and
// they pass it on to their own children.
void TControl::SetColor(TColor v) {
    if (v == color_ && !parentColor_) return;
    color_ = v;
    parentColor_ = false;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->controls_)
            if (c->parentColor_) c->ParentColorChanged();
    Invalidate();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v && parent_) ParentColorChanged();
}

// Copies the parent's color and pushes it down to inheriting children, recursing through the whole
// subtree.
void TControl::ParentColorChanged() {
    if (!parent_ || !parentColor_) return;
    color_ = parent_->color_;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->controls_)
            if (c->parentColor_) c->ParentColorChanged();
    Invalidate();
}

// Copies the given font's values into the owned font and never takes over the pointer. Null, or
// the control's own font, is ignored.
void TControl::SetFont(TFont* v) {
    if (v && v != font_.get()) font_->Assign(*v);
}

void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

// A user edit to the font ends inheritance; a copy made by ParentFontChanged is flagged with
// updatingFont_ and keeps parentFont_ set.
void TControl::FontObjectChanged() {
    if (!updatingFont_) parentFont_ = false;
    FontChanged();
}

void TControl::FontChanged() {
    Invalidate();
    if (autoSize_) AdjustSize();
}

// Skipped when the values already match, which avoids a repaint. Otherwise the flag is raised
// around Assign so that any change notification it causes keeps parentFont_ set.
void TControl::ParentFontChanged() {
    if (!parent_ || !parentFont_) return;
    if (font_->SameValues(*parent_->Font())) return;
    updatingFont_ = true;
    font_->Assign(*parent_->Font());
    updatingFont_ = false;
}

void TControl::SetText(const AnsiString& v) {
    if (v == text_) return;
    text_ = v;
    TextChanged();
    if (autoSize_) AdjustSize();
    Invalidate();
}

// Setting the value explicitly ends inheritance and updates direct children that inherit it;
// TWinControl::ParentShowHintChanged carries the change further down.
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->controls_)
            if (c->parentShowHint_) c->ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    if (v && parent_) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
    if (parent_ && parentShowHint_) showHint_ = parent_->showHint_;
}

void TControl::SetAlign(TAlign v) {
    if (v == align_) return;
    align_ = v;
    RequestAlign();
}

// Asks the menu for a free notification, so Notification clears popupMenu_ when the menu is
// destroyed.
void TControl::SetPopupMenu(TComponent* v) {
    popupMenu_ = v;
    if (v) v->FreeNotification(this);
}

void TControl::SetAutoSize(bool v) {
    autoSize_ = v;
    if (v) AdjustSize();
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// Inherited values are applied again after streaming, because the setters that ran during loading
// may have turned inheritance off or run before the parent was set.
void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) {
        if (parentColor_) ParentColorChanged();
        if (parentFont_) ParentFontChanged();
        if (parentShowHint_) ParentShowHintChanged();
    }
}

// Only a control with an Align value other than alNone makes its parent realign; Realign itself
// returns while the parent is already aligning.
void TControl::RequestAlign() {
    if (parent_ && (align_ != alNone || parent_->aligning_ == false)) {
        if (align_ != alNone) parent_->Realign();
    }
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// Wraps the arguments in a message with Result 0 and returns whatever Result the handler leaves in
// it.
LRESULT TControl::Perform(Cardinal msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(message);
}

// The handler is chosen from the metaclass of the runtime class; messages with no handler go to
// DefaultHandler.
void TControl::Dispatch(TMessage& message) {
    const TMetaClass* mc = ClassOf(this);
    const TMetaClass::MessageHandler* h = mc ? mc->FindMessageHandler(message.Msg) : nullptr;
    if (h)
        (*h)(this, &message);
    else
        DefaultHandler(message);
}

// Lets a handler pass a message on to the handler registered for the parent of cls, or to
// DefaultHandler when there is none.
void TControl::InheritedMessage(const TMetaClass* cls, TMessage& message) {
    const TMetaClass* parent = cls ? cls->ClassParent() : nullptr;
    const TMetaClass::MessageHandler* h = parent ? parent->FindMessageHandler(message.Msg) : nullptr;
    if (h)
        (*h)(this, &message);
    else
        DefaultHandler(message);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// Repaint requests are dropped while the control is loading or being destroyed.
void TControl::Invalidate() {
    if (!IsLoading() && !IsDestroying()) FormHost()->Invalidate(this);
}

// Moves the control to the end of the parent's controls_ list. Broadcast and alignment walk that
// list in order, so the control now comes last.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    Invalidate();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

// A disabled control ignores the press. A windowed control with a tab stop takes the focus only
// when its form is visible. clicked_ records that the press began here so that the matching
// release can count as a click.
void TControl::WMLButtonDown(TMessage& m) {
    if (!enabled_) return;
    auto* w = dynamic_cast<TWinControl*>(this);
    if (w && w->TabStop() && w->CanFocus() && !w->Focused()) {
        if (TCustomForm* f = GetParentForm(this); f && f->Visible()) w->SetFocus();
    }
    clicked_ = true;
    MouseDown(mbLeft, MouseShift(m.WParam) << ssLeft, LoWordSigned(m.LParam), HiWordSigned(m.LParam));
}

// Runs even when disabled so that clicked_ is always reset. A click fires only if the press
// started here and the release point is still inside the control; MouseUp is reported in every
// case.
void TControl::WMLButtonUp(TMessage& m) {
    int x = LoWordSigned(m.LParam), y = HiWordSigned(m.LParam);
    if (clicked_) {
        clicked_ = false;
        if (enabled_ && ContainsPoint({x, y})) MouseClick();
    }
    MouseUp(mbLeft, MouseShift(m.WParam), x, y);
}

// The double click arrives as a MouseDown with ssDouble and is followed by DblClick. It does not
// set clicked_, so the release that follows produces no extra click.
void TControl::WMLButtonDblClk(TMessage& m) {
    if (!enabled_) return;
    MouseDown(mbLeft, MouseShift(m.WParam) << ssLeft << ssDouble, LoWordSigned(m.LParam),
              HiWordSigned(m.LParam));
    DblClick();
}

void TControl::WMRButtonDown(TMessage& m) {
    if (enabled_)
        MouseDown(mbRight, MouseShift(m.WParam) << ssRight, LoWordSigned(m.LParam), HiWordSigned(m.LParam));
}

void TControl::WMRButtonUp(TMessage& m) {
    if (enabled_) MouseUp(mbRight, MouseShift(m.WParam), LoWordSigned(m.LParam), HiWordSigned(m.LParam));
}

void TControl::WMMouseMove(TMessage& m) {
    if (enabled_) MouseMove(MouseShift(m.WParam), LoWordSigned(m.LParam), HiWordSigned(m.LParam));
}

// ---- TWinControl ----

QZ_CLASS_INFO(TWinControl, TControl) {
    b.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    b.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    b.Event("OnEnter", &TWinControl::OnEnter);
    b.Event("OnExit", &TWinControl::OnExit);
    b.Event("OnKeyDown", &TWinControl::OnKeyDown);
    b.Event("OnKeyUp", &TWinControl::OnKeyUp);
    b.Event("OnKeyPress", &TWinControl::OnKeyPress);
    b.Message(WM_KEYDOWN, &TWinControl::WMKeyDown);
    b.Message(WM_CHAR, &TWinControl::WMChar);
    b.Message(WM_KEYUP, &TWinControl::WMKeyUp);
    b.Message(WM_SETFOCUS, &TWinControl::WMSetFocus);
    b.Message(CM_ENTER, &TWinControl::CMEnter);
    b.Message(CM_EXIT, &TWinControl::CMExit);
    b.Message(CM_DIALOGKEY, &TWinControl::CMDialogKey);
    b.Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar);
    b.Message(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The control first leaves its parent while it can still be treated as windowed, so focus is moved
// away from it. Its children are then removed and freed, last first, and finally its handle is
// released.
TWinControl::~TWinControl() {
    // Leaves the parent while still a windowed control (the focus moves to the parent).
    if (parent_) parent_->RemoveControl(this);
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        c->Free();
    }
    DestroyHandle();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return controls_[index];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

// New children go to the end of both lists, so they come last in z-order walks and, if windowed,
// last in tab order.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
}

// The focus is moved away before the child leaves the tree, while the form can still find it. A
// removed aligned child makes the remaining children realign.
void TWinControl::RemoveControl(TControl* control) {
    auto* w = dynamic_cast<TWinControl*>(control);
    if (w) DefocusLeaving(w);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (w) tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    control->parent_ = nullptr;
    if (control->Align() != alNone) Realign();
}

// Climbs from this container through ancestors that are themselves destroying, stopping below the
// form, and defocuses the outermost of them instead of the child.
void TWinControl::DefocusLeaving(TWinControl* control) {
    TCustomForm* f = GetParentForm(this);
    if (!f || f->IsDestroying()) return;
    // Inside a container being freed, the whole container gives the focus up while its controls
    // still exist: the focus lands on a live control and no dying control is told of its exit.
    TWinControl* leaving = control;
    for (TWinControl* c = this; c && c != f && c->IsDestroying(); c = c->Parent()) leaving = c;
    f->DefocusControl(leaving, true);
}

// Works on a copy because a handler may remove children. Children already removed are skipped, and
// delivery stops at the first child that sets a nonzero Result.
void TWinControl::Broadcast(TMessage& message) {
    std::vector<TControl*> list = controls_;
    for (TControl* c : list) {
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        c->WndProc(message);
        if (message.Result != 0) return;
    }
}

// The position in the parent's tab list, or -1 for a control without a parent or one not in that
// list.
int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// During loading the value is only stored, because siblings may not exist yet; Loaded applies it.
void TWinControl::SetTabOrder(int v) {
    if (IsLoading())
        pendingTabOrder_ = v;
    else
        UpdateTabOrder(v);
}

// Values that are negative or out of range move the control to the end: with 3 windowed siblings,
// 7 becomes 2. The control is then taken out of the list and inserted at the new index.
void TWinControl::UpdateTabOrder(int value) {
    if (!parent_) return;
    int cur = TabOrder();
    auto& list = parent_->tabList_;
    int count = static_cast<int>(list.size());
    if (value < 0 || value >= count) value = count - 1;
    if (cur < 0 || value == cur) return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + value, this);
}

// Builds a depth-first list in which each windowed child is followed by all of its own
// descendants, giving tab order across nested containers.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Walks the flattened tab list with wraparound and returns the first control that passes the
// checks. If current is absent, the start is placed so that the first step lands on the first
// entry going forward (start count-1 → 0) or on the last going backward (start 0 → count-1). The
// start entry is tested last, so current itself can be returned. checkParent keeps only direct
// children of this control.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int count = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    int start = it == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    do {
        if (goForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

// Without tab-stop checking the search is limited to direct children; with it, any descendant can
// be chosen.
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    TWinControl* c = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (c) c->SetFocus();
}

// Prefers the first control with a tab stop and falls back to the first focusable one.
void TWinControl::SelectFirst() {
    TCustomForm* f = GetParentForm(this);
    if (!f) return;
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c) f->SetActiveControl(c);
}

// Every control from this one up to, but not including, the form must be visible and enabled; the
// form's own state is not checked.
bool TWinControl::CanFocus() const {
    TCustomForm* f = GetParentForm(this);
    if (!f) return false;
    for (const TControl* c = this; c && c != f; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* f = GetParentForm(this);
    if (!f) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    f->FocusControl(this);
}

// Requires the form to be active as well, so the recorded focused control of an inactive form is
// not counted as focused.
bool TWinControl::Focused() const {
    TCustomForm* f = GetParentForm(this);
    return f && f->Active() && f->FocusedControl() == this;
}

// Created on first request, parent handle first; the control is registered in the handle map
// before CreateWnd so that lookups work during creation.
HWND TWinControl::Handle() {
    if (!handle_) {
        if (parent_) parent_->HandleNeeded();
        handle_ = nextHandle++;
        Handles()[handle_] = this;
        CreateWnd();
    }
    return handle_;
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    Handles().erase(handle_);
    handle_ = 0;
}

// Alt with a letter or digit, and no Ctrl, first goes to the form as CM_DIALOGCHAR. Navigation
// keys the control does not want go to the form as CM_DIALOGKEY. Anything not consumed is handled
// as WM_KEYDOWN. Returns true only when the form consumed the key.
bool TWinControl::DeliverKeyDown(Word key, TShiftState shift) {
    LPARAM data = ShiftToKeyData(shift);
    TCustomForm* form = GetParentForm(this);
    if (form && shift.Contains(ssAlt) && !shift.Contains(ssCtrl) &&
        ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        if (form->Perform(CM_DIALOGCHAR, key, data) != 0) return true;
    }
    bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT ||
                     key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    if (dialogKey && form && !WantsKey(key, shift) && form->Perform(CM_DIALOGKEY, key, data) != 0)
        return true;
    Perform(WM_KEYDOWN, key, data);
    return false;
}

void TWinControl::DeliverChar(char ch) {
    Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
}

void TWinControl::DeliverKeyUp(Word key, TShiftState shift) {
    Perform(WM_KEYUP, key, ShiftToKeyData(shift));
}

// With KeyPreview on, the form sees the key first; if it clears the key to 0 the control's own
// handler is skipped, and otherwise the control gets the key as the form left it. Returns true
// when the key was consumed, that is, set to 0.
bool TWinControl::DoKeyDown(Word& key, TShiftState shift) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && FormPreviewsKeys() &&
        static_cast<TWinControl*>(form)->DoKeyDown(key, shift))
        return true;
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && FormPreviewsKeys() &&
        static_cast<TWinControl*>(form)->DoKeyPress(key))
        return true;
    KeyPress(key);
    return key == 0;
}

bool TWinControl::DoKeyUp(Word& key, TShiftState shift) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && FormPreviewsKeys() &&
        static_cast<TWinControl*>(form)->DoKeyUp(key, shift))
        return true;
    KeyUp(key, shift);
    return key == 0;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

// Writes the possibly changed key back into the message so code holding it sees what the handlers
// left.
void TWinControl::WMKeyDown(TMessage& m) {
    Word key = static_cast<Word>(m.WParam);
    DoKeyDown(key, KeyDataToShift(m.LParam));
    m.WParam = key;
}

void TWinControl::WMChar(TMessage& m) {
    char ch = static_cast<char>(m.WParam);
    DoKeyPress(ch);
    m.WParam = static_cast<unsigned char>(ch);
}

void TWinControl::WMKeyUp(TMessage& m) {
    Word key = static_cast<Word>(m.WParam);
    DoKeyUp(key, KeyDataToShift(m.LParam));
    m.WParam = key;
}

void TWinControl::WMSetFocus(TMessage&) {
    if (TCustomForm* f = GetParentForm(this)) f->SetFocusedControl(this);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}
void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMDialogKey(TMessage& m) {
    Broadcast(m);
}
void TWinControl::CMDialogChar(TMessage& m) {
    Broadcast(m);
}
void TWinControl::CMFocusChanged(TMessage& m) {
    Broadcast(m);
}

// Iterates a copy of the child list and passes the new font to children that inherit it; each
// child's own font change continues the cascade.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->ParentFont()) c->ParentFontChanged();
}

void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
}

void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
}

void TWinControl::ParentShowHintChanged() {
    TControl::ParentShowHintChanged();
    for (TControl* c : controls_)
        if (c->ParentShowHint()) c->ParentShowHintChanged();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (resized) Realign();
}

void TWinControl::Resize() {
    TControl::Resize();
}

// When a control becomes disabled, outside loading and destruction, its form moves the focus away
// from it.
void TWinControl::EnabledChanged() {
    if (Enabled() || IsLoading() || IsDestroying()) return;
    if (TCustomForm* f = GetParentForm(this); f && f != this && !f->IsDestroying())
        f->DefocusControl(this, false);
}

void TWinControl::VisibleChanged() {
    if (Visible() || IsLoading() || IsDestroying()) return;
    if (TCustomForm* f = GetParentForm(this); f && f != this && !f->IsDestroying())
        f->DefocusControl(this, false);
}

// Sorts the tab list by the stored values, giving children without one their insertion index as
// key. Pending values [2, -1, 0] give keys [2, 1, 0], so the order becomes third, second, first;
// the stable sort keeps equal keys in insertion order.
void TWinControl::Loaded() {
    TControl::Loaded();
    // Tab orders read from a resource are applied once all siblings exist.
    if (!tabList_.empty()) {
        std::vector<std::pair<int, TWinControl*>> keyed;
        for (size_t i = 0; i < tabList_.size(); ++i) {
            int k = tabList_[i]->pendingTabOrder_;
            keyed.emplace_back(k >= 0 ? k : static_cast<int>(i), tabList_[i]);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) tabList_[i] = keyed[i].second;
    }
    pendingTabOrder_ = -1;
    Realign();
}

// Alignment can be disabled more than once; only the final call to EnableAlign realigns.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

// aligning_ blocks re-entry, since children moved by AlignControls call RequestAlign on this
// control. The flag is also reset when an exception is thrown, so later realigns are not blocked.
void TWinControl::Realign() {
    if (alignDisabled_ || aligning_ || IsLoading() || IsDestroying()) return;
    TRect r = ClientRect();
    aligning_ = true;
    try {
        AlignControls(nullptr, r);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

// Each pass hands visible children of one alignment a strip of the remaining rectangle and shrinks
// it, with alClient taking what is left. In a 200×100 client area with a top child 20 high and a
// bottom child 10 high, the top gets rows 0–20, the bottom 90–100 and the client child 20–90, so
// 70 high. Edge sorting puts the child nearest each edge first.
void TWinControl::AlignControls(TControl*, TRect& rect) {
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == a && c->Visible()) list.push_back(c);
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop: return x->Top() < y->Top();
            case alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft: return x->Left() < y->Left();
            case alRight: return x->Left() + x->Width() > y->Left() + y->Width();
            default: return false;
            }
        });
        for (TControl* c : list) {
            switch (a) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
                rect.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
                rect.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
                rect.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
                rect.Right -= c->Width();
                break;
            default:
                // Clamped so a client child gets zero size, never a negative one, when the edge
                // strips use up the area.
                c->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
                break;
            }
        }
    }
}

// ---- painting ----

namespace {

// Outside painting, a control's canvas measures text on a bitmap of one pixel in the control's font.
TCanvas* MeasureCanvas(std::unique_ptr<TBitmap>& bitmap, const TFont& font) {
    // The bitmap is created once and reused, and the font is set again on every call so it follows
    // the current font.
    if (!bitmap) bitmap = std::make_unique<TBitmap>(1, 1);
    TCanvas& c = bitmap->Canvas();
    c.SetFont(font);
    return &c;
}

// Runs paint with current pointing at canvas, restoring it afterwards.
template <class Paint>
void PaintOnCanvas(TCanvas*& current, TCanvas& canvas, const TFont& font, Paint paint) {
    // The previous canvas is saved and restored, on exception too, so nested painting returns to
    // the outer canvas.
    TCanvas* saved = current;
    current = &canvas;
    canvas.SetFont(font);
    try {
        paint();
    } catch (...) {
        current = saved;
        throw;
    }
    current = saved;
}

} // namespace

QZ_CLASS_INFO(TCustomControl, TWinControl) {}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}
TCustomControl::~TCustomControl() = default;

// During PaintTo this returns the canvas being painted; otherwise it returns the one-pixel
// measuring canvas.
TCanvas* TCustomControl::Canvas() {
    return paintCanvas_ ? paintCanvas_ : MeasureCanvas(measureBitmap_, *Font());
}

void TCustomControl::PaintTo(TCanvas& canvas) {
    PaintOnCanvas(paintCanvas_, canvas, *Font(), [this] { Paint(); });
}

QZ_CLASS_INFO(TGraphicControl, TControl) {}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    return paintCanvas_ ? paintCanvas_ : MeasureCanvas(measureBitmap_, *Font());
}

void TGraphicControl::PaintTo(TCanvas& canvas) {
    PaintOnCanvas(paintCanvas_, canvas, *Font(), [this] { Paint(); });
}

} // namespace qz
