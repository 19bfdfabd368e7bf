/*
 * Shows a list of [id, name] pairs in a two-column grid and hands back the row chosen.
 * ShowPortalUsers creates the dialog without an owner and fills it with ShowUsers. On mrOk it
 * returns the pair FormClose copied from the current row; any other result gives an empty text.
 */
#include "framework/PortalUser.h"

#include "platform/core/CodePages.h"
#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Buttons.h"

namespace qz {

namespace {

const char kResource[] =
#include "PortalUser.qzfm.inc"
    ;

} // namespace

TfrmPortalUser::TfrmPortalUser(TComponent* owner) : TfrmQzDialog(owner) {
    // Registered before the resource is read so that the grid class it names can be created.
    RegisterClass(TStringAlignGrid::StaticClass());
}

void TfrmPortalUser::FormCreate(TObject* Sender) {
    TQzForm::FormCreate(Sender);
    // The dialog is not converted: its headers stay in the process code page.
    AnsiString header;
    GetLangText("TfrmPortalUser", "Cells00", header, false, GB("用户编号"));
    grUser->SetCells(0, 0, header);
    GetLangText("TfrmPortalUser", "Cells10", header, false, GB("用户名称"));
    grUser->SetCells(1, 0, header);
    grUser->SetColWidths(0, 154);
    grUser->SetColWidths(1, 143);
}

void TfrmPortalUser::ShowUsers(const std::vector<std::pair<AnsiString, AnsiString>>& Users) {
    // One header row plus at least one data row: no users gives 2 rows with row 1 blank, and three
    // users give 4 rows.
    grUser->SetRowCount(1 + std::max<int>(static_cast<int>(Users.size()), 1));
    // Row 1 is blanked first so that an empty list shows no leftover pair.
    grUser->SetCells(0, 1, "");
    grUser->SetCells(1, 1, "");
    for (size_t i = 0; i < Users.size(); ++i) {
        grUser->SetCells(0, static_cast<int>(i) + 1, Users[i].first);
        grUser->SetCells(1, static_cast<int>(i) + 1, Users[i].second);
    }
}

void TfrmPortalUser::FormClose(TObject*, TCloseAction&) {
    // Taken on every close, Cancel included; ShowPortalUsers uses it only on mrOk.
    FSelected = VarArrayOf({Variant(grUser->Cells(0, grUser->Row())), Variant(grUser->Cells(1, grUser->Row()))});
}

Variant ShowPortalUsers(const std::vector<std::pair<AnsiString, AnsiString>>& Users) {
    auto* dialog = CreateForm<TfrmPortalUser>(nullptr);
    Variant chosen = AnsiString();
    try {
        dialog->ShowUsers(Users);
        if (dialog->ShowModal() == mrOk) chosen = dialog->FSelected;
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return chosen;
}

QZ_CLASS_INFO(TfrmPortalUser, TfrmQzDialog) {
    b.Resource(kResource);
    b.Field("grUser", &TfrmPortalUser::grUser);
    b.Field("btnOK", &TfrmPortalUser::btnOK);
    b.Field("btnCancel", &TfrmPortalUser::btnCancel);
    b.Method("FormCreate", &TfrmPortalUser::FormCreate);
    b.Method("FormClose", &TfrmPortalUser::FormClose);
}

} // namespace qz
