/*
 * Implements a group box that takes either a range (two masked edits with begin/end labels and
 * optional lookup buttons) or a list of discrete values (a list view with lookup, delete and clear
 * buttons), or offers a check box to pick between the two. The style and the check box decide
 * which of the two inner panels is shown. LayoutFor positions every inner control and does nothing
 * until the constructor sets built_. Mouse, key and click events of the inner controls are passed
 * on as the panel's own events. On exit, the two range texts are trimmed and swapped when they are
 * out of order for ValueType. The file also registers a code-conversion step for the panel's texts
 * and list.
 */
#include "controls/SelectPnl.h"
#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/vcl/ExtCtrls.h"
#include "support/CodeConverter.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qz {

namespace {

// Entry i of a word list; a list of one entry serves both layouts.
AnsiString WordAt(const TStrings& words, int i) {
    // Example: for the list {"a"}, entry 1 gives "a". An empty list gives "".
    if (i < words.Count()) return words.Get(i);
    return words.Count() > 0 ? words.Get(0) : AnsiString();
}

bool IsDigits(const AnsiString& s) {
    // Only ASCII digits count, and an empty text is never accepted.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal integer with an optional sign.
bool IsWholeNumber(const AnsiString& s) {
    // Examples: "-12" and "+3" pass; a bare "+" leaves "" and fails.
    return IsDigits(!s.empty() && (s[0] == '-' || s[0] == '+') ? s.substr(1) : s);
}

long long ReadInteger(const AnsiString& text) {
    long long v = 0;
    // Text that is not an integer reads as 0.
    return TryStrToInt64(text, v) ? v : 0;
}

// The integer part, a "." and the fraction part of a number text, each part 0 when it is not a
// whole number; the fraction keeps its digits as typed.
AnsiString FloatText(const AnsiString& text) {
    // Examples: " 12 . 5" gives "12.5"; ".5" gives "0.5"; "abc" (no dot) gives "0.0"; "1.2.3" has
    // the fraction "2.3", which is not all digits, and gives "1.0".
    size_t dot = text.find('.');
    AnsiString whole = Trim(text.substr(0, dot));
    AnsiString fraction = dot == AnsiString::npos ? AnsiString() : Trim(text.substr(dot + 1));
    if (!IsWholeNumber(whole)) whole = "0";
    if (!IsDigits(fraction)) fraction = "0";
    return whole + "." + fraction;
}

double ReadFloat(const AnsiString& text) {
    // Reads the leading number of the text; text with no number reads as 0.
    return std::strtod(text.c_str(), nullptr);
}

int CountOf(const AnsiString& sub, const AnsiString& s) {
    int n = 0;
    // Counts matches without overlap: "--" in "---" counts 1.
    for (size_t at = s.find(sub); at != AnsiString::npos; at = s.find(sub, at + sub.size())) ++n;
    return n;
}

} // namespace

// ---- TLumMaskEdit ----

QZ_CLASS_INFO(TLumMaskEdit, TMaskEdit) {}

void TLumMaskEdit::Change() {
    // SetEditMask sets SuppressChange while it rewrites the text, so those rewrites raise no
    // change event.
    if (!SuppressChange) TMaskEdit::Change();
}

// ---- TLumListView ----

QZ_CLASS_INFO(TLumListView, TListView) {}

void TLumListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // A left click takes the focus first. If the list cannot get the focus, the click is not
        // passed on, so the selection does not change.
        if (CanFocus() && !Focused()) SetFocus();
        if (!Focused()) return;
    }
    TListView::MouseDown(button, shift, x, y);
}

// ---- TSelectPanel ----

QZ_CLASS_INFO(TSelectPanel, TGroupBox) {
    b.Property("Style", &TSelectPanel::Style, &TSelectPanel::SetStyle);
    b.Property("UserChoice", &TSelectPanel::UserChoice, &TSelectPanel::SetUserChoice);
    b.Property("HintWord", &TSelectPanel::HintWord, &TSelectPanel::SetHintWord);
    b.Property("UseVertical", &TSelectPanel::UseVertical, &TSelectPanel::SetUseVertical);
    b.Property("BeginWords", &TSelectPanel::BeginWords, &TSelectPanel::SetBeginWords);
    b.Property("FinalWords", &TSelectPanel::FinalWords, &TSelectPanel::SetFinalWords);
    b.Property("CanOpenWin", &TSelectPanel::CanOpenWin, &TSelectPanel::SetCanOpenWin);
    b.Property("GlyphIndex", &TSelectPanel::GlyphIndex, &TSelectPanel::SetGlyphIndex).Default(0);
    b.Property("EditMask", &TSelectPanel::EditMask, &TSelectPanel::SetEditMask);
    b.Property("ValueType", &TSelectPanel::ValueType, &TSelectPanel::SetValueType);
    b.Property("DateType", &TSelectPanel::DateType, &TSelectPanel::SetDateType);
    b.Property("DateSign", &TSelectPanel::DateSign, &TSelectPanel::SetDateSign);
    b.Property("AutoChangeDateSite", &TSelectPanel::AutoChangeDateSite, &TSelectPanel::SetAutoChangeDateSite);
    b.Property("Discard", &TSelectPanel::Discard, &TSelectPanel::SetDiscard);
    b.Property("UseDiscard", &TSelectPanel::UseDiscard, &TSelectPanel::SetUseDiscard);
    b.Property("CheckDuplicate", &TSelectPanel::CheckDuplicate, &TSelectPanel::SetCheckDuplicate);
    b.Property("SortListBox", &TSelectPanel::SortListBox, &TSelectPanel::SetSortListBox);
    b.Property("ChildHints", &TSelectPanel::ChildHints, &TSelectPanel::SetChildHints);
    b.Property("ColumnCaptions", &TSelectPanel::ColumnCaptions, &TSelectPanel::SetColumnCaptions);
    b.Property("Columns", &TSelectPanel::Columns);
    b.Property("Items", &TSelectPanel::Items);
    b.Property("ShowColumnHeader", &TSelectPanel::ShowColumnHeader, &TSelectPanel::SetShowColumnHeader);
    b.Property("ColumnsAutoSize", &TSelectPanel::ColumnsAutoSize, &TSelectPanel::SetColumnsAutoSize);
    b.Property("HideSelection", &TSelectPanel::HideSelection, &TSelectPanel::SetHideSelection);
    b.Property("OtherWidth", &TSelectPanel::OtherWidth, &TSelectPanel::SetOtherWidth);
    b.Property("OtherHeight", &TSelectPanel::OtherHeight, &TSelectPanel::SetOtherHeight);
    b.Event("OnOpenWinClick", &TSelectPanel::OnOpenWinClick);
    b.Event("OnClearClick", &TSelectPanel::OnClearClick);
    b.Event("OnDeleteClick", &TSelectPanel::OnDeleteClick);
    b.Event("OnTypeClick", &TSelectPanel::OnTypeClick);
    b.Event("OnStyleChanging", &TSelectPanel::OnStyleChanging);
    b.Event("OnStyleChange", &TSelectPanel::OnStyleChange);
    b.Event("OnItemSelect", &TSelectPanel::OnItemSelect);
    b.Event("OnItemChange", &TSelectPanel::OnItemChange);
    b.Event("OnItemChanging", &TSelectPanel::OnItemChanging);
    // The inner controls stay unnamed; these entries let tools reach them by name.
    b.Field("CheckBox", &TSelectPanel::CheckBox);
    b.Field("RangePanel", &TSelectPanel::RangePanel);
    b.Field("BeginLabel", &TSelectPanel::BeginLabel);
    b.Field("BeginEdit", &TSelectPanel::BeginEdit);
    b.Field("BeginButton", &TSelectPanel::BeginButton);
    b.Field("EndLabel", &TSelectPanel::EndLabel);
    b.Field("EndEdit", &TSelectPanel::EndEdit);
    b.Field("EndButton", &TSelectPanel::EndButton);
    b.Field("ListPanel", &TSelectPanel::ListPanel);
    b.Field("ListButton", &TSelectPanel::ListButton);
    b.Field("DeleteButton", &TSelectPanel::DeleteButton);
    b.Field("ClearButton", &TSelectPanel::ClearButton);
    b.Field("ListView", &TSelectPanel::ListView);
}

TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner), hintWord_(GB("区间选择")),
      beginWords_(std::make_unique<TStringList>(std::initializer_list<AnsiString>{GB("起"), GB("起")})),
      finalWords_(std::make_unique<TStringList>(std::initializer_list<AnsiString>{GB("止"), GB("止")})),
      childHints_(std::make_unique<TStringList>(std::initializer_list<AnsiString>{
          GB("用户自定输入方式"), GB("区间选择-起始信息"), GB("区间选择-起始信息开窗"),
          GB("区间选择-截止信息"), GB("区间选择-截止信息开窗"), GB("多选-己选择的信息"), GB("多选-信息开窗"),
          GB("多选-删除一笔信息"), GB("多选-删除己选信息")})),
      captions_(std::make_unique<TStringList>()) {
    // The default size; SwapSize later exchanges it with OtherWidth and OtherHeight.
    SetBounds(0, 0, 353, 45);

    CheckBox = new TLumCheckBox(this);
    CheckBox->SetParent(this);
    CheckBox->SetBounds(16, 17, CheckBox->Width(), CheckBox->Height());
    CheckBox->SetCaption(hintWord_);
    // Checked for a panel of a form's design (being designed, or read from a form resource), not for
    // one made at run time; UserChoice starts as the check box does, so both name the same input.
    const bool designed = IsDesigning() || (owner && owner->ComponentState().Contains(csReading));
    CheckBox->SetChecked(designed);
    userChoice_ = designed;

    // The label and edit helpers read RangePanel, and the button helper reads ListPanel, each at
    // call time. That is why RangePanel and ListPanel are created before the controls that go
    // inside them.
    auto panel = [this]() {
        auto* p = new TPanel(this);
        p->SetParent(this);
        p->SetBevelOuter(bvNone);
        p->SetBevelInner(bvNone);
        p->SetCaption(" ");
        return p;
    };
    auto label = [this](const AnsiString& text) {
        auto* l = new TLabel(this);
        l->SetParent(RangePanel);
        l->SetAutoSize(true);
        l->SetCaption(text);
        return l;
    };
    auto edit = [this]() {
        auto* e = new TLumMaskEdit(this);
        e->SetParent(RangePanel);
        e->SetHeight(24);
        e->SetEditMask("");
        e->SetText("");
        return e;
    };
    auto f2Button = [this](TWinControl* parent, bool autoAlign) {
        auto* b = new TF2Button(this);
        b->SetParent(parent);
        b->SetAutoAlign(autoAlign);
        b->SetFlat(true);
        // The buttons start with the glyph index as it stands at construction; SetGlyphIndex
        // updates all three later.
        b->SetGlyphIndex(glyphIndex_);
        b->SetBounds(b->Left(), b->Top(), 23, 23);
        b->SetNumGlyphs(1);
        return b;
    };
    auto speedButton = [this](int glyph, int images) {
        auto* b = new TGSpeedButton(this);
        b->SetParent(ListPanel);
        b->SetFlat(true);
        b->SetGlyphIndex(glyph);
        b->SetNumGlyphs(images);
        b->SetBounds(b->Left(), b->Top(), 23, 23);
        return b;
    };

    RangePanel = panel();
    // The first captions use entry 1, the two-row word; each layout then sets the caption for its
    // own layout.
    BeginLabel = label(WordAt(*beginWords_, 1));
    BeginEdit = edit();
    BeginButton = f2Button(RangePanel, true);
    EndLabel = label(WordAt(*finalWords_, 1));
    EndEdit = edit();
    // Both edits get the same height, which the one-row and two-row layouts rely on when they
    // compute tops and gaps.
    EndEdit->SetHeight(BeginEdit->Height());
    EndButton = f2Button(RangePanel, true);
    ListPanel = panel();
    ListButton = f2Button(ListPanel, false);
    // DeleteButton uses one image and ClearButton two.
    DeleteButton = speedButton(47, 1);
    ClearButton = speedButton(4, 2);
    ListView = new TLumListView(this);
    ListView->SetParent(ListPanel);
    ListView->SetViewStyle(vsReport);
    ListView->SetMultiSelect(true);
    ListView->SetRowSelect(true);
    ListView->SetReadOnly(true);
    ListView->SetShowColumnHeaders(false);
    ListView->SetSortType(stNone);
    ListView->SetCursor(crHandPoint);
    ListView->SetHideSelection(false);

    // The inner controls' events become the panel's.
    const TNotifyEvent click(this, &TSelectPanel::InnerClick), dblClick(this, &TSelectPanel::InnerDblClick);
    const TMouseEvent down(this, &TSelectPanel::InnerMouseDown), up(this, &TSelectPanel::InnerMouseUp);
    const TMouseMoveEvent move(this, &TSelectPanel::InnerMouseMove);
    // Every inner control reports clicks and mouse events to the panel's handlers, which pass them
    // on as the panel's own events.
    for (TControl* c : std::initializer_list<TControl*>{RangePanel, ListPanel, BeginLabel, EndLabel,
                                                        BeginEdit, EndEdit, ListView, CheckBox}) {
        c->OnClick = click;
        c->OnDblClick = dblClick;
        c->OnMouseDown = down;
        c->OnMouseUp = up;
        c->OnMouseMove = move;
    }
    for (TWinControl* c : std::initializer_list<TWinControl*>{BeginEdit, EndEdit, ListView, CheckBox}) {
        c->OnKeyDown = TKeyEvent(this, &TSelectPanel::InnerKeyDown);
        c->OnKeyUp = TKeyEvent(this, &TSelectPanel::InnerKeyUp);
        c->OnKeyPress = TKeyPressEvent(this, &TSelectPanel::InnerKeyPress);
    }
    // This replaces the InnerClick set in the loop above, so check box clicks switch the input
    // mode instead of raising the panel's OnClick.
    CheckBox->OnClick = TNotifyEvent(this, &TSelectPanel::CheckBoxClick);
    for (TControl* c :
         std::initializer_list<TControl*>{BeginButton, EndButton, ListButton, DeleteButton, ClearButton}) {
        c->OnMouseDown = down;
        c->OnMouseUp = up;
        c->OnMouseMove = move;
    }
    for (TControl* c : std::initializer_list<TControl*>{BeginButton, EndButton, ListButton})
        c->OnClick = TNotifyEvent(this, &TSelectPanel::OpenWinClick);
    DeleteButton->OnClick = TNotifyEvent(this, &TSelectPanel::DeleteClick);
    ClearButton->OnClick = TNotifyEvent(this, &TSelectPanel::ClearClick);
    ListView->OnSelectItem = TLVSelectItemEvent(this, &TSelectPanel::ListSelectItem);
    ListView->OnChange = TLVChangeEvent(this, &TSelectPanel::ListChange);
    ListView->OnChanging = TLVChangingEvent(this, &TSelectPanel::ListChanging);
    ListView->OnColumnClick = TLVColumnClickEvent(this, &TSelectPanel::ListColumnClick);

    // Changing the hint list re-applies the hints. The word lists trigger a layout only when they
    // hold at least two entries.
    childHints_->OnChange = [this](TObject*) { ApplyChildHints(); };
    beginWords_->OnChange = [this](TObject*) {
        if (beginWords_->Count() >= 2) ReLayout();
    };
    finalWords_->OnChange = [this](TObject*) {
        if (finalWords_->Count() >= 2) ReLayout();
    };
    ApplyChildHints();
    // built_ is set only now that every inner control exists; LayoutFor returns early before this
    // point.
    built_ = true;
    if (!Designing()) UpdateVisibility(style_);
    ReLayout();
}

TSelectPanel::~TSelectPanel() {
    // The lists outlive this body and their handlers capture this, so the handlers are cleared
    // before the members are destroyed.
    childHints_->OnChange = nullptr;
    beginWords_->OnChange = nullptr;
    finalWords_->OnChange = nullptr;
    built_ = false;
}

bool TSelectPanel::IsRangeInput() const {
    // Range input is in use with sp_Range, or with sp_UserChoice while the check box is checked.
    return style_ == sp_Range || (style_ == sp_UserChoice && CheckBox->Checked());
}

// ---- style, choice and layout

void TSelectPanel::SetStyle(TSelectStyle v) {
    bool accept = true;
    // OnStyleChanging can turn down the change by clearing accept; at design time it is not asked.
    if (OnStyleChanging && !Designing()) OnStyleChanging(this, style_, v, accept);
    if (!accept) return;
    if (!Designing()) UpdateVisibility(v);
    bool parentReading = Parent() && Parent()->ComponentState().Contains(csReading);
    // The size is exchanged only when switching into or out of sp_Range in the one-row layout, and
    // not while loading. Example: at 353x45 with Other 353x120, the panel becomes 353x120 and
    // Other holds 353x45.
    if (v != style_ && (v == sp_Range || style_ == sp_Range) && !useVertical_ && !IsLoading() &&
        !parentReading)
        SwapSize();
    // The layout for the new style runs while style_ still holds the old one; OnStyleChange gets
    // both, and style_ is set last.
    LayoutFor(v);
    if (!Designing()) OnStyleChange(this, style_, v);
    style_ = v;
}

void TSelectPanel::UpdateVisibility(TSelectStyle style) {
    CheckBox->SetVisible(style == sp_UserChoice);
    // Range input is shown for sp_Range, or when the check box is visible and checked; otherwise
    // the list panel is shown.
    bool range = style == sp_Range || (CheckBox->Visible() && CheckBox->Checked());
    RangePanel->SetVisible(range);
    ListPanel->SetVisible(!range);
}

void TSelectPanel::SwapSize() {
    int w = Width(), h = Height();
    // Swaps the current size with the stored Other size, so switching twice restores the first
    // size.
    SetBounds(Left(), Top(), otherWidth_, otherHeight_);
    otherWidth_ = w;
    otherHeight_ = h;
}

void TSelectPanel::SetUserChoice(bool v) {
    // Ignored unless the style is sp_UserChoice. The check box is set and then goes through the
    // same steps as a click.
    if (style_ != sp_UserChoice) return;
    CheckBox->SetChecked(v);
    CheckBoxClick(CheckBox);
}

void TSelectPanel::CheckBoxClick(TObject*) {
    if (style_ != sp_UserChoice) return;
    // userChoice_ decides which inner panel LayoutFor brings to the front. At design time the
    // visibility and OnTypeClick steps are skipped.
    userChoice_ = CheckBox->Checked();
    LayoutFor(sp_UserChoice);
    if (Designing()) return;
    UpdateVisibility(style_);
    OnTypeClick(this);
}

void TSelectPanel::SetUseVertical(bool v) {
    // Only a real change in sp_Range counts; in other styles the setting is ignored.
    if (v == useVertical_ || style_ != sp_Range) return;
    useVertical_ = v;
    if (!IsLoading()) SwapSize();
    ReLayout();
}

void TSelectPanel::ReLayout() {
    LayoutFor(style_);
}

void TSelectPanel::FitCheckBox() {
    TCanvas* c = CheckBox->Canvas();
    TSize s = c->TextExtent(CheckBox->Caption());
    // Sizes the check box to its text plus room for the box. Example: a text of 60x13 gives 84x15.
    CheckBox->SetBounds(CheckBox->Left(), CheckBox->Top(), s.cx + 24, s.cy + 2);
}

void TSelectPanel::LayoutFor(TSelectStyle style) {
    if (!built_) return;
    FitCheckBox();
    const int captionHeight = Canvas()->TextHeight(Caption());
    if (style == sp_UserChoice) {
        CheckBox->SetVisible(true);
        // The check box goes just below the group box caption, and both inner panels take the same
        // rectangle below the check box text. Example: caption height 13 puts the check box at top
        // 14; its text height 13 gives top 14+13+2 = 29. On a 353x100 panel the rectangle is
        // (2,29) at 349x69.
        CheckBox->SetBounds(16, captionHeight + 1, CheckBox->Width(), CheckBox->Height());
        (userChoice_ ? RangePanel : ListPanel)->BringToFront();
        int top = CheckBox->Top() + CheckBox->Canvas()->TextHeight(CheckBox->Caption()) + 2;
        TRect r = Bounds(2, top, Width() - 2 - 2, Height() - top - 2);
        RangePanel->SetBoundsRect(r);
        ListPanel->SetBoundsRect(r);
        // Both panels are laid out (the range in two rows), so flipping the check box needs only
        // visibility changes.
        RangeTwoRows();
        ListLayout();
        return;
    }
    CheckBox->SetVisible(false);
    TPanel* front = style == sp_Range ? RangePanel : ListPanel;
    front->BringToFront();
    int top = captionHeight + 3;
    // Without a check box, the panels start 3 pixels below the caption and leave room for the
    // front panel's bevel.
    TRect r = Bounds(2, top, Width() - 2 - front->BevelWidth() - 2, Height() - top - front->BevelWidth() - 2);
    RangePanel->SetBoundsRect(r);
    ListPanel->SetBoundsRect(r);
    if (style == sp_Discrete)
        ListLayout();
    else if (useVertical_)
        RangeTwoRows();
    else
        RangeOneRow();
}

void TSelectPanel::RangeOneRow() {
    const int width = RangePanel->Width();
    BeginLabel->SetCaption(WordAt(*beginWords_, 0));
    // The edits are centred vertically in the range panel. The two edits share the width left
    // after the labels and any buttons. Example without buttons: width 340, labels 12 wide at left
    // 2 give w = 340-2-12-12-4 = 310, so each edit is 154 wide. With 23-wide buttons: w =
    // 340-2-12-23-12-23-8 = 260, giving 129.
    const int top = (RangePanel->Height() - BeginEdit->Height()) / 2;
    BeginLabel->SetBounds(2, top, BeginLabel->Width(), BeginLabel->Height());
    BeginEdit->SetBounds(BeginLabel->Left() + BeginLabel->Width() + 1, top, BeginEdit->Width(),
                         BeginEdit->Height());
    if (canOpenWin_) {
        int w = width - BeginLabel->Left() - BeginLabel->Width() - BeginButton->Width() - EndLabel->Width() -
                EndButton->Width() - 8;
        BeginEdit->SetWidth(w / 2 - 1);
        BeginButton->SetBounds(BeginEdit->Left() + BeginEdit->Width() + 2, top, BeginButton->Width(),
                               BeginButton->Height());
    } else {
        int w = width - BeginLabel->Left() - BeginLabel->Width() - EndLabel->Width() - 4;
        BeginEdit->SetWidth(w / 2 - 1);
    }
    EndLabel->SetCaption(WordAt(*finalWords_, 0));
    int endLeft = canOpenWin_ ? BeginButton->Left() + BeginButton->Width() + 2
                              : BeginEdit->Left() + BeginEdit->Width() + 4;
    EndLabel->SetBounds(endLeft, top, EndLabel->Width(), EndLabel->Height());
    // EndEdit takes BeginEdit's width, so both halves match.
    EndEdit->SetBounds(EndLabel->Left() + EndLabel->Width() + 2, top, BeginEdit->Width(), EndEdit->Height());
    if (canOpenWin_)
        EndButton->SetBounds(EndEdit->Left() + EndEdit->Width() + 2, top, EndButton->Width(),
                             EndButton->Height());
}

void TSelectPanel::RangeTwoRows() {
    const int width = RangePanel->Width();
    BeginLabel->SetCaption(WordAt(*beginWords_, 1));
    // Leaves three equal gaps above, between and below the two edit rows. Example: height 69 with
    // two 24-high edits gives gap 7, a begin row at 7 and an end row at 7+7+24 = 38.
    const int gap = (RangePanel->Height() - BeginEdit->Height() - EndEdit->Height()) / 3;
    BeginLabel->SetBounds(2, gap, BeginLabel->Width(), BeginLabel->Height());
    const int left = BeginLabel->Left() + BeginLabel->Width() + 2;
    if (canOpenWin_) {
        BeginEdit->SetBounds(left, BeginLabel->Top(),
                             width - BeginLabel->Left() - BeginLabel->Width() - BeginButton->Width() - 4,
                             BeginEdit->Height());
        BeginButton->SetBounds(BeginEdit->Left() + BeginEdit->Width() + 1, BeginLabel->Top(),
                               BeginButton->Width(), BeginButton->Height());
    } else {
        BeginEdit->SetBounds(left, BeginLabel->Top(), width - BeginLabel->Left() - BeginLabel->Width() - 2,
                             BeginEdit->Height());
    }
    EndLabel->SetCaption(WordAt(*finalWords_, 1));
    EndLabel->SetBounds(BeginLabel->Left(), gap + BeginLabel->Top() + BeginEdit->Height(), EndLabel->Width(),
                        EndLabel->Height());
    EndEdit->SetBounds(BeginEdit->Left(), EndLabel->Top(), BeginEdit->Width(), EndEdit->Height());
    if (canOpenWin_)
        EndButton->SetBounds(BeginButton->Left(), EndLabel->Top(), EndButton->Width(), EndButton->Height());
}

void TSelectPanel::ListLayout() {
    // The list view takes the full height of the list panel and leaves a column on the right. The
    // lookup, delete and clear buttons are stacked in that column, in that order from the top.
    ListView->SetBounds(ListView->Left(), 0, ListPanel->Width() - ListView->Left() - ListButton->Width() - 3,
                        ListPanel->Height());
    ListButton->SetBounds(ListView->Width() + 2, ListView->Top(), ListButton->Width(), ListButton->Height());
    DeleteButton->SetBounds(ListButton->Left(), ListButton->Top() + ListButton->Height(),
                            DeleteButton->Width(), DeleteButton->Height());
    ClearButton->SetBounds(ListButton->Left(), DeleteButton->Top() + DeleteButton->Height(),
                           ClearButton->Width(), ClearButton->Height());
}

void TSelectPanel::Resize() {
    TGroupBox::Resize();
    ReLayout();
}

void TSelectPanel::FontChanged() {
    TGroupBox::FontChanged();
    ReLayout();
}

void TSelectPanel::Loaded() {
    TGroupBox::Loaded();
    // After streaming, the loaded style decides visibility; at design time every control stays
    // visible.
    if (!Designing()) UpdateVisibility(style_);
    ReLayout();
}

// ---- texts, pictures and masks

void TSelectPanel::SetHintWord(const AnsiString& v) {
    CheckBox->SetCaption(v);
    // The check box is resized to the new text, but the panels are not laid out again here.
    FitCheckBox();
    hintWord_ = v;
}

void TSelectPanel::SetWords(TStringList& words, TStrings* v, TLabel* label) {
    // A null or empty list is ignored. Only the first two entries are kept: entry 0 for one row,
    // entry 1 for two rows. They are copied before Clear, so passing the panel's own list (as
    // BeginWords returns it) still works.
    if (!v || v->Count() == 0) return;
    std::vector<AnsiString> first{v->Get(0)};
    if (v->Count() > 1) first.push_back(v->Get(1));
    words.BeginUpdate();
    words.Clear();
    for (const AnsiString& w : first) words.Add(w);
    words.EndUpdate();
    // ReLayout, on the next line, sets the caption again for the layout actually in use.
    label->SetCaption(WordAt(words, style_ == sp_UserChoice ? 1 : 0));
    ReLayout();
}

void TSelectPanel::SetBeginWords(TStrings* v) {
    SetWords(*beginWords_, v, BeginLabel);
}

void TSelectPanel::SetFinalWords(TStrings* v) {
    SetWords(*finalWords_, v, EndLabel);
}

void TSelectPanel::SetCanOpenWin(bool v) {
    canOpenWin_ = v;
    // Hides or shows all three lookup buttons; the layouts leave space for the buttons only while
    // canOpenWin_ is set.
    for (TControl* b : std::initializer_list<TControl*>{BeginButton, EndButton, ListButton}) b->SetVisible(v);
    ReLayout();
}

void TSelectPanel::SetGlyphIndex(int v) {
    if (v == glyphIndex_) return;
    glyphIndex_ = v;
    BeginButton->SetGlyphIndex(v);
    // BeginButton is tried first. If a nonzero index leaves it with an empty glyph, all three
    // buttons fall back to index 0.
    if (v != 0 && BeginButton->Glyph()->Empty()) {
        // The picture could not be loaded: no picture on any of the three.
        glyphIndex_ = 0;
        for (TF2Button* b : {BeginButton, EndButton, ListButton}) b->SetGlyphIndex(0);
        return;
    }
    EndButton->SetGlyphIndex(BeginButton->GlyphIndex());
    ListButton->SetGlyphIndex(BeginButton->GlyphIndex());
}

void TSelectPanel::SetEditMask(const AnsiString& v) {
    editMask_ = v;
    // The begin text is cleared before the mask is set, so EmptyMaskText records what an unfilled
    // masked edit shows. OrderRange and ReadRangeDate treat that text as empty. Change events stay
    // suppressed throughout and are turned back on even when an exception is rethrown.
    AnsiString kept = BeginEdit->Text();
    BeginEdit->SuppressChange = true;
    try {
        BeginEdit->SetText("");
        BeginEdit->SetEditMask(v);
        EndEdit->SetEditMask(v);
        EmptyMaskText = BeginEdit->Text();
        BeginEdit->SetText(kept);
    } catch (...) {
        BeginEdit->SuppressChange = false;
        throw;
    }
    BeginEdit->SuppressChange = false;
}

void TSelectPanel::SetChildHints(TStrings* v) {
    // Assign fires the list's change handler, which re-applies the hints. Passing the panel's own
    // list does nothing.
    if (v && v != childHints_.get()) childHints_->Assign(*v);
}

void TSelectPanel::ApplyChildHints() {
    // Hint i goes to control i in this order. Fewer entries leave the later controls' hints
    // unchanged; entries past nine are ignored.
    TControl* const controls[] = {CheckBox, BeginEdit,  BeginButton,  EndEdit,    EndButton,
                                  ListView, ListButton, DeleteButton, ClearButton};
    for (int i = 0; i < 9 && i < childHints_->Count(); ++i)
        if (controls[i]) controls[i]->SetHint(childHints_->Get(i));
}

// ---- the list

TStrings* TSelectPanel::ColumnCaptions() const {
    // Rebuilt from the current columns on every call, into the same list object.
    captions_->Clear();
    for (int i = 0; i < ListView->Columns()->Count(); ++i) captions_->Add(ListView->Column(i)->Caption());
    return captions_.get();
}

void TSelectPanel::SetColumnCaptions(TStrings* v) {
    std::vector<AnsiString> lines;
    // The captions are copied before the columns are cleared. A null list leaves no columns.
    for (int i = 0; v && i < v->Count(); ++i) lines.push_back(v->Get(i));
    TListColumns* columns = ListView->Columns();
    columns->Clear();
    for (const AnsiString& caption : lines) {
        TListColumn* column = columns->Add();
        column->SetCaption(caption);
        // Sized to the caption text.
        column->SetWidth(ListView->Canvas()->TextWidth(caption) + 12);
    }
}

TListColumns* TSelectPanel::Columns() const {
    return ListView->Columns();
}

TListItems* TSelectPanel::Items() const {
    return ListView->Items();
}

bool TSelectPanel::ShowColumnHeader() const {
    return ListView->ShowColumnHeaders();
}

void TSelectPanel::SetShowColumnHeader(bool v) {
    ListView->SetShowColumnHeaders(v);
}

bool TSelectPanel::ColumnsAutoSize() const {
    return ListView->ColumnsAutoSize;
}

void TSelectPanel::SetColumnsAutoSize(bool v) {
    ListView->ColumnsAutoSize = v;
}

bool TSelectPanel::HideSelection() const {
    return ListView->HideSelection();
}

void TSelectPanel::SetHideSelection(bool v) {
    ListView->SetHideSelection(v);
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v) {
    checkDuplicate_ = v;
    // Any check other than cd_None turns on sorting, because RemoveDuplicates compares only
    // neighbouring rows. Duplicates are removed only in list mode.
    if (v != cd_None) SetSortListBox(true);
    if (!IsRangeInput()) RemoveDuplicates();
}

void TSelectPanel::SetSortListBox(bool v) {
    sortListBox_ = v;
    // Turning sorting off also removes the compare handler.
    ListView->OnCompare = v ? TLVCompareEvent(this, &TSelectPanel::ListCompare) : TLVCompareEvent();
    ListView->SetSortType(v ? stText : stNone);
}

int TSelectPanel::CompareRows(TListItem* a, TListItem* b) const {
    auto sub = [](TListItem* row, int k) {
        // A missing subitem compares as "".
        return k - 1 < row->SubItems()->Count() ? row->SubItems()->Get(k - 1) : AnsiString();
    };
    auto compare = [&](int k) {
        return k == 0 ? CompareText(a->Caption(), b->Caption()) : CompareText(sub(a, k), sub(b, k));
    };
    // The keys are compared in this order: column 0 gives caption then column 1; column 1 gives
    // column 1 then caption; column k of 2 or more gives column k, then caption, then column 1.
    // CompareText ignores case, and descending order reverses the sign.
    int order[3] = {0, 1, 0};
    int keys = 2;
    if (SortColumn == 1) {
        order[0] = 1;
        order[1] = 0;
    } else if (SortColumn != 0) {
        order[0] = SortColumn;
        order[1] = 0;
        order[2] = 1;
        keys = 3;
    }
    int result = 0;
    for (int i = 0; i < keys; ++i) {
        result = compare(order[i]);
        if (result != 0) break;
    }
    return SortAscending ? result : -result;
}

void TSelectPanel::SortList() {
    // Sorts the list view with CompareRows.
    ListView->CustomSort([this](TListItem* a, TListItem* b, int) { return CompareRows(a, b); }, 0);
}

void TSelectPanel::RemoveDuplicates() {
    if (checkDuplicate_ == cd_None) return;
    TListItems* rows = ListView->Items();
    // Walks backwards so a deletion does not shift rows not yet checked. Each row's caption is
    // compared with the row above it. Example: A, a, B with cd_CaseInsensitive deletes "a"; with
    // an exact check all three stay.
    for (int i = rows->Count() - 1; i >= 1; --i) {
        AnsiString here = rows->Item(i)->Caption(), above = rows->Item(i - 1)->Caption();
        if (checkDuplicate_ == cd_CaseInsensitive) {
            here = UpperCase(here);
            above = UpperCase(above);
        }
        if (here == above) rows->Delete(i);
    }
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* column) {
    int index = column->Index();
    // Clicking the sorted column again reverses the order; clicking another column sorts ascending
    // by it.
    if (index == SortColumn) {
        SortAscending = !SortAscending;
    } else {
        SortColumn = index;
        SortAscending = true;
    }
    SortList();
}

void TSelectPanel::ListCompare(TObject*, TListItem* item1, TListItem* item2, int, int& compare) {
    compare = CompareRows(item1, item2);
}

// ---- the range on exit

TDateTime TSelectPanel::ReadRangeDate(const AnsiString& text) const {
    // Returns 0 for empty text, unfilled mask text, or no date separator.
    AnsiString t = Trim(text);
    if (t.empty() || t == Trim(EmptyMaskText) || dateSign_.empty()) return 0;
    int signs = CountOf(dateSign_, t);
    // With a single separator, day 01 is added. Example with "/": dt_MMDDYYYY turns "12/2020" into
    // "12/01/2020"; dt_DDMMYYYY turns it into "01/12/2020"; the other types turn "2020/12" into
    // "2020/12/01". Zero separators, or more than two, give 0.
    if (signs == 1) {
        switch (dateType_) {
        case dt_MMDDYYYY: t.insert(std::min<size_t>(2, t.size()), dateSign_ + "01"); break;
        case dt_DDMMYYYY: t = "01" + dateSign_ + t; break;
        default: t += dateSign_ + "01"; break;
        }
    } else if (signs != 2) {
        return 0;
    }
    int parts[3];
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        size_t at = i < 2 ? t.find(dateSign_, from) : AnsiString::npos;
        AnsiString part = Trim(t.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
        // Every part must be a whole number, or the result is 0.
        if (!IsWholeNumber(part)) return 0;
        parts[i] = StrToIntDef(part, 0);
        from = at == AnsiString::npos ? t.size() : at + dateSign_.size();
    }
    int year, month, day;
    switch (dateType_) {
    case dt_MMDDYYYY: year = parts[2], month = parts[0], day = parts[1]; break;
    case dt_DDMMYYYY: year = parts[2], month = parts[1], day = parts[0]; break;
    case dt_YYMMDD:
    // For these two types, 1911 is added to the first part to get the year.
    case dt_YYYMMDD: year = parts[0] + 1911, month = parts[1], day = parts[2]; break;
    default: year = parts[0], month = parts[1], day = parts[2]; break;
    }
    TDateTime date = 0;
    // A date that does not exist (for example, month 13) gives 0.
    return TryEncodeDate(year, month, day, date) ? date : 0;
}

void TSelectPanel::OrderRange() {
    // Both texts are trimmed unless the mask begins with '!'.
    if (editMask_.empty() || editMask_[0] != '!') {
        BeginEdit->SetText(Trim(BeginEdit->Text()));
        EndEdit->SetText(Trim(EndEdit->Text()));
    }
    AnsiString from = BeginEdit->Text(), to = EndEdit->Text();
    // If either text is empty, the range is left as it is.
    if (from.empty() || to.empty()) return;
    auto ordinary = [&] {
        // The unfilled mask text, or the discard value while UseDiscard is set, prevents a swap.
        if (from == EmptyMaskText || to == EmptyMaskText) return false;
        return !(useDiscard_ && (Trim(from) == discard_ || Trim(to) == discard_));
    };
    bool exchange = false;
    switch (valueType_) {
    // Numbers compare as integers; text that is not an integer counts as 0.
    case vt_Number: exchange = ReadInteger(from) > ReadInteger(to); break;
    case vt_String:
    // Strings and times compare as text, character by character.
    case vt_Time: exchange = ordinary() && from > to; break;
    case vt_Date:
        // Dates are reordered only with AutoChangeDateSite. dt_NoneCare compares the texts; other
        // types compare the parsed dates.
        if (autoChangeDateSite_ && ordinary())
            exchange = dateType_ == dt_NoneCare ? from > to : ReadRangeDate(from) > ReadRangeDate(to);
        break;
    case vt_Float:
        // Both float texts are normalized and written back even when no swap follows. Example:
        // "3.5" and "1.25" become begin "1.25" and end "3.5".
        from = FloatText(from);
        to = FloatText(to);
        BeginEdit->SetText(from);
        EndEdit->SetText(to);
        exchange = ReadFloat(from) > ReadFloat(to);
        break;
    default: break;
    }
    if (!exchange) return;
    BeginEdit->SetText(to);
    EndEdit->SetText(from);
}

void TSelectPanel::DoExit() {
    // The range is put in order before the base exit handling, so exit handlers see the final
    // values.
    OrderRange();
    TGroupBox::DoExit();
}

// ---- focus and enabled state

void TSelectPanel::SetFocus() {
    TGroupBox::SetFocus();
    // In list mode, the focus moves on to the list view.
    if (!IsRangeInput() && ListView->CanFocus()) ListView->SetFocus();
}

void TSelectPanel::SetEnabled(bool v) {
    TGroupBox::SetEnabled(v);
    enabled_ = v;
    // Enabling passes to direct children and into the two inner panels, which hold the labels,
    // edits and buttons.
    EnableChildren(this, v);
}

void TSelectPanel::EnableChildren(TWinControl* parent, bool v) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        c->SetEnabled(v);
        if (c == RangePanel || c == ListPanel) EnableChildren(static_cast<TWinControl*>(c), v);
    }
}

// ---- events of the inner controls

bool TSelectPanel::KeepsSender(TObject* sender) const {
    // The list view and edits are reported as themselves. Other inner controls are reported as the
    // panel, with mouse coordinates mapped into it.
    return sender == ListView || sender == BeginEdit || sender == EndEdit;
}

TPoint TSelectPanel::ToPanel(TObject* sender, int x, int y) const {
    auto* c = static_cast<TControl*>(sender);
    // Maps a point through the screen. Example: (5,5) in the check box at (16,17) becomes (21,22)
    // in the panel.
    return ScreenToClient(c->ClientToScreen({x, y}));
}

void TSelectPanel::InnerClick(TObject* Sender) {
    if (OnClick) OnClick(KeepsSender(Sender) ? Sender : this);
}

void TSelectPanel::InnerDblClick(TObject* Sender) {
    if (OnDblClick) OnDblClick(KeepsSender(Sender) ? Sender : this);
}

void TSelectPanel::InnerMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!OnMouseDown) return;
    if (KeepsSender(Sender)) return OnMouseDown(Sender, Button, Shift, X, Y);
    TPoint p = ToPanel(Sender, X, Y);
    OnMouseDown(this, Button, Shift, p.X, p.Y);
}

void TSelectPanel::InnerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!OnMouseUp) return;
    if (KeepsSender(Sender)) return OnMouseUp(Sender, Button, Shift, X, Y);
    TPoint p = ToPanel(Sender, X, Y);
    OnMouseUp(this, Button, Shift, p.X, p.Y);
}

void TSelectPanel::InnerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (!OnMouseMove) return;
    if (KeepsSender(Sender)) return OnMouseMove(Sender, Shift, X, Y);
    TPoint p = ToPanel(Sender, X, Y);
    OnMouseMove(this, Shift, p.X, p.Y);
}

void TSelectPanel::InnerKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // Key events keep the inner control as Sender.
    if (OnKeyDown) OnKeyDown(Sender, Key, Shift);
}

void TSelectPanel::InnerKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(Sender, Key, Shift);
}

void TSelectPanel::InnerKeyPress(TObject* Sender, char& Key) {
    if (OnKeyPress) OnKeyPress(Sender, Key);
}

void TSelectPanel::OpenWinClick(TObject* Sender) {
    if (Designing()) return;
    // Each begin or end button targets its own edit; any other sender targets the list view.
    TWinControl* target = Sender == BeginButton ? static_cast<TWinControl*>(BeginEdit)
                          : Sender == EndButton ? static_cast<TWinControl*>(EndEdit)
                                                : static_cast<TWinControl*>(ListView);
    if (target->CanFocus()) target->SetFocus();
    if (auto* window = dynamic_cast<TWinControl*>(Owner()))
        SendMessage(window->Handle(), WM_OPENWINDOW, 0, reinterpret_cast<LPARAM>(target));
    OnOpenWinClick(this, target);
}

void TSelectPanel::DeleteClick(TObject*) {
    if (Designing()) return;
    bool accept = true;
    // OnDeleteClick can cancel the deletion by clearing accept.
    OnDeleteClick(this, accept);
    if (!accept) return;
    TListItems* rows = ListView->Items();
    // Deletes the selected rows, going backwards so indexes stay valid.
    for (int i = rows->Count() - 1; i >= 0; --i)
        if (rows->Item(i)->Selected()) rows->Delete(i);
}

void TSelectPanel::ClearClick(TObject*) {
    if (Designing()) return;
    ListView->ClearRows();
    if (ListView->CanFocus()) ListView->SetFocus();
    OnClearClick(this);
}

void TSelectPanel::ListSelectItem(TObject*, TListItem* Item, bool Selected) {
    // Passes -1 as the index when there is no item.
    if (OnItemSelect) OnItemSelect(ListView, Item, Item ? Item->Index() : -1, Selected);
}

void TSelectPanel::ListChange(TObject* Sender, TListItem* Item, TItemChange Change) {
    OnItemChange(Sender, Item, Change);
}

void TSelectPanel::ListChanging(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange) {
    OnItemChanging(Sender, Item, Change, AllowChange);
}

} // namespace qz

// The code converter's class step for the panel: its hints, begin and end words and the rows and
// columns of its list.
namespace qz {

namespace {

void ConvertLines(TCodeConverter& converter, TStrings* lines, Byte direction,
                  void (TSelectPanel::*set)(TStrings*), TSelectPanel* panel) {
    // The converted entries go into a new list that the setter copies from; the setter keeps only
    // the first two.
    TStringList converted;
    for (int i = 0; i < lines->Count(); ++i)
        converted.Add(converter.ConvertValue(direction, Variant(lines->Get(i))).AsString());
    (panel->*set)(&converted);
}

void ConvertSelectPanel(TCodeConverter& converter, TComponent* component, Byte direction) {
    // Only components that pass the type check registered below reach this step, so the cast
    // always matches.
    auto* panel = static_cast<TSelectPanel*>(component);
    TStrings* hints = panel->ChildHints();
    // The hints are converted in place. Handing the same list back to SetChildHints then does
    // nothing.
    for (int i = 0; i < hints->Count(); ++i)
        hints->Put(i, converter.ConvertValue(direction, Variant(hints->Get(i))).AsString());
    panel->SetChildHints(hints);
    ConvertLines(converter, panel->BeginWords(), direction, &TSelectPanel::SetBeginWords, panel);
    ConvertLines(converter, panel->FinalWords(), direction, &TSelectPanel::SetFinalWords, panel);
    panel->SetHintWord(converter.ConvertValue(direction, Variant(panel->HintWord())).AsString());
    if (panel->ListView) converter.ConvertListView(panel->ListView, direction);
}

} // namespace

void RegisterSelectPanelConversion() {
    // Registers the type check for TSelectPanel together with the conversion function.
    TCodeConverter::SetSelectPanelStep(
        {[](const TComponent* c) { return dynamic_cast<const TSelectPanel*>(c) != nullptr; },
         &ConvertSelectPanel});
}

} // namespace qz
