#pragma once
// The small window shown while a report is being opened: "报表开启中，请稍候..." with the find-file clip.
#include "controls/QzForm.h"

namespace qz {

class TLabel;
class TAnimate;

class TfrmRunningWinC : public TQzForm {
    QZ_CLASS(TfrmRunningWinC)
public:
    explicit TfrmRunningWinC(TComponent* owner) : TQzForm(owner) {}

    TLabel* Label1 = nullptr;
    TAnimate* Animate1 = nullptr;
};

} // namespace qz
