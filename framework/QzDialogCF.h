#pragma once
// The small dialog base of the module's dialogs: F2, F3 and F4 (and the window messages that stand for
// them, with the control in their long parameter) reach one operation each with the control concerned,
// and Enter moves to the next control except in a memo or a grid.
#include "controls/QzForm.h"
#include "platform/vcl/Messages.h"

namespace qz {

constexpr Cardinal WM_QZ_DIALOGF2 = WM_USER + 10;
constexpr Cardinal WM_QZ_DIALOGF3 = WM_USER + 11;
constexpr Cardinal WM_QZ_DIALOGF4 = WM_USER + 12;

class TfrmQzDialog : public TQzForm {
    QZ_CLASS(TfrmQzDialog)
public:
    explicit TfrmQzDialog(TComponent* owner) : TQzForm(owner) {}

    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char& Key);
    void FormShow(TObject* Sender);

    // The key's operation for the control it concerns; the base does nothing.
    virtual void DoF2Key(TControl* Control) {}
    virtual void DoF3Key(TControl* Control) {}
    virtual void DoF4Key(TControl* Control) {}

    void WMDialogF2(TMessage& Message);
    void WMDialogF3(TMessage& Message);
    void WMDialogF4(TMessage& Message);
};

} // namespace qz
