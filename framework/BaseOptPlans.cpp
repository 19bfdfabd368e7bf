// Saving a plan from the job-options window: its name and dynamic dates from the save-plan dialog.
#include "framework/BaseOpt.h"
#include "framework/BaseGeneU.h"
#include "framework/GeneConditionCF.h"

namespace qz {

namespace {

// The framework's own date fields that end the date-field list: edDate, meStartDate, meEndDate and
// edPrintDate.
constexpr int kFrameworkDateFields = 4;

} // namespace

void TfrmBaseOpt::btnInsertClick(TObject* Sender) {
    TfrmBaseGene::btnInsertClick(Sender);
    Variant chosen = ShowPlanDialog(FDateFields, this, kFrameworkDateFields);
    AnsiString name = VarToStr(chosen[0]);
    if (name.empty()) return;
    SavePlan(FPlanProps, name, chosen[2].AsBoolean());
    try {
        LoadPlanList();
    } catch (const std::exception& e) {
        BaseGeneReportPlanFailure(*this, e);
    }
}

} // namespace qz
