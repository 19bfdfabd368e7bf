// The runs the server plans from a stored schedule: each cycle's step after the first run, the end of
// its range, and schedules that cannot be read.
#include "outside/appserver/TinsleySchedule.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/data/Wire.h"

#include <gtest/gtest.h>

namespace qz::test {
namespace {

Variant Schedule(const char* time, const Variant& cycle, const Variant& range) {
    return VarArrayOf({AnsiString("Y"), AnsiString(time), cycle, range});
}

AnsiString Moments(const std::vector<TDateTime>& runs) {
    AnsiString text;
    for (TDateTime run : runs) text += (text.empty() ? "" : " ") + FormatDateTime("yyyymmdd hh:nn", run);
    return text;
}

TEST(TinsleyScheduleTest, RunsFollowTheCycleWithinTheRange) {
    struct Case {
        Variant schedule;
        TDateTime first;
        const char* runs;
    } cases[] = {
        // every 3 days until 2026/12/20
        {Schedule("08:30", VarArrayOf({0, "3"}), VarArrayOf({"20261209", 2, "20261220"})),
         EncodeDate(2026, 12, 9) + EncodeTime(8, 30, 0, 0),
         "20261209 08:30 20261212 08:30 20261215 08:30 20261218 08:30"},
        // every 2 weeks on Monday, 3 runs
        {Schedule("07:00", VarArrayOf({1, VarArrayOf({"2", 1})}), VarArrayOf({"20261209", 1, "3"})),
         EncodeDate(2026, 12, 14) + EncodeTime(7, 0, 0, 0), "20261214 07:00 20261228 07:00 20270111 07:00"},
        // day 31 of every month: the month's last day where it has none
        {Schedule("08:00", VarArrayOf({2, VarArrayOf({0, "1", "31"})}), VarArrayOf({"20261115", 0})),
         EncodeDate(2026, 11, 30) + EncodeTime(8, 0, 0, 0),
         "20261130 08:00 20261231 08:00 20270131 08:00 20270228 08:00 20270331 08:00"},
        // day 29 of every 12 months from a leap year
        {Schedule("00:00", VarArrayOf({2, VarArrayOf({0, "12", "29"})}), VarArrayOf({"20280201", 1, "3"})),
         EncodeDate(2028, 2, 29), "20280229 00:00 20290228 00:00 20300228 00:00"},
        // the last Friday of every month
        {Schedule("18:00", VarArrayOf({2, VarArrayOf({1, "1", 4, 5})}), VarArrayOf({"20261228", 1, "4"})),
         EncodeDate(2027, 1, 29) + EncodeTime(18, 0, 0, 0),
         "20270129 18:00 20270226 18:00 20270326 18:00 20270430 18:00"},
        // the second Sunday of every 2 months
        {Schedule("09:00", VarArrayOf({2, VarArrayOf({1, "2", 1, 0})}), VarArrayOf({"20261215", 1, "2"})),
         EncodeDate(2027, 1, 10) + EncodeTime(9, 0, 0, 0), "20270110 09:00 20270314 09:00"},
        // every 1.5 hours from the moment of the request, until the end of its day
        {Schedule("00:00", VarArrayOf({3, 1.5}), VarArrayOf({"20261209", 2, "20261209"})),
         EncodeDate(2026, 12, 9) + EncodeTime(20, 15, 0, 0), "20261209 20:15 20261209 21:45 20261209 23:15"},
        // a step of hours too small to move the moment: the first run only
        {Schedule("00:00", VarArrayOf({3, 1e-120}), VarArrayOf({"20261209", 0})),
         EncodeDate(2026, 12, 9) + EncodeTime(8, 0, 0, 0), "20261209 08:00"},
        // an end before the first run: none
        {Schedule("00:00", VarArrayOf({0, "1"}), VarArrayOf({"20261209", 2, "20261208"})), EncodeDate(2026, 12, 9),
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Moments(PlannedRuns(ReadJobSchedule(c.schedule), c.first, 5)), c.runs) << c.runs;
}

TEST(TinsleyScheduleTest, AScheduleThatCannotBeReadIsRefused) {
    const Variant daily = VarArrayOf({0, "1"});
    const Variant open = VarArrayOf({"20261209", 0});
    const Variant bad[] = {
        Variant(AnsiString("Y")),
        Schedule("8:05", daily, open),
        Schedule("24:00", daily, open),
        Schedule("08:00", VarArrayOf({4, "1"}), open),
        Schedule("08:00", VarArrayOf({0, "0"}), open),
        Schedule("08:00", VarArrayOf({1, VarArrayOf({"1", 7})}), open),
        Schedule("08:00", VarArrayOf({1, "1"}), open),
        Schedule("08:00", VarArrayOf({2, VarArrayOf({0, "1", "32"})}), open),
        Schedule("08:00", VarArrayOf({2, VarArrayOf({1, "1", 5})}), open),
        Schedule("08:00", VarArrayOf({3, "0"}), open),
        Schedule("08:00", VarArrayOf({3, VarArrayOf({1})}), open),
        Schedule("08:00", daily, VarArrayOf({"2026-12-09", 0})),
        Schedule("08:00", daily, VarArrayOf({"20260230", 0})),
        Schedule("08:00", daily, VarArrayOf({"20261209", 1})),
        Schedule("08:00", daily, VarArrayOf({"20261209", 2, "x"})),
        Schedule("08:00", daily, VarArrayOf({"20261209", 3, "x"})),
    };
    for (const Variant& schedule : bad) EXPECT_THROW(ReadJobSchedule(schedule), EConvertError);
    // Bytes that hold no schedule.
    EXPECT_ANY_THROW(DecodeJobSchedule("not a schedule"));
    WireWriter w;
    w.Var(Variant(7));
    EXPECT_THROW(DecodeJobSchedule(w.Data()), EConvertError);
}

} // namespace
} // namespace qz::test
