/*
 * Implements the list view: a column collection, the items it owns as raw pointers in one vector,
 * and the control, which keeps selection, focus, in-place edit and sort state and paints rows in a
 * report layout. Item setters reach the view through ListView(). They raise OnChanging, OnChange
 * and OnSelectItem, may re-sort through SortIfNeeded, and call ItemsChanged, which counts the
 * change and repaints. Sorting reorders items_->items_ in place, and BeginUpdate/EndUpdate defer a
 * needed sort to the last EndUpdate through sortPending_. Mouse and key handlers turn input into
 * selection, focus, check and edit calls. Edited text stays in editText_ until EndEdit passes it
 * to SetCaption.
 */
#include "platform/vcl/ListView.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Canvas.h"
#include <algorithm>

namespace qz {

// ---- columns

QZ_CLASS_INFO(TListColumn, TCollectionItem) {
    // The defaults here match the member initializers in the class: width 50, image index -1, and
    // 0 or false elsewhere.
    b.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
    b.Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).Default(false);
    b.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    b.Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1);
    b.Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth).Default(0);
    b.Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth).Default(0);
    b.Property("Tag", &TListColumn::Tag, &TListColumn::SetTag).Default(0);
    b.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

void TListColumn::SetCaption(const AnsiString& v) {
    caption_ = v;
    Changed();
}

// Bounds of 0 mean unbounded. With min 20 and max 100, 150 becomes 100 and 5 becomes 20. Max is
// applied last, so with min 80 and max 60, 70 first rises to 80 and then drops to 60.
void TListColumn::SetWidth(int v) {
    if (minWidth_ > 0 && v < minWidth_) v = minWidth_;
    if (maxWidth_ > 0 && v > maxWidth_) v = maxWidth_;
    width_ = v;
    Changed();
}

void TListColumn::SetAlignment(TAlignment v) {
    alignment_ = v;
    Changed();
}

void TListColumn::SetAutoSize(bool v) {
    autoSize_ = v;
    Changed();
}

QZ_CLASS_INFO(TListColumns, TCollection) {}

// The collection creates TListColumn items. The owner may be null, and then Update reports to no
// view.
TListColumns::TListColumns(TListView* owner) : TCollection(TListColumn::StaticClass()), view_(owner) {}

TPersistent* TListColumns::GetOwner() const {
    return view_;
}

// The base update runs first, then the view counts the change and repaints.
void TListColumns::Update(TCollectionItem* item) {
    TCollection::Update(item);
    if (view_) view_->ItemsChanged();
}

// ---- items

QZ_CLASS_INFO(TListItem, TPersistent) {}

// Any edit of the sub-item texts counts as an item change. Capturing this holds because subItems_
// is owned by the item and dies with it.
TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {
    subItems_->OnChange = [this](TObject*) {
        if (TListView* v = ListView()) v->ItemsChanged();
    };
}

TListItem::~TListItem() = default;

// Null for an item with no owner, or when the owner has no view.
TListView* TListItem::ListView() const {
    return owner_ ? owner_->view_ : nullptr;
}

// A linear pointer search over the owner's vector, so the cost grows with the item count. It
// returns -1 when there is no owner.
int TListItem::Index() const {
    return owner_ ? owner_->IndexOf(this) : -1;
}

// Equal text returns early, so no event, sort or change count follows. OnChange fires before the
// sort may move the item.
void TListItem::SetCaption(const AnsiString& v) {
    if (v == caption_) return;
    caption_ = v;
    if (TListView* view = ListView()) {
        view->OnChange(view, this, ctText);
        view->SortIfNeeded(true, false);
        view->ItemsChanged();
    }
}

void TListItem::SetSubItems(TStrings* v) {
    // Null empties the sub-items instead of copying.
    if (v)
        subItems_->Assign(*v);
    else
        subItems_->Clear();
}

void TListItem::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    if (TListView* view = ListView()) {
        view->OnChange(view, this, ctImage);
        view->Invalidate();
    }
}

// Unlike the image index, there is no equality check and no OnChange event, only a repaint.
void TListItem::SetStateIndex(int v) {
    stateIndex_ = v;
    if (TListView* view = ListView()) view->Invalidate();
}

// Without a view, or while loading, the flag is set silently and the call succeeds. Otherwise a
// refusal from OnChanging leaves the flag unchanged and returns false. ask=false is for callers
// that have already asked. OnSelectItem fires only when the flag is this item's selected_.
bool TListItem::ChangeState(bool* flag, bool value, bool ask) {
    TListView* view = ListView();
    if (!view || view->IsLoading()) {
        *flag = value;
        return true;
    }
    bool allow = true;
    if (ask) view->OnChanging(view, this, ctState, allow);
    if (!allow) return false;
    *flag = value;
    view->OnChange(view, this, ctState);
    if (flag == &selected_) view->OnSelectItem(view, this, value);
    view->Invalidate();
    return true;
}

void TListItem::SetChecked(bool v) {
    // Only a real change goes through ChangeState, so OnChanging can refuse a check toggle.
    if (v != checked_) ChangeState(&checked_, v);
}

void TListItem::SetSelected(bool v) {
    if (v == selected_) return;
    TListView* view = ListView();
    if (v && view && !view->multiSelect_ && !view->IsLoading()) {
        // The new item is asked first; a refusal keeps the old selection.
        bool allow = true;
        view->OnChanging(view, this, ctState, allow);
        if (!allow) return;
        // Each deselection asks OnChanging for that item in turn, in list order.
        for (TListItem* other : owner_->items_)
            if (other != this && other->selected_) other->ChangeState(&other->selected_, false);
        // This item was already asked above, so it is not asked again.
        ChangeState(&selected_, true, false);
        return;
    }
    // Multi-selection, deselection, no view, or loading: a plain state change.
    ChangeState(&selected_, v);
}

bool TListItem::Focused() const {
    TListView* view = ListView();
    return view && view->focused_ == this;
}

void TListItem::SetFocused(bool v) {
    TListView* view = ListView();
    if (!view) return;
    // Clearing focus only acts when this item holds it, so it leaves another item's focus alone.
    if (v)
        view->SetItemFocused(this);
    else if (view->focused_ == this)
        view->SetItemFocused(nullptr);
}

void TListItem::SetData(void* v) {
    data_ = v;
    // A data change may re-sort for stData or stBoth. It raises no OnChange and does not count a
    // change.
    if (TListView* view = ListView()) view->SortIfNeeded(false, true);
}

bool TListItem::EditCaption() {
    TListView* view = ListView();
    // Read-only lists never start an edit.
    if (!view || view->readOnly_) return false;
    // A running edit, even on this item, is committed before OnEditing is asked, so a refusal
    // still leaves the earlier edit ended.
    if (view->editing_) view->EndEdit(false);
    bool allow = true;
    view->OnEditing(view, this, allow);
    if (!allow) return false;
    view->editing_ = this;
    view->editText_ = caption_;
    // The first typed key replaces the whole text (see KeyPress).
    view->editAll_ = true;
    return true;
}

void TListItem::CancelEdit() {
    TListView* view = ListView();
    if (view && view->editing_ == this) view->EndEdit(true);
}

void TListItem::Delete() {
    // An item with no owner ignores Delete.
    if (owner_) owner_->Delete(Index());
}

QZ_CLASS_INFO(TListItems, TPersistent) {
    b.Public().Property("Count", &TListItems::Count);
    b.Public().Property("Text", &TListItems::Text);
}

// Items "A" with sub-items "x" and "y", and "B" with none, give "A|x|y; B".
AnsiString TListItems::Text() const {
    AnsiString text;
    for (const TListItem* item : items_) {
        if (!text.empty()) text += "; ";
        text += item->Caption();
        for (int i = 0; i < item->SubItems()->Count(); ++i) text += "|" + item->SubItems()->Get(i);
    }
    return text;
}

TListItems::~TListItems() {
    for (TListItem* item : items_) delete item;
}

TListItem* TListItems::Item(int index) const {
    // For example, index 3 in a list of three throws with "(3)" in the message.
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

TListItem* TListItems::Insert(int index) {
    // -5 becomes 0, and 99 on three items becomes 3, which appends. Inserting never sorts.
    index = std::clamp(index, 0, Count());
    auto* item = new TListItem(this);
    items_.insert(items_.begin() + index, item);
    if (view_) {
        // OnInsert fires once the item is in the vector, so the handler sees its index.
        view_->OnInsert(view_, item);
        view_->ItemsChanged();
    }
    return item;
}

void TListItems::Delete(int index) {
    // A bad index throws here, before any event.
    TListItem* item = Item(index);
    if (view_) view_->ItemDeleting(item);
    // The deletion handler may have moved items.
    const bool still = index < Count() && items_[index] == item;
    // The position is checked again and falls back to a search by pointer.
    items_.erase(items_.begin() + (still ? index : IndexOf(item)));
    delete item;
    if (view_) view_->ItemsChanged();
}

void TListItems::Clear() {
    BeginUpdate();
    while (!items_.empty()) Delete(Count() - 1);
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TListItems::BeginUpdate() {
    // Calls nest by count, and only the outermost EndUpdate acts.
    ++updateCount_;
}

void TListItems::EndUpdate() {
    // A call at count 0 is ignored. For Begin, Begin, End, End: the first End leaves 1 and
    // returns, and the second reaches 0, runs any pending sort and repaints.
    if (updateCount_ == 0 || --updateCount_ > 0 || !view_) return;
    if (view_->sortPending_) {
        view_->sortPending_ = false;
        view_->AlphaSort();
    }
    view_->Invalidate();
}

// ---- the view

QZ_CLASS_INFO(TListView, TCustomControl) {
    // These defaults match the member initializers of TListView.
    b.Property("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes).Default(false);
    b.Property("ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick).Default(true);
    b.Property("Columns", &TListView::Columns);
    b.Property("GridLines", &TListView::GridLines, &TListView::SetGridLines).Default(false);
    b.Property("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection).Default(true);
    // Image lists are held as plain components. TypeName gives the type the property shows.
    b.Property("LargeImages", &TListView::LargeImages, &TListView::SetLargeImages)
        .TypeName("TCustomImageList");
    b.Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(false);
    b.Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(false);
    b.Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(false);
    b.Property("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders)
        .Default(true);
    b.Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages)
        .TypeName("TCustomImageList");
    b.Property("SortType", &TListView::SortType, &TListView::SetSortType).Default(stNone);
    b.Property("StateImages", &TListView::StateImages, &TListView::SetStateImages)
        .TypeName("TCustomImageList");
    b.Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
    b.Event("OnChange", &TListView::OnChange);
    b.Event("OnChanging", &TListView::OnChanging);
    b.Event("OnColumnClick", &TListView::OnColumnClick);
    b.Event("OnCompare", &TListView::OnCompare);
    b.Event("OnDeletion", &TListView::OnDeletion);
    b.Event("OnEdited", &TListView::OnEdited);
    b.Event("OnEditing", &TListView::OnEditing);
    b.Event("OnInsert", &TListView::OnInsert);
    b.Event("OnSelectItem", &TListView::OnSelectItem);
    b.Public().Property("ItemIndex", &TListView::ItemIndex, &TListView::SetItemIndex);
    b.Property("Items", &TListView::Items);
    b.Property("SelCount", &TListView::SelCount);
}

// Columns and items get this view as owner, which is how their changes come back here.
TListView::TListView(TComponent* owner)
    : TCustomControl(owner), columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)) {
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
}

TListView::~TListView() {
    // Items go without deletion events.
    items_.reset();
    columns_.reset();
}

void TListView::SetViewStyle(TViewStyle v) {
    viewStyle_ = v;
    Invalidate();
}

void TListView::SetMultiSelect(bool v) {
    // Turning it on changes no selection. Turning it off keeps the first selected item in list
    // order, and each later one goes through ChangeState with its events.
    if (v == multiSelect_) return;
    multiSelect_ = v;
    if (!v) {
        bool first = true;
        for (TListItem* item : items_->items_) {
            if (!item->selected_) continue;
            if (first)
                first = false;
            else
                item->ChangeState(&item->selected_, false);
        }
    }
}

void TListView::SetCheckboxes(bool v) {
    checkboxes_ = v;
    Invalidate();
}

void TListView::SetSortType(TSortType v) {
    if (v == sortType_) return;
    sortType_ = v;
    // Any type other than stNone sorts through AlphaSort at once, except while loading. stNone
    // keeps the current order.
    if (v != stNone && !IsLoading()) AlphaSort();
}

namespace {
// Moves the free notification from the old component to the new one, so Notification can clear the
// field when the component is destroyed.
void SetRef(TComponent* self, TComponent*& field, TComponent* v) {
    if (field) field->RemoveFreeNotification(self);
    field = v;
    if (v) v->FreeNotification(self);
}
} // namespace

void TListView::SetSmallImages(TComponent* v) {
    SetRef(this, smallImages_, v);
}
void TListView::SetLargeImages(TComponent* v) {
    SetRef(this, largeImages_, v);
}
void TListView::SetStateImages(TComponent* v) {
    SetRef(this, stateImages_, v);
}

void TListView::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // One component may fill several fields, so every field is checked.
    if (operation != opRemove) return;
    if (component == smallImages_) smallImages_ = nullptr;
    if (component == largeImages_) largeImages_ = nullptr;
    if (component == stateImages_) stateImages_ = nullptr;
}

TListItem* TListView::Selected() const {
    // A null start with sdAll scans forward from index 0, so this is the first selected item in
    // list order.
    return GetNextItem(nullptr, sdAll, {isSelected});
}

// Null clears every selection. With single selection, the item's own SetSelected deselects the
// others. With multi-selection, the others are deselected first.
void TListView::SetSelected(TListItem* item) {
    if (!item) {
        ClearSelection();
        return;
    }
    if (!multiSelect_) {
        item->SetSelected(true);
        return;
    }
    for (TListItem* other : items_->items_)
        if (other != item && other->selected_) other->ChangeState(&other->selected_, false);
    item->SetSelected(true);
}

int TListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](TListItem* i) { return i->selected_; }));
}

void TListView::SetItemFocused(TListItem* item) {
    // An item from another list is ignored. Null clears the focus.
    if (item && item->owner_ != items_.get()) return;
    focused_ = item;
    Invalidate();
}

int TListView::ItemIndex() const {
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int index) {
    // Out-of-range indexes, -1 included, clear the selection instead of throwing.
    SetSelected(index >= 0 && index < items_->Count() ? items_->Item(index) : nullptr);
}

void TListView::ClearSelection() {
    // Each item goes through ChangeState, so OnChanging may keep one selected.
    for (TListItem* item : items_->items_)
        if (item->selected_) item->ChangeState(&item->selected_, false);
}

void TListView::SelectAll() {
    // Does nothing under single selection.
    if (!multiSelect_) return;
    for (TListItem* item : items_->items_)
        if (!item->selected_) item->ChangeState(&item->selected_, true);
}

TListItem* TListView::GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states) const {
    const auto& list = items_->items_;
    int n = static_cast<int>(list.size());
    // Only sdLeft and sdAbove go backward. sdAll and the others go forward.
    bool back = direction == sdAbove || direction == sdLeft;
    // Without a start, the index sits just outside the list, so the first step lands on the last
    // or the first item. A start not in the list gives -1, so a forward scan begins at 0.
    int i = start ? items_->IndexOf(start) : (back ? n : -1);
    for (i += back ? -1 : 1; i >= 0 && i < n; i += back ? -1 : 1) {
        TListItem* item = list[i];
        // Only isSelected and isFocused filter. An empty set returns the next item. For example,
        // with start at index 2 and sdAbove, indexes 1 and then 0 are checked.
        if (states.Contains(isSelected) && !item->selected_) continue;
        if (states.Contains(isFocused) && item != focused_) continue;
        return item;
    }
    return nullptr;
}

TListItem* TListView::FindCaption(int startIndex, const AnsiString& value, bool partial, bool inclusive,
                                  bool wrap) const {
    int n = items_->Count();
    if (n == 0) return nullptr;
    // With 4 items, start 2, not inclusive and wrap on, indexes 3, 0, 1 and 2 are checked. Without
    // wrap, only 3 is checked before returning nullptr.
    int first = inclusive ? startIndex : startIndex + 1;
    for (int k = 0; k < n; ++k) {
        int i = first + k;
        if (i >= n) {
            if (!wrap) return nullptr;
            i -= n;
        }
        // A negative position is skipped but still counts toward the n tries.
        if (i < 0) continue;
        const AnsiString& c = items_->Item(i)->Caption();
        // A prefix match compares the caption's first value.size() characters without case. A
        // caption shorter than value is compared whole, so it cannot match.
        if (partial ? SameText(c.substr(0, value.size()), value) : SameText(c, value)) return items_->Item(i);
    }
    return nullptr;
}

bool TListView::AlphaSort() {
    return CustomSort(nullptr, 0);
}

int TListView::CompareItems(TListItem* a, TListItem* b, int data) {
    if (OnCompare) {
        // A handler that leaves r unset makes the items equal.
        int r = 0;
        OnCompare(this, a, b, data, r);
        return r;
    }
    int r = CompareText(a->caption_, b->caption_);
    // Ties without case fall back to byte order. "abc" and "ABC" compare equal first, then 'A'
    // (65) sorts before 'a' (97).
    return r != 0 ? r : a->caption_.compare(b->caption_);
}

void TListView::ItemsChanged() {
    ++changes_;
    Invalidate();
}

bool TListView::SortsOnTextChange() const {
    // True only for stText or stBoth, outside updates and loading.
    return (sortType_ == stText || sortType_ == stBoth) && !items_->Updating() && !IsLoading();
}

int TListView::SettleItem(int index) {
    std::vector<TListItem*>& items = items_->items_;
    // Item throws on a bad index.
    TListItem* item = items_->Item(index);
    const auto less = [&](TListItem* x, TListItem* y) { return CompareItems(x, y, 0) < 0; };
    const auto at = items.begin() + index;
    // Every other item is in order: the item stays among its equals, or moves by a rotation that
    // shifts only the items it passes.
    ptrdiff_t place = index;
    // For [a,c,d,b] at index 3: b is less than d, so upper_bound over [a,c,d] gives 1. For
    // [c,a,b,d] at index 0: a is less than c, so lower_bound over [a,b,d] finds d at 3, and the
    // place is 2.
    if (at != items.begin() && less(item, *(at - 1)))
        place = std::upper_bound(items.begin(), at, item, less) - items.begin();
    else if (at + 1 != items.end() && less(*(at + 1), item))
        place = std::lower_bound(at + 1, items.end(), item, less) - items.begin() - 1;
    // The left rotation turns [a,c,d,b] into [a,b,c,d]. The right rotation turns [c,a,b,d] into
    // [a,b,c,d].
    if (place < index)
        std::rotate(items.begin() + place, at, at + 1);
    else if (place > index)
        std::rotate(at, at + 1, items.begin() + place + 1);
    if (place != index) ItemsChanged();
    return static_cast<int>(place);
}

bool TListView::CustomSort(const TLVCompare& compare, int data) {
    // The guard makes a nested sort, for example from a compare handler, return false.
    // SortIfNeeded also stays quiet while it is set.
    if (sorting_) return false;
    sorting_ = true;
    auto cmp = [&](TListItem* a, TListItem* b) -> int {
        return compare ? compare(a, b, data) : CompareItems(a, b, data);
    };
    try {
        // A stable sort keeps equal items in their present order.
        std::stable_sort(items_->items_.begin(), items_->items_.end(),
                         [&](TListItem* a, TListItem* b) { return cmp(a, b) < 0; });
    } catch (...) {
        // The flag is cleared before rethrowing, so later sorts are not blocked.
        sorting_ = false;
        throw;
    }
    sorting_ = false;
    // A change is counted even when nothing moved.
    ItemsChanged();
    return true;
}

void TListView::SortIfNeeded(bool textChanged, bool dataChanged) {
    if (sorting_ || IsLoading()) return;
    // While held, the skip is noted before checking whether a sort is needed at all.
    if (sortHeld_) {
        sortSkipped_ = true;
        return;
    }
    // With stData, a text change alone does not sort.
    bool need = (textChanged && (sortType_ == stText || sortType_ == stBoth)) ||
                (dataChanged && (sortType_ == stData || sortType_ == stBoth));
    if (!need) return;
    // Inside an update the sort waits for the last EndUpdate.
    if (items_->Updating())
        sortPending_ = true;
    else
        AlphaSort();
}

void TListView::ItemDeleting(TListItem* item) {
    // The pointers are cleared before OnDeletion, so the view keeps none to an item about to be
    // freed.
    if (editing_ == item) editing_ = nullptr;
    if (focused_ == item) focused_ = nullptr;
    OnDeletion(this, item);
}

void TListView::EndEdit(bool cancel) {
    TListItem* item = editing_;
    if (!item) return;
    // Cleared before the events, so a nested EndEdit returns at once and handlers see no edit
    // running.
    editing_ = nullptr;
    if (cancel) return;
    AnsiString s = editText_;
    OnEdited(this, item, s);
    // OnEdited may have deleted the item, so the caption is set only if it is still listed.
    if (items_->IndexOf(item) >= 0) item->SetCaption(s);
}

void TListView::ClickColumn(int index) {
    // Ignored when column clicks are off or the index is out of range.
    if (!columnClick_ || index < 0 || index >= columns_->Count()) return;
    OnColumnClick(this, columns_->Items(index));
}

int TListView::RowHeight() {
    // With a text height of 13, rows are 17 pixels and the header is 19.
    return Canvas()->TextHeight("Wg") + 4;
}

// Zero outside the report view or when headers are hidden.
int TListView::HeaderHeight() {
    return viewStyle_ == vsReport && showColumnHeaders_ ? Canvas()->TextHeight("Wg") + 6 : 0;
}

TRect TListView::ItemRect(int index) {
    // Rows count from topIndex_. With header 19, rows of 17 and topIndex_ 2, index 5 gets top
    // 19+3*17 = 70, and a row above the top gets a negative top.
    int top = HeaderHeight() + (index - topIndex_) * RowHeight();
    int right = Width();
    // In report view the row ends at the sum of the column widths, otherwise at the client width.
    if (viewStyle_ == vsReport && columns_->Count() > 0) {
        right = 0;
        for (int i = 0; i < columns_->Count(); ++i) right += columns_->Items(i)->Width();
    }
    return Rect(0, top, right, top + RowHeight());
}

TListItem* TListView::GetItemAt(int x, int y) {
    if (y < HeaderHeight()) return nullptr;
    // y = 70 with header 19 and row 17 gives (70-19)/17 = 3 rows below topIndex_.
    int index = topIndex_ + (y - HeaderHeight()) / RowHeight();
    if (index < 0 || index >= items_->Count()) return nullptr;
    // A click right of the last report column misses every row.
    return ItemRect(index).Contains({x, y}) ? items_->Item(index) : nullptr;
}

int TListView::VisibleRowCount() {
    // Counts whole rows only, never below 0.
    return std::max(0, (Height() - HeaderHeight()) / RowHeight());
}

void TListView::Scroll(int dx, int dy) {
    // dy is in pixels and becomes whole rows, truncated toward zero: -40 with rows of 17 moves up
    // 2. The result stays between 0 and the last item, and the max with 1 avoids dividing by zero.
    topIndex_ = std::clamp(topIndex_ + dy / std::max(RowHeight(), 1), 0, std::max(items_->Count() - 1, 0));
    Invalidate();
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus() && !Focused()) SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
    // A header click never reaches item selection. Clicks right of the last column do nothing.
    if (viewStyle_ == vsReport && y < HeaderHeight()) {
        int left = 0;
        for (int i = 0; i < columns_->Count(); ++i) {
            int w = columns_->Items(i)->Width();
            if (x >= left && x < left + w) {
                if (button == mbLeft) ClickColumn(i);
                return;
            }
            left += w;
        }
        return;
    }
    TListItem* item = GetItemAt(x, y);
    if (!item) {
        // A click on empty space clears the selection unless Ctrl is held.
        if (button == mbLeft && !shift.Contains(ssCtrl)) ClearSelection();
        return;
    }
    // The hit zone of 16 pixels covers the box drawn from 2 to 14. The click still goes on to
    // select.
    if (checkboxes_ && button == mbLeft && x < 16) item->SetChecked(!item->Checked());
    // A second click on the selected item edits its caption.
    bool again = button == mbLeft && !shift.Contains(ssDouble) && !shift.Contains(ssCtrl) &&
                 !shift.Contains(ssShift) && item->Selected() && item == focused_ && SelCount() == 1;
    // While an edit runs, a repeat click falls through to the selection code instead.
    if (again && !editing_) {
        item->EditCaption();
        return;
    }
    // Ctrl toggles under multi-selection. Otherwise the item is selected alone unless it already
    // is the only selection. Focus follows the click either way.
    if (multiSelect_ && shift.Contains(ssCtrl))
        item->SetSelected(!item->Selected());
    else if (!item->Selected() || SelCount() > 1)
        SetSelected(item);
    SetItemFocused(item);
}

bool TListView::WantsKey(Word key, TShiftState shift) const {
    // Claims every key while editing, otherwise only the navigation keys handled below.
    if (editing_) return true;
    return key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
           key == VK_NEXT || key == VK_LEFT || key == VK_RIGHT;
}

void TListView::KeyDown(Word& key, TShiftState shift) {
    if (editing_) {
        if (key == VK_RETURN || key == VK_ESCAPE) {
            // The character that Enter or Esc still generates is swallowed in KeyPress.
            swallowChar_ = true;
            EndEdit(key == VK_ESCAPE);
        }
        // Every key is consumed while editing.
        key = 0;
        return;
    }
    TCustomControl::KeyDown(key, shift);
    int n = items_->Count();
    if (n == 0 || key == 0) return;
    // Focus comes first, then the selected index, then -1. Up or Down with -1 goes to item 0.
    int cur = focused_ ? focused_->Index() : ItemIndex();
    int next = cur;
    switch (key) {
    case VK_UP:
    case VK_LEFT: next = cur < 0 ? 0 : std::max(cur - 1, 0); break;
    case VK_DOWN:
    case VK_RIGHT: next = cur < 0 ? 0 : std::min(cur + 1, n - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    // Pages step by one less than the visible rows, at least 1. With 10 rows visible, 25 goes to
    // 16.
    case VK_PRIOR: next = std::max(cur - std::max(VisibleRowCount() - 1, 1), 0); break;
    case VK_NEXT: next = std::min(cur + std::max(VisibleRowCount() - 1, 1), n - 1); break;
    case VK_SPACE:
        // Space toggles the focused item's check and returns before key = 0.
        if (checkboxes_ && focused_) focused_->SetChecked(!focused_->Checked());
        return;
    default: return;
    }
    // Home on an already selected first item raises no events.
    if (next != cur || !items_->Item(next)->Selected()) {
        SetSelected(items_->Item(next));
        SetItemFocused(items_->Item(next));
    }
    key = 0;
}

void TListView::KeyPress(char& key) {
    // Drops the one character left over from the key that ended the edit.
    if (swallowChar_) {
        swallowChar_ = false;
        key = 0;
        return;
    }
    if (!editing_) {
        TCustomControl::KeyPress(key);
        return;
    }
    auto ch = static_cast<unsigned char>(key);
    // The first key replaces the text, selected as a whole when the edit starts.
    if (editAll_ && (key == '\b' || ch >= 0x20)) {
        editAll_ = false;
        editText_.clear();
    }
    if (key == '\b') {
        // A double-byte character goes as a whole: the last character starts after the lead bytes
        // before it have taken their trail bytes.
        size_t last = 0;
        // For bytes 0x41 0x82 0x60, i steps 0 then 1, and last = 1 removes both trail-paired
        // bytes. An empty text erases from 0, which changes nothing.
        for (size_t i = 0; i < editText_.size(); i += static_cast<unsigned char>(editText_[i]) >= 0x81 ? 2 : 1)
            last = i;
        editText_.erase(last);
    } else if (ch >= 0x20 && ch != 0x7F) {
        editText_ += key;
    }
    key = 0;
    Invalidate();
}

void TListView::DoExit() {
    // Leaving commits the edit rather than cancelling it.
    if (editing_) EndEdit(false);
    TCustomControl::DoExit();
}

void TListView::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    const bool report = viewStyle_ == vsReport;
    if (report && showColumnHeaders_) {
        // Each header caption is inset 4 pixels and ellipsized to its column width.
        int left = 0, h = HeaderHeight();
        for (int i = 0; i < columns_->Count(); ++i) {
            TListColumn* col = columns_->Items(i);
            TRect r = Rect(left, 0, left + col->Width(), h);
            c->Brush().SetColor(clBtnFace);
            c->FillRect(r);
            c->Brush().SetStyle(bsClear);
            TRect t = InflateRect(r, -4, 0);
            c->DrawText(col->Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            left += col->Width();
        }
    }
    for (int i = topIndex_; i < items_->Count(); ++i) {
        TRect row = ItemRect(i);
        // Rows are painted from topIndex_ until one starts below the client area.
        if (row.Top >= Height()) break;
        TListItem* item = items_->Item(i);
        // The selection shows only while the control has focus, unless HideSelection is off.
        bool highlight = item->Selected() && (Focused() || !hideSelection_);
        int left = 0;
        // Outside report view, or without columns, one cell spans the full width.
        int columns = report ? std::max(columns_->Count(), 1) : 1;
        for (int col = 0; col < columns; ++col) {
            int w = report && columns_->Count() ? columns_->Items(col)->Width() : Width();
            TRect cell = Rect(left, row.Top, left + w, row.Bottom);
            // Only the first cell shrinks for the check box. left still advances by the full
            // width, so later columns keep their places.
            if (col == 0 && checkboxes_) cell.Left += 16;
            left += w;
            // Column 0 shows the live edit text for the edited item. Column k shows sub-item k-1,
            // or blank when there is none.
            AnsiString text =
                col == 0 ? (item == editing_ ? editText_ : item->Caption())
                         : (col - 1 < item->SubItems()->Count() ? item->SubItems()->Get(col - 1) : "");
            // RowSelect lights every cell, otherwise only the first.
            bool lit = highlight && (col == 0 || rowSelect_);
            c->Brush().SetColor(lit ? clHighlight : Color());
            c->Font().SetColor(lit ? clHighlightText : Font()->Color());
            c->FillRect(cell);
            c->Brush().SetStyle(bsClear);
            TRect t = InflateRect(cell, -2, 0);
            unsigned align = DT_LEFT;
            if (report && columns_->Count()) {
                TAlignment a = columns_->Items(col)->Alignment();
                align = a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT;
            }
            c->DrawText(text, t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
        }
        // The box is drawn after the cells, so it sits over the first cell's fill.
        if (checkboxes_) {
            c->Brush().SetColor(clWindow);
            c->Pen().SetColor(clBtnShadow);
            c->Rectangle(Rect(2, row.Top + 2, 14, row.Top + 14));
            if (item->Checked()) {
                c->Pen().SetColor(clWindowText);
                c->Polyline({{4, row.Top + 8}, {7, row.Top + 11}, {12, row.Top + 4}});
            }
        }
        // The focus rectangle is drawn only while the control has focus.
        if (item == focused_ && Focused()) c->DrawFocusRect(row);
    }
    // Restores the font color that the lit cells changed.
    c->Font().SetColor(Font()->Color());
}

} // namespace qz
