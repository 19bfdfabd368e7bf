/*
 * Extends the string grid with a per-column cell editor that changes how keys, clicks and painting
 * act on data cells. Editors and pick lists are kept in maps keyed by column number, and columns
 * not in the map are plain text. The typing_ flag links the handlers: KeyPress sets it once a
 * character goes into the current cell, and KeyDown and WantsKey use it so Enter ends typing.
 * Selecting another cell or deleting a row clears it, so the next character replaces the cell's
 * text. Fixed rows and columns, and grids without goEditing, are never edited.
 */
#include "platform/vcl/AlignGrid.h"

#include "platform/gfx/Canvas.h"
#include "platform/vcl/Messages.h"

namespace qz {

namespace {

constexpr int kButtonWidth = 16;

// The text without its last character (a double-byte character counts as one).
AnsiString DropLastChar(const AnsiString& text) {
    size_t last = 0;
    for (size_t i = 0; i < text.size();) {
        last = i;
        // A byte of 0x81 or above that has a byte after it starts a two-byte character. Example:
        // "ab" followed by such a pair leaves last at 2 and returns "ab", while a lone such byte
        // at the end advances by one.
        i += static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
    }
    return text.substr(0, last);
}

} // namespace

QZ_CLASS_INFO(TStringAlignGrid, TStringGrid) {
    b.Event("OnEditButtonClick", &TStringAlignGrid::OnEditButtonClick);
    b.Event("OnShowHintCell", &TStringAlignGrid::OnShowHintCell);
    b.Public();
    // The Col and Row setters move focus the way a click would; Cell, RowText and CellHint are
    // registered with getters only.
    b.Property("Col", &TStringAlignGrid::Col, &TStringAlignGrid::SetCurrentCol);
    b.Property("Row", &TStringAlignGrid::Row, &TStringAlignGrid::SetCurrentRow);
    b.Property("Cell", &TStringAlignGrid::CurrentCell);
    b.Property("RowText", &TStringAlignGrid::CurrentRowText);
    b.Property("CellHint", &TStringAlignGrid::CellHint);
}

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {}

TStringAlignGrid::~TStringAlignGrid() = default;

TCellEditor TStringAlignGrid::ColumnEditor(int col) const {
    auto it = editors_.find(col);
    return it == editors_.end() ? ceText : it->second;
}

void TStringAlignGrid::SetColumnEditor(int col, TCellEditor editor) {
    // Repaints because DrawCell chooses its drawing by the column's editor.
    editors_[col] = editor;
    Invalidate();
}

TStrings* TStringAlignGrid::PickList(int col) {
    auto& list = pickLists_[col];
    // Even a read creates and keeps an empty list for the column.
    if (!list) list = std::make_unique<TStringList>();
    return list.get();
}

void TStringAlignGrid::DeleteRow(int row) {
    // Fixed rows cannot be deleted.
    if (row < FixedRows() || row >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
    for (int r = row; r < RowCount() - 1; ++r)
        for (int c = 0; c < ColCount(); ++c) SetCells(c, r, Cells(c, r + 1));
    // Example: with one fixed row and RowCount 2, deleting row 1 would leave no data row, so that
    // row is cleared and RowCount stays 2.
    if (RowCount() - 1 > FixedRows()) {
        SetRowCount(RowCount() - 1);
    } else {
        for (int c = 0; c < ColCount(); ++c) SetCells(c, row, "");
    }
    // Ends typing so the next character replaces the text of the row that moved into place.
    typing_ = false;
}

AnsiString TStringAlignGrid::CurrentRowText() const {
    AnsiString text;
    // Fixed columns are included, for example "1|abc|Y".
    for (int c = 0; c < ColCount(); ++c) text += (c ? "|" : "") + Cells(c, Row());
    return text;
}

void TStringAlignGrid::EditButtonClick() {
    if (Editable(Col(), Row()) && ColumnEditor(Col()) == ceEditButton) OnEditButtonClick(this);
}

bool TStringAlignGrid::Editable(int col, int row) const {
    return Options().Contains(goEditing) && col >= FixedCols() && row >= FixedRows();
}

bool TStringAlignGrid::SelectCell(int col, int row) {
    // Typing ends only when the base grid lets the selection move.
    if (!TStringGrid::SelectCell(col, row)) return false;
    typing_ = false;
    return true;
}

AnsiString TStringAlignGrid::CellHint() const {
    AnsiString hint;
    // The hint starts empty and a handler fills it by reference; without a handler the result
    // stays empty.
    OnShowHintCell(const_cast<TStringAlignGrid*>(this), Col(), Row(), hint);
    return hint;
}

void TStringAlignGrid::Toggle(int col, int row) {
    // Any text other than the checked value counts as unchecked, so with the defaults an empty
    // cell becomes "Y".
    SetCells(col, row, Cells(col, row) == checkedValue_ ? uncheckedValue_ : checkedValue_);
}

void TStringAlignGrid::NextPick(int col, int row) {
    TStrings* list = PickList(col);
    if (list->Count() == 0) return;
    int at = list->IndexOf(Cells(col, row));
    // Text not in the list gives index -1, which selects the first item, and the last item wraps
    // to the first. Example: with items A, B, C and the cell holding C, the cell becomes A.
    SetCells(col, row, list->Get((at + 1) % list->Count()));
}

TRect TStringAlignGrid::ButtonRect(int col, int row) const {
    TRect cell = CellRect(col, row);
    return TRect{cell.Right - kButtonWidth, cell.Top, cell.Right, cell.Bottom};
}

bool TStringAlignGrid::WantsKey(Word key, TShiftState shift) const {
    // While typing, the grid claims Enter so KeyDown can end typing instead of the key going
    // elsewhere.
    if (key == VK_RETURN && typing_) return true;
    return TStringGrid::WantsKey(key, shift);
}

void TStringAlignGrid::KeyDown(Word& key, TShiftState shift) {
    const int col = Col(), row = Row();
    if (Editable(col, row)) {
        TCellEditor editor = ColumnEditor(col);
        // Enter only ends typing; the text is already in the cell, because KeyPress writes each
        // character as it arrives.
        if (key == VK_RETURN && typing_) {
            typing_ = false;
            key = 0;
            return;
        }
        // Alt+Down or F4 steps to the next pick-list item and consumes the key.
        if (editor == cePickList && ((key == VK_DOWN && shift.Contains(ssAlt)) || key == VK_F4)) {
            NextPick(col, row);
            key = 0;
            return;
        }
        // Delete without modifiers empties the cell, and the key is still passed on to the base
        // grid.
        if (key == VK_DELETE && shift.Empty() && editor != ceCheckBox) {
            SetCells(col, row, "");
            typing_ = false;
        }
    }
    TStringGrid::KeyDown(key, shift);
}

void TStringAlignGrid::KeyPress(char& key) {
    // The base grid runs first; if it consumed the key, nothing more is done.
    TStringGrid::KeyPress(key);
    const int col = Col(), row = Row();
    const unsigned char ch = static_cast<unsigned char>(key);
    if (!key || !Editable(col, row)) return;
    switch (ColumnEditor(col)) {
    case ceCheckBox:
        if (key == ' ') Toggle(col, row);
        break;
    case cePickList:
        // A character chooses the first item that starts with it.
        if (ch >= 0x20) {
            TStrings* list = PickList(col);
            for (int i = 0; i < list->Count(); ++i)
                if (!list->Get(i).empty() && list->Get(i)[0] == key) {
                    SetCells(col, row, list->Get(i));
                    break;
                }
        }
        break;
    case ceText:
    case ceEditButton:
        if (key == '\b') {
            SetCells(col, row, DropLastChar(Cells(col, row)));
            typing_ = true;
        } else if (ch >= 0x20) {
            // The first character typed into a cell replaces its text.
            SetCells(col, row, (typing_ ? Cells(col, row) : AnsiString()) + key);
            typing_ = true;
        } else {
            // Other control characters return here unconsumed. Every other path is consumed,
            // including a check-box key other than space and a pick-list key that matches no item.
            return;
        }
        break;
    }
    key = 0;
}

void TStringAlignGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Recorded before the base handler moves the selection, so a first click on a cell can be told
    // apart from a click on the cell that was already current.
    const int oldCol = Col(), oldRow = Row();
    TStringGrid::MouseDown(button, shift, x, y);
    int col, row;
    if (button != mbLeft || !MouseToCell(x, y, col, row) || col != Col() || row != Row() ||
        !Editable(col, row))
        return;
    // Buttons act only on the cell that was already current, so the first click just selects it; a
    // check box toggles on any click.
    const bool wasCurrent = col == oldCol && row == oldRow;
    switch (ColumnEditor(col)) {
    case ceCheckBox: Toggle(col, row); break;
    case cePickList:
        if (wasCurrent && ButtonRect(col, row).Contains({x, y})) NextPick(col, row);
        break;
    case ceEditButton:
        if (wasCurrent && ButtonRect(col, row).Contains({x, y})) OnEditButtonClick(this);
        break;
    case ceText: break;
    }
}

void TStringAlignGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    const bool data = col >= FixedCols() && row >= FixedRows();
    const TCellEditor editor = data ? ColumnEditor(col) : ceText;
    // Fixed cells, text columns and grids with default drawing turned off are left to the base
    // grid.
    if (!DefaultDrawing() || editor == ceText) {
        TStringGrid::DrawCell(col, row, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    const bool selected = state.Contains(gdSelected);
    c->Brush().SetColor(selected ? clHighlight : Color());
    c->FillRect(rect);
    c->Font().SetColor(selected ? clHighlightText : Font()->Color());
    if (editor == ceCheckBox) {
        const int size = 11;
        // Centres an 11-pixel box; for example, a cell from 0 to 40 puts its left edge at 14.
        const int x = (rect.Left + rect.Right - size) / 2, y = (rect.Top + rect.Bottom - size) / 2;
        c->Brush().SetColor(clWindow);
        c->Pen().SetColor(clBtnShadow);
        c->Rectangle(x, y, x + size, y + size);
        if (Cells(col, row) == checkedValue_) {
            c->Pen().SetColor(clWindowText);
            // Each stroke is drawn twice, one pixel lower the second time, which makes the tick
            // two pixels thick.
            for (int d = 0; d < 2; ++d) {
                c->MoveTo(x + 2, y + 5 + d);
                c->LineTo(x + 4, y + 7 + d);
                c->LineTo(x + 9, y + 2 + d);
            }
        }
    } else {
        const bool current = state.Contains(gdFocused);
        TRect text = rect;
        // The focused cell's text stops short of the button area that ButtonRect returns.
        if (current) text.Right -= kButtonWidth;
        c->TextRect(text, rect.Left + 2, rect.Top + 2, Cells(col, row));
        if (current) {
            TRect button = ButtonRect(col, row);
            c->Brush().SetColor(clBtnFace);
            c->FillRect(button);
            c->Pen().SetColor(clBtnShadow);
            c->FrameRect(button);
            c->Font().SetColor(clBtnText);
            const int mx = (button.Left + button.Right) / 2, my = (button.Top + button.Bottom) / 2;
            c->Pen().SetColor(clBtnText);
            if (editor == cePickList) {
                // Three lines of 7, 5 and 3 pixels, stacked downward, form a downward arrow.
                for (int i = 0; i < 3; ++i) {
                    c->MoveTo(mx - 3 + i, my - 1 + i);
                    c->LineTo(mx + 4 - i, my - 1 + i);
                }
            } else {
                // Three small squares placed four pixels apart.
                for (int dx : {-4, 0, 4}) c->Rectangle(mx + dx - 1, my + 2, mx + dx + 1, my + 4);
            }
        }
    }
    c->Font().SetColor(Font()->Color());
    if (state.Contains(gdFocused) && Focused()) c->DrawFocusRect(rect);
    // Runs after the built-in drawing, so a handler can paint over it.
    OnDrawCell(this, col, row, rect, state);
}

} // namespace qz
