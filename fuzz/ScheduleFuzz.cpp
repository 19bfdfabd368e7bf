// A periodic job's schedule is read back from what the server stored, which any client sent: bytes that
// decode to a Variant are read as a schedule or refused with EConvertError, and a schedule that reads
// plans its runs from a first run without failing.
#include "outside/appserver/TinsleySchedule.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/data/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Variant schedule;
    try {
        WireReader reader(bytes);
        schedule = reader.Var();
    } catch (const Exception&) {
        return 0; // no Variant
    }
    TJobSchedule s;
    try {
        s = ReadJobSchedule(schedule);
    } catch (const EConvertError&) {
        return 0;
    }
    std::vector<TDateTime> runs = PlannedRuns(s, EncodeDate(2026, 12, 9) + EncodeTime(8, 0, 0, 0), 50);
    for (size_t i = 1; i < runs.size(); ++i)
        if (!(runs[i] > runs[i - 1])) std::abort();
    return 0;
}
