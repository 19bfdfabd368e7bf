/*
 * Turns key events into the per-key hooks. FormKeyDown and the three window messages call DoF2Key,
 * DoF3Key or DoF4Key, and FormKeyPress moves focus on Enter. Subclasses override the hooks they
 * need.
 */
#include "framework/QzDialogCF.h"

#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrlsEx.h"

namespace qz {

namespace {

const char kResource[] =
#include "QzDialogCF.qzfm.inc"
    ;

} // namespace

void TfrmQzDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
    TControl* active = ActiveControl();
    switch (Key) {
    case VK_F2: DoF2Key(active); break;
    case VK_F3: DoF3Key(active); break;
    case VK_F4: DoF4Key(active); break;
    default: return;
    }
    // Only the three handled keys are cleared; any other key returns above and reaches the control
    // unchanged.
    Key = 0;
}

void TfrmQzDialog::FormKeyPress(TObject*, char& Key) {
    if (Key != '\r') return;
    TWinControl* active = ActiveControl();
    // A memo or a grid keeps Enter for its own use, and with no active control nothing happens.
    if (!active || dynamic_cast<TCustomMemo*>(active) || dynamic_cast<TDrawGrid*>(active)) return;
    SelectNext(active, true, true);
    Key = 0;
}

void TfrmQzDialog::FormShow(TObject* Sender) {
    TQzForm::FormShow(Sender);
}

void TfrmQzDialog::WMDialogF2(TMessage& Message) {
    // The sender must put a TControl pointer in LParam, which is used exactly as given.
    DoF2Key(reinterpret_cast<TControl*>(Message.LParam));
}

void TfrmQzDialog::WMDialogF3(TMessage& Message) {
    DoF3Key(reinterpret_cast<TControl*>(Message.LParam));
}

void TfrmQzDialog::WMDialogF4(TMessage& Message) {
    DoF4Key(reinterpret_cast<TControl*>(Message.LParam));
}

QZ_CLASS_INFO(TfrmQzDialog, TQzForm) {
    b.Resource(kResource);
    b.Method("FormKeyDown", &TfrmQzDialog::FormKeyDown);
    b.Method("FormKeyPress", &TfrmQzDialog::FormKeyPress);
    b.Method("FormShow", &TfrmQzDialog::FormShow);
    // Ties each of the three message numbers to its handler.
    b.Message(WM_QZ_DIALOGF2, &TfrmQzDialog::WMDialogF2);
    b.Message(WM_QZ_DIALOGF3, &TfrmQzDialog::WMDialogF3);
    b.Message(WM_QZ_DIALOGF4, &TfrmQzDialog::WMDialogF4);
}

} // namespace qz
