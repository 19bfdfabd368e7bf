#pragma once
// A string grid with an editor per column: plain text cells typed into in place, cells with an edit
// button, cells that offer a pick list, and check-box cells holding one of two values. The hint of a
// cell is asked for whenever the current cell changes. Rows can be deleted.
#include "platform/vcl/Grids.h"

#include <map>
#include <memory>

namespace qz {

QZ_ENUM(TCellEditor, ceText, ceEditButton, cePickList, ceCheckBox)

QZ_EVENT_TYPE(TShowHintCellEvent, void(TObject* Sender, int ACol, int ARow, AnsiString& HintStr))

class TStringAlignGrid : public TStringGrid {
    QZ_CLASS(TStringAlignGrid)
public:
    explicit TStringAlignGrid(TComponent* owner);
    ~TStringAlignGrid() override;

    // The editor of a column's data cells (ceText by default).
    TCellEditor ColumnEditor(int col) const;
    void SetColumnEditor(int col, TCellEditor editor);
    // The items a pick-list column offers; created on first use.
    TStrings* PickList(int col);
    // The texts of a ticked and an unticked check-box cell.
    const AnsiString& CheckedValue() const { return checkedValue_; }
    void SetCheckedValue(const AnsiString& v) { checkedValue_ = v; }
    const AnsiString& UncheckedValue() const { return uncheckedValue_; }
    void SetUncheckedValue(const AnsiString& v) { uncheckedValue_ = v; }

    // Removes a data row; the rows below move up. The last data row is cleared instead.
    void DeleteRow(int row);
    // The current cell's text, its row's texts joined by "|", and the hint of the current cell.
    AnsiString CurrentCell() const { return Cells(Col(), Row()); }
    AnsiString CurrentRowText() const;
    AnsiString CellHint() const;
    // The current cell by number, as a click would choose it.
    void SetCurrentCol(int col) { FocusCell(col, Row()); }
    void SetCurrentRow(int row) { FocusCell(Col(), row); }

    // The edit button of the current cell was pressed.
    TNotifyEvent OnEditButtonClick;
    TShowHintCellEvent OnShowHintCell;

    // Presses the edit button of the current cell (when it has one and the grid is editable).
    void EditButtonClick();

protected:
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool WantsKey(Word key, TShiftState shift) const override;

private:
    bool Editable(int col, int row) const;
    void Toggle(int col, int row);
    void NextPick(int col, int row);
    TRect ButtonRect(int col, int row) const;

    std::map<int, TCellEditor> editors_;
    std::map<int, std::unique_ptr<TStrings>> pickLists_;
    AnsiString checkedValue_ = "Y", uncheckedValue_ = "N";
    bool typing_ = false; // the current cell is being typed into
};

} // namespace qz
