// TESTRUNS.so: a server-side module library for the in-process run's tests. Its controller keeps the
// parameter array of the last run (TestRunsLastParams); a run of job "RAISE" fails with "run failed";
// finishing answers "finished <job>".
#include "framework/SvrController.h"
#include "platform/core/CodePages.h"
#include "platform/core/Exceptions.h"
#include "platform/variant/Export.h"

namespace {

qz::Variant g_lastParams;

class TTestController : public qz::TSvrController {
public:
    qz::WideString Finish() override { return qz::AnsiToWide("finished " + job_); }
    void Run(const qz::Variant& params) override {
        g_lastParams = params;
        job_ = qz::VarToStr(params[0]);
        if (job_ == "RAISE") throw qz::Exception("run failed");
    }

private:
    qz::AnsiString job_;
};

} // namespace

QZ_EXPORT qz::TSvrController* GetSvrController() {
    return new TTestController();
}

QZ_EXPORT const qz::Variant* TestRunsLastParams() {
    return &g_lastParams;
}
