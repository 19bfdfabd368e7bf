// QZTESTS.so: a server-side module library for runner tests. Condition value 1 says what a run does:
// "ok", "fail" (raises), "crash" (aborts), "hang" (never ends) or "slow" (a second, then ok);
// value 2 names a folder where each run that gets that far appends "start" and "end" lines to log.txt and
// writes JOB-REPORTJOBNO.txt holding condition value 3 (a date range's bounds when it is one).
#include "framework/SvrController.h"
#include "platform/core/CodePages.h"
#include "platform/core/Exceptions.h"
#include "platform/variant/Export.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qz {
namespace {

class TTestController : public TSvrController {
public:
    WideString Finish() override { return AnsiToWide(message_, 936); }
    void Run(const Variant& params) override {
        const AnsiString job = VarToStr(params[0]), report = VarToStr(params[8]);
        const Variant& values = params[5];
        const AnsiString what = VarToStr(values[1]), folder = VarToStr(values[2]);
        std::ofstream(folder + "/log.txt", std::ios::app) << "start " << job << "\n";
        if (what == "crash") std::abort();
        if (what == "hang") std::this_thread::sleep_for(std::chrono::hours(1));
        if (what == "slow") std::this_thread::sleep_for(std::chrono::seconds(1));
        if (what == "fail") {
            message_ = "failed on purpose";
            throw Exception("the run failed on purpose");
        }
        AnsiString value;
        const Variant& v = values[3];
        if (VarIsArray(v))
            value = VarToStr(v.ElementAt(1)) + "-" + VarToStr(v.ElementAt(2));
        else
            value = VarToStr(v);
        std::ofstream(folder + "/" + job + "-" + report + ".txt") << value;
        std::ofstream(folder + "/log.txt", std::ios::app) << "end " << job << "\n";
        message_ = "ran " + job;
    }

private:
    AnsiString message_;
};

} // namespace
} // namespace qz

QZ_EXPORT qz::TSvrController* GetSvrController() {
    return new qz::TTestController();
}
