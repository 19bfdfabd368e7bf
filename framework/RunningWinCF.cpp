/*
 * Registers the running-report window's class with its form resource, compiled in as text, and the
 * two fields that resource fills by name.
 */
#include "framework/RunningWinCF.h"

#include "platform/rtti/ClassBuilder.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace qz {

namespace {

const char kResource[] =
#include "RunningWinCF.qzfm.inc"
    ;

} // namespace

QZ_CLASS_INFO(TfrmRunningWinC, TQzForm) {
    b.Resource(kResource);
    b.Field("Label1", &TfrmRunningWinC::Label1);
    b.Field("Animate1", &TfrmRunningWinC::Animate1);
}

} // namespace qz
