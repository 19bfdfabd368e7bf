// Rows of the selection panel's list: added one at a time, padded, freed of duplicates, sized.
#include "controls/SelectPnl.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <map>

namespace qz {

// After an AddRow: every row has SubItems sub-items, none equals its neighbour (by the panel's check),
// and, when the list sorts, every row but Misplaced is in order (Misplaced was placed by its caption
// alone, before its sub-items came). Lengths counts the text lengths of each column.
struct TLumListView::TRowState {
    // ChangeCount() of the list when this state was last brought up to date; a change made to the
    // list by any other code makes RowStateHolds reject the state.
    unsigned Changes = 0;
    // This field and the ones down to AutoSize copy the settings the state was built under;
    // RowStateHolds rejects the state as soon as one of them differs.
    TSortType Sort = stNone;
    bool Compared = false;
    int SortColumn = 0;
    bool SortAscending = true;
    TCheckDuplicate Check = cd_None;
    bool AutoSize = true;
    // True only when the last added row was placed by the sort, so every row but Misplaced is
    // known to be in order; false sends the next sorted add to AddRowVisitingAll.
    bool InOrder = false;
    TListItem* Misplaced = nullptr;
    // Index of Misplaced when it was recorded, used only as a hint: it is checked against the list
    // before use, and IndexOf is the fallback.
    int MisplacedAt = -1;
    // The sub-item count that every row is padded to.
    int SubItems = 0;
    // Per column (0 the caption, k the sub-item k-1), a map from text length to how many non-empty
    // texts have that length, so the longest length is the map's last key.
    std::vector<std::map<size_t, int>> Lengths;

    // Adds delta (+1 or -1) to the tally of each non-empty text of the row. emplace keeps an
    // existing entry and its count, and an entry that falls to 0 is erased. Example: column 1
    // holds {3: 2, 7: 1}; removing the row with the 7-character text erases key 7, and Longest(1)
    // becomes 3.
    void Count(TListItem* row, int delta) {
        auto note = [&](size_t k, const AnsiString& text) {
            if (text.empty()) return;
            if (Lengths.size() <= k) Lengths.resize(k + 1);
            auto at = Lengths[k].emplace(text.size(), 0).first;
            if ((at->second += delta) == 0) Lengths[k].erase(at);
        };
        note(0, row->Caption());
        for (int i = 0; i < row->SubItems()->Count(); ++i) note(i + 1, row->SubItems()->Get(i));
    }
    // The longest text length in column k, or 0 for a column with no tallied text.
    size_t Longest(size_t k) const {
        return k < Lengths.size() && !Lengths[k].empty() ? Lengths[k].rbegin()->first : 0;
    }
};

TLumListView::TLumListView(TComponent* owner) : TListView(owner) {}

// Defaulted here, where TRowState is complete, so that rows_ can destroy the state it holds.
TLumListView::~TLumListView() = default;

namespace {

// The panel that owns the list, or null when the owner is not a selection panel; every caller
// checks for null.
TSelectPanel* PanelOf(const TLumListView& list) {
    return dynamic_cast<TSelectPanel*>(list.Owner());
}

// Captions equal as the panel's duplicate check compares them.
bool SameCaption(TCheckDuplicate check, TListItem* a, TListItem* b) {
    // Any check other than cd_CaseInsensitive, cd_None included, compares captions exactly.
    if (check == cd_CaseInsensitive) return UpperCase(a->Caption()) == UpperCase(b->Caption());
    return a->Caption() == b->Caption();
}

// Holds the re-sort of a text change for the caller to place the item.
class THeldSort {
public:
    // While the guard lives, held is true. skipped starts false, so after the caption is set the
    // caller reads it to learn whether it must place the row itself. The destructor clears held
    // even when the scope is left by an exception.
    THeldSort(bool& held, bool& skipped) : held_(held) {
        held_ = true;
        skipped = false;
    }
    ~THeldSort() { held_ = false; }
    // Copying is deleted because a copy's destructor would clear the flag while the original still
    // held it.
    THeldSort(const THeldSort&) = delete;
    THeldSort& operator=(const THeldSort&) = delete;

private:
    bool& held_;
};

} // namespace

// Empty values add no row and return false. The incremental path is taken only when it is enabled
// and the state still matches the list. Any std::exception drops the state and returns false, so
// the next add starts again with a full pass.
bool TLumListView::AddRow(const std::vector<AnsiString>& values) {
    if (values.empty()) return false;
    try {
        if (IncrementalRows && RowStateHolds()) return AddRowIncrementally(values);
        return AddRowVisitingAll(values);
    } catch (const std::exception&) {
        rows_.reset();
        return false;
    }
}

bool TLumListView::AddRowVisitingAll(const std::vector<AnsiString>& values) {
    // The state is dropped first, so if a later step throws, no state describing the half-changed
    // list remains.
    rows_.reset();
    // New columns are named after their 1-based position: with one column and three values,
    // "Data2" and "Data3" are added.
    while (Columns()->Count() < static_cast<int>(values.size())) {
        TListColumn* column = Columns()->Add();
        column->SetCaption("Data" + IntToStr(Columns()->Count()));
    }
    // Decided before the row exists; a row with an empty caption is not placed by the sort.
    const bool sorts = SortsOnTextChange() && !values[0].empty();
    TListItem* row = Items()->Add();
    row->SetCaption(values[0]);
    for (size_t i = 1; i < values.size(); ++i) row->SubItems()->Add(values[i]);
    // Every row, new or old, is padded to the largest sub-item count, which visits all rows.
    int most = 0;
    for (int i = 0; i < Items()->Count(); ++i) most = std::max(most, Items()->Item(i)->SubItems()->Count());
    for (int i = 0; i < Items()->Count(); ++i) {
        TStrings* sub = Items()->Item(i)->SubItems();
        while (sub->Count() < most) sub->Add("");
    }
    // RemoveDuplicates may delete the new row itself, so the IndexOf check below passes null in
    // that case.
    if (TSelectPanel* panel = PanelOf(*this)) panel->RemoveDuplicates();
    if (ColumnsAutoSize) AutoSizeColumns();
    KeepRowState(Items()->IndexOf(row) >= 0 ? row : nullptr, sorts);
    return true;
}

// Rebuilds the state from the whole list after a full pass. Changes is taken last so that it
// matches the list after every change made here.
void TLumListView::KeepRowState(TListItem* added, bool sorted) {
    auto state = std::make_unique<TRowState>();
    state->Sort = SortType();
    state->Compared = static_cast<bool>(OnCompare);
    if (TSelectPanel* panel = PanelOf(*this)) {
        state->SortColumn = panel->SortColumn;
        state->SortAscending = panel->SortAscending;
        state->Check = panel->CheckDuplicate();
    }
    state->AutoSize = ColumnsAutoSize;
    state->InOrder = sorted;
    state->Misplaced = added;
    state->MisplacedAt = added ? Items()->IndexOf(added) : -1;
    // Row 0 stands for all rows because the full pass padded them equally.
    state->SubItems = Items()->Count() ? Items()->Item(0)->SubItems()->Count() : 0;
    for (int i = 0; i < Items()->Count(); ++i) state->Count(Items()->Item(i), +1);
    state->Changes = ChangeCount();
    rows_ = std::move(state);
}

// False when there is no state, or when the list, its sort type, the presence of OnCompare,
// ColumnsAutoSize, or the panel's sort column, direction or duplicate check has changed since the
// state was kept.
bool TLumListView::RowStateHolds() const {
    if (!rows_ || rows_->Changes != ChangeCount() || rows_->Sort != SortType() ||
        rows_->Compared != static_cast<bool>(OnCompare) || rows_->AutoSize != ColumnsAutoSize)
        return false;
    if (TSelectPanel* panel = PanelOf(*this))
        return rows_->SortColumn == panel->SortColumn && rows_->SortAscending == panel->SortAscending &&
               rows_->Check == panel->CheckDuplicate();
    return true;
}

// Adds a row while touching only the rows near it. The row left unsettled last time is placed now,
// and the new row is placed by its caption. Padding, duplicate removal and column widths use the
// kept state, and only a wider row or a stale hint visits every row.
bool TLumListView::AddRowIncrementally(const std::vector<AnsiString>& values) {
    TRowState& state = *rows_;
    const bool sorts = SortsOnTextChange() && !values[0].empty();
    // With sorting on but the last add unsorted (an empty caption, or sorting turned on since),
    // the order is unknown, so the full pass rebuilds everything.
    if (SortsOnTextChange() && !state.InOrder) return AddRowVisitingAll(values);
    while (Columns()->Count() < static_cast<int>(values.size())) {
        TListColumn* column = Columns()->Add();
        column->SetCaption("Data" + IntToStr(Columns()->Count()));
    }
    // The re-sort a new caption causes puts the row placed last time where its sub-items take it.
    // Indices are followed through the moves: looking rows up would visit them all.
    TListItems* items = Items();
    TListItem* moved = nullptr;
    int movedAt = -1, afterAt = -1;
    if (sorts && state.Misplaced) {
        moved = state.Misplaced;
        int at = state.MisplacedAt;
        // The recorded index is trusted only if that row is still there; otherwise IndexOf
        // searches for it.
        if (at < 0 || at >= items->Count() || items->Item(at) != moved) at = items->IndexOf(moved);
        // afterAt marks the row below the old spot. Once Misplaced leaves, that row meets the row
        // above and must be checked as a new neighbour.
        if (at + 1 < items->Count()) afterAt = at + 1;
        movedAt = SettleItem(at);
        // Example: at 3 settling to 6 shifts rows 4 to 6 up, so the row that was at 4 is now at 3.
        // If the row settles higher instead, the rows below 3 do not move.
        if (afterAt >= 0 && movedAt > at) afterAt = at; // the row after it moved up into its place
    }
    // Appended last. With sorting held, SetCaption does not re-sort, and SettleItem places the row
    // when the re-sort was skipped.
    TListItem* row = items->Add();
    int rowAt = items->Count() - 1;
    if (sorts) {
        THeldSort hold(sortHeld_, sortSkipped_);
        row->SetCaption(values[0]);
        if (sortSkipped_) rowAt = SettleItem(rowAt);
    } else {
        row->SetCaption(values[0]);
    }
    // The placed row pushes every index at or below it down by one: movedAt 4 with the new row
    // settled at 2 becomes 5.
    if (movedAt >= rowAt) ++movedAt;
    if (afterAt >= rowAt) ++afterAt;
    for (size_t i = 1; i < values.size(); ++i) row->SubItems()->Add(values[i]);

    const int count = static_cast<int>(values.size()) - 1;
    // Only a row with more sub-items than the others forces padding of every row; otherwise only
    // the new row is padded.
    if (count > state.SubItems) {
        for (int i = 0; i < items->Count(); ++i) {
            TStrings* sub = items->Item(i)->SubItems();
            while (sub->Count() < count) sub->Add("");
        }
        state.SubItems = count;
    } else {
        while (row->SubItems()->Count() < state.SubItems) row->SubItems()->Add("");
    }
    // Tallied after padding; padding adds only empty texts, which are never tallied.
    state.Count(row, +1);

    if (TSelectPanel* panel = PanelOf(*this); panel && panel->CheckDuplicate() != cd_None) {
        // Only where rows came or went can neighbours be equal; each run of equal captions keeps its
        // first row, as the walk from the last row up leaves it.
        const TCheckDuplicate check = panel->CheckDuplicate();
        const int n = items->Count();
        std::vector<std::pair<int, int>> runs;
        // Checks the new row against its upper and lower neighbours, the moved row the same way,
        // and the row that met a new upper neighbour. Indices from -1 hints fall below 1 and are
        // skipped.
        for (int i : {rowAt, rowAt + 1, movedAt, movedAt + 1, afterAt}) {
            if (i < 1 || i >= n || !SameCaption(check, items->Item(i - 1), items->Item(i))) continue;
            int first = i - 1, last = i;
            while (first > 0 && SameCaption(check, items->Item(first - 1), items->Item(first))) --first;
            while (last + 1 < n && SameCaption(check, items->Item(last), items->Item(last + 1))) ++last;
            // Each run is grown to all equal neighbours, so any start inside the same run yields
            // the same pair, and sort with unique keeps that pair once.
            runs.emplace_back(first, last);
        }
        std::sort(runs.begin(), runs.end());
        runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
        // Runs are deleted from the last one up, and each from its end down, so the indices of
        // rows not yet visited stay valid. Example: captions A, B, B, B, C with the new row at 2
        // give run (1, 3); rows 3 and 2 are deleted, the new row among them, so row becomes null.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            for (int i = run->second; i > run->first; --i) {
                TListItem* gone = items->Item(i);
                state.Count(gone, -1);
                if (i == rowAt)
                    row = nullptr;
                else if (i < rowAt)
                    --rowAt;
                items->Delete(i);
            }
    }
    if (ColumnsAutoSize) {
        // Widths count characters, each as wide as "W", and the longest length comes from the
        // tallies rather than the rows. Example: caption "Data2" and a longest text of 12
        // characters give 12 times the width of "W".
        const int w = Canvas()->TextWidth("W");
        for (int k = 0; k < Columns()->Count(); ++k) {
            TListColumn* column = Columns()->Items(k);
            column->SetWidth(static_cast<int>(std::max(column->Caption().size(), state.Longest(k))) * w);
        }
    }
    // The state now describes the list as left here. row is null when it was deleted as a
    // duplicate, so nothing is left to settle. Changes is set last.
    state.InOrder = SortsOnTextChange() && sorts;
    state.Misplaced = state.InOrder ? row : nullptr;
    state.MisplacedAt = state.Misplaced ? rowAt : -1;
    state.Changes = ChangeCount();
    return true;
}

void TLumListView::ClearRows() {
    Items()->Clear();
}

// Visits every row for each column: column 0 reads captions, and column k reads sub-item k-1 where
// the row has it. The width is the longest length, at least the caption's, times the width of "W".
void TLumListView::AutoSizeColumns() {
    const int w = Canvas()->TextWidth("W");
    for (int k = 0; k < Columns()->Count(); ++k) {
        TListColumn* column = Columns()->Items(k);
        size_t longest = column->Caption().size();
        for (int i = 0; i < Items()->Count(); ++i) {
            TListItem* row = Items()->Item(i);
            if (k == 0)
                longest = std::max(longest, row->Caption().size());
            else if (k - 1 < row->SubItems()->Count())
                longest = std::max(longest, row->SubItems()->Get(k - 1).size());
        }
        column->SetWidth(static_cast<int>(longest) * w);
    }
}

} // namespace qz
