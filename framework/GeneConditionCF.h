#pragma once
// The save-plan dialog: the plan's name (an existing one is replaced only when the user agrees) and,
// for each date condition of the owning window, whether and how the plan moves it; the settings go
// into the owner's relative-date entries of the plan (TfrmBaseGene::FPlanDates).
#include "controls/QzForm.h"
#include "framework/DynamicDateEditor.h"
#include "platform/variant/Variant.h"

namespace qz {

class TfrmBaseGene;
class TLabel;
class TEdit;
class TGroupBox;
class TComboBox;
class TPanel;
class TBitCheckBox;
class TSpinEdit;
class TBitBtn;

class TfrmGeneCondition : public TQzForm {
    QZ_CLASS(TfrmGeneCondition)
public:
    explicit TfrmGeneCondition(TComponent* owner) : TQzForm(owner) {}

    TLabel* lblCondition = nullptr;
    TEdit* edConName = nullptr;
    TGroupBox* gbDateFields = nullptr;
    TComboBox* cbodatecondition = nullptr;
    TPanel* pnSp = nullptr;
    TBitCheckBox* spDate_B = nullptr;
    TSpinEdit* seSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B2 = nullptr;
    TSpinEdit* seSetDay_B2 = nullptr;
    TBitCheckBox* spDate_E = nullptr;
    TSpinEdit* seSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E2 = nullptr;
    TSpinEdit* seSetDay_E2 = nullptr;
    TPanel* pnEdit = nullptr;
    TBitCheckBox* edSetDate = nullptr;
    TSpinEdit* seSetDay1 = nullptr;
    TComboBox* cboSetDay1 = nullptr;
    TComboBox* cboSetDay2 = nullptr;
    TSpinEdit* seSetDay2 = nullptr;
    TBitBtn* btnOk = nullptr;
    TBitBtn* btnCancel = nullptr;

    // For the owning window: its caption, the date-field list given and how many of its trailing
    // framework date fields are left out; builds the date conditions.
    void Prepare(TfrmBaseGene* Window, const AnsiString& DateFields, int SkipCount);

    // Published handlers.
    void btnOkClick(TObject* Sender);
    void cbodateconditionChange(TObject* Sender);
    void spDate_BClick(TObject* Sender);
    void spDate_EClick(TObject* Sender);
    void edSetDateClick(TObject* Sender);
    void cboSetDay_B2Change(TObject* Sender);
    void cboSetDay_E2Change(TObject* Sender);
    void cboSetDay2Change(TObject* Sender);
    void cboSetDay1Change(TObject* Sender);
    void seSetDay1Change(TObject* Sender);
    void seSetDay_B1Change(TObject* Sender);
    void seSetDay1Enter(TObject* Sender);
    void seSetDay_B1Enter(TObject* Sender);
    void seSetDay1Exit(TObject* Sender);
    void seSetDay_B1Exit(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);

    AnsiString FGivenDateFields;
    int FSkipCount = 0;
    bool FReplace = false;
    // A value control had the focus: changes are stored from then on.
    bool FDateEdited = false;

private:
    void BuildDateConditions();
    TDynamicDateControls DateControls() const;
    AnsiString ChosenValueType() const;
    void StoreDate();
    void BoxClicked(TObject* Sender);
    void KindChanged(TObject* Sender);
    void ValueChanged();

    TfrmBaseGene* FWindow = nullptr;
    bool FShowingDate = false;
};

// Shows the dialog for the window: [plan name, the date-field list given, replace], or three empty
// texts when it was cancelled.
Variant ShowPlanDialog(const AnsiString& DateFields, TfrmBaseGene* Window, int SkipCount);

} // namespace qz
