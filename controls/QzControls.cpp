/*
 * Registers the package's control classes and the select panel conversion once per process; a
 * QZ_SMALL build leaves out the three edit classes.
 */
#include "controls/QzControls.h"
#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/QzRadioGroup.h"
#include "controls/QzSpin.h"
#ifndef QZ_SMALL
#include "controls/QzcEdit.h"
#endif
#include "controls/SelectPnl.h"

namespace qz {

void RegisterQzControls() {
    // The function-local static runs its initializer once, even with concurrent callers, so
    // repeated calls from each form constructor do nothing.
    static const bool done = [] {
        for (const TMetaClass* mc :
             {TBitCheckBox::StaticClass(), TLumCheckBox::StaticClass(), TGSpeedButton::StaticClass(),
              TF2Button::StaticClass(), TQzRadioButton::StaticClass(), TQzGroupButton::StaticClass(),
              TQzRadioGroup::StaticClass(), TExtPageControl::StaticClass(), TSelectPanel::StaticClass(),
              TLumMaskEdit::StaticClass(), TLumListView::StaticClass(), TDBLabel::StaticClass(),
              TQzSpinEdit::StaticClass()})
            RegisterClass(mc);
#ifndef QZ_SMALL
        for (const TMetaClass* mc : {TQzEdit::StaticClass(), TQzDBEdit::StaticClass(), TQzBtnDBEdit::StaticClass()})
            RegisterClass(mc);
#endif
        RegisterSelectPanelConversion();
        return true;
    }();
    (void)done;
}

} // namespace qz
