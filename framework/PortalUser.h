#pragma once
// The portal's users in a dialog, one of whom is chosen.
#include "framework/QzDialogCF.h"
#include "platform/variant/Variant.h"

#include <utility>
#include <vector>

namespace qz {

class TStringAlignGrid;
class TBitBtn;

class TfrmPortalUser : public TfrmQzDialog {
    QZ_CLASS(TfrmPortalUser)
public:
    explicit TfrmPortalUser(TComponent* owner);

    TStringAlignGrid* grUser = nullptr;
    TBitBtn* btnOK = nullptr;
    TBitBtn* btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // One row a user: [id, name].
    void ShowUsers(const std::vector<std::pair<AnsiString, AnsiString>>& Users);

    // [id, name] of the current row, taken when the dialog closes.
    Variant FSelected;
};

// Shows the users: OK gives the chosen [id, name], Cancel an empty text.
Variant ShowPortalUsers(const std::vector<std::pair<AnsiString, AnsiString>>& Users);

} // namespace qz
