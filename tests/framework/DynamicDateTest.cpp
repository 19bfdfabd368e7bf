// Dynamic dates: the entry texts, one date moved from a run date, and the condition values of a request
// resolved by its entries.
#include "framework/DynamicDate.h"
#include "platform/core/Exceptions.h"
#include "platform/variant/Variant.h"

#include <gtest/gtest.h>

namespace qz::test {
namespace {

const AnsiString S(1, '\x03');
const AnsiString kRange(1, '\x04');

AnsiString Join(std::initializer_list<const char*> fields) {
    AnsiString text;
    for (const char* f : fields) text += (text.empty() ? "" : S) + f;
    return text;
}

TEST(DynamicDateTest, ShiftsFromTheRunDate) {
    struct Case {
        const char *date, *n1, *unit, *n2, *kind, *result;
    } cases[] = {
        // months, then the month's last day, or N2 days
        {"20270129", "1", "1", "0", "2", "20270228"},
        {"20270129", "0", "1", "0", "0", "20270129"},
        {"20270315", "-1", "1", "0", "1", "20270201"},
        {"20270315", "-1", "1", "-15", "0", "20270131"},
        // weeks: the Sunday or Saturday of the week, or N2 days
        {"20261209", "0", "0", "0", "1", "20261206"},
        {"20261209", "0", "0", "0", "2", "20261212"},
        {"20261209", "-1", "0", "2", "0", "20261204"},
        {"20261206", "0", "0", "0", "1", "20261206"},
        {"20261212", "0", "0", "0", "2", "20261212"},
        {"20261231", "0", "0", "1", "0", "20270101"},
        // month ends and leap years: the day kept, or the month's last
        {"20260131", "1", "1", "0", "0", "20260228"},
        {"20280131", "1", "1", "0", "0", "20280229"},
        {"20240229", "12", "1", "0", "0", "20250228"},
        {"20280215", "0", "1", "0", "2", "20280229"},
        {"20261130", "3", "1", "0", "0", "20270228"},
        // a year-month moves by months only
        {"202701", "-1", "0", "5", "2", "202612"},
        {"202612", "2", "1", "0", "0", "202702"},
        // no date to move from: nothing
        {"", "1", "1", "0", "2", ""},
        {"", "0", "0", "0", "0", ""},
        {"20270230", "0", "0", "1", "0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftDynamicDate(c.date, c.n1, c.unit, c.n2, c.kind), c.result)
            << c.date << " " << c.n1 << " " << c.unit << " " << c.n2 << " " << c.kind;
    EXPECT_THROW(ShiftDynamicDate("20270129", "x", "1", "0", "0"), EConvertError);
    EXPECT_THROW(ShiftDynamicDate("20270129", "0", "0", "", "0"), EConvertError);
}

TEST(DynamicDateTest, EntriesReadAndWrittenFieldByField) {
    const AnsiString month = Join({"0", "sp03", "Y", "0", "1", "1", "0", "Y", "0", "0", "0", "0", "D"});
    TDynamicDate d;
    ASSERT_TRUE(ParseDynamicDate(month, d));
    EXPECT_TRUE(d.Range);
    EXPECT_EQ(d.Name, "sp03");
    EXPECT_TRUE(d.Start.Dynamic);
    EXPECT_EQ(d.Start.Unit, "1");
    EXPECT_EQ(d.Start.Kind, "1");
    EXPECT_TRUE(d.End.Dynamic);
    EXPECT_EQ(d.ValueType, "D");
    EXPECT_EQ(d.Index, "");
    EXPECT_EQ(FormatDynamicDate(d), month);

    // Submitted twice: two indexes appended, the first counts, none is written back.
    ASSERT_TRUE(ParseDynamicDate(month + S + "3" + S + "3", d));
    EXPECT_EQ(d.Index, "3");
    EXPECT_EQ(FormatDynamicDate(d), month);

    const AnsiString single = Join({"1", "edDay", "N", "-2", "0", "0", "5", "M", "7"});
    ASSERT_TRUE(ParseDynamicDate(single, d));
    EXPECT_FALSE(d.Range);
    EXPECT_FALSE(d.Start.Dynamic);
    EXPECT_EQ(d.Start.N1, "-2");
    EXPECT_EQ(d.Start.N2, "5");
    EXPECT_EQ(d.ValueType, "M");
    EXPECT_EQ(d.Index, "7");
    EXPECT_EQ(FormatDynamicDate(d), Join({"1", "edDay", "N", "-2", "0", "0", "5", "M"}));
    EXPECT_EQ(DynamicDateName(single), "edDay");

    for (AnsiString bad : {AnsiString(), Join({"0", "sp03", "Y", "0", "1"}), Join({"1", "ed", "Y"}), S + "ed"})
        EXPECT_FALSE(ParseDynamicDate(bad, d)) << bad;
}

TEST(DynamicDateTest, ConditionValuesResolvedByTheirEntries) {
    Variant values = VarArrayCreate({1, 5}, varVariant);
    values[1] = VarArrayOf({kRange, AnsiString("20261101"), AnsiString("20261130")});
    values[2] = AnsiString("20261015");
    values[3] = AnsiString("20260101");
    values[4] = VarArrayOf({AnsiString(1, '\x05'), AnsiString("a"), AnsiString("b")});
    values[5] = VarArrayOf({kRange, AnsiString("202601"), AnsiString("202602")});
    Variant list = VarArrayOf({
        5,
        // the start: the first day of the run date's month; the end: the run date
        Join({"0", "sp03", "Y", "0", "1", "1", "0", "Y", "0", "0", "0", "0", "D", "1"}),
        // a week back, then two days on
        Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D", "2"}),
        // not ticked: the value entered stays
        Join({"1", "edOther", "N", "1", "1", "0", "0", "D", "3"}),
        // a panel given as a list keeps its rows
        Join({"0", "spList", "Y", "0", "0", "0", "0", "Y", "0", "0", "0", "0", "D", "4"}),
        // year-months: only the end moves, a month back
        Join({"0", "spMonth", "N", "0", "0", "0", "0", "Y", "-1", "1", "0", "0", "M", "5"}),
    });
    Variant resolved = ResolveDynamicDates(values, list, "20261209");
    EXPECT_EQ(resolved[1][0].AsString(), kRange);
    EXPECT_EQ(resolved[1][1].AsString(), "20261201");
    EXPECT_EQ(resolved[1][2].AsString(), "20261209");
    EXPECT_EQ(resolved[2].AsString(), "20261204");
    EXPECT_EQ(resolved[3].AsString(), "20260101");
    EXPECT_EQ(resolved[4][1].AsString(), "a");
    EXPECT_EQ(resolved[4][2].AsString(), "b");
    EXPECT_EQ(resolved[5][1].AsString(), "202601");
    EXPECT_EQ(resolved[5][2].AsString(), "202611");
    // The values given are not touched.
    EXPECT_EQ(values[1][1].AsString(), "20261101");

    // An hourly job has no run date: a ticked date comes out empty.
    EXPECT_EQ(ResolveDynamicDates(values, list, "")[2].AsString(), "");

    Variant noIndex = VarArrayOf({1, Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D"})});
    EXPECT_THROW(ResolveDynamicDates(values, noIndex, "20261209"), EConvertError);
    Variant outside = VarArrayOf({1, Join({"1", "edDay", "Y", "-1", "0", "0", "2", "D", "6"})});
    EXPECT_THROW(ResolveDynamicDates(values, outside, "20261209"), EConvertError);
}

} // namespace
} // namespace qz::test
