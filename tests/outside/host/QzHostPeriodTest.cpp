// Periodic jobs from the module's window in scripted sessions: the schedule and the dynamic dates the
// server keeps, the runs it plans (qzjobs next) as the period page's preview showed them, the period
// button released back to the queue, and an end date before the start refused.
#include "HostRun.h"
#include "doubles/TestInstallation.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qz::test {
namespace {

const char* const kStart = "notify 0x100\nnotify 0x110\n";
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";

std::string Submitted(const std::string& job) {
    return std::string(kWindow) + "[I;000004] 作业已提交,作业编号: " + job + " -> OK\n";
}

std::string Closed(const std::string& job) {
    return "notify 0x120\nnotify 0x130\nResultCode=1\nResultValue=" + job + "\n";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// The document-date condition (sp03) as qzjobs writes it.
std::string DateRange(const std::string& from, const std::string& to) {
    return "{\"lo\":0,\"items\":[\"\\u0004\",\"" + from + "\",\"" + to + "\"]}";
}

class QzHostPeriod : public ::testing::Test {
protected:
    // Runs a session; the job it submitted (the only one the server keeps).
    std::string SubmitSession(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        HostRun run = RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                              "--script " + script);
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> jobs = Lines(RunProgram(QZ_BIN_DIR "/qzjobs list").output);
        EXPECT_EQ(jobs.size(), 1u) << name;
        if (jobs.empty()) return "";
        std::string job = jobs[0].substr(0, jobs[0].find('\t'));
        output = run.output;
        return job;
    }
    std::string Show(const std::string& job) {
        return RunProgram(QZ_BIN_DIR "/qzjobs show " + job).output;
    }
    // The planned runs: moment and condition values.
    std::vector<std::pair<std::string, std::string>> Next(const std::string& job, const std::string& count) {
        std::vector<std::pair<std::string, std::string>> runs;
        for (const std::string& line : Lines(RunProgram(QZ_BIN_DIR "/qzjobs next " + job + " " + count).output))
            runs.emplace_back(line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1));
        return runs;
    }

    TestInstallation installation_;
    std::string output;
};

TEST_F(QzHostPeriod, AWeeklyJobOnMondayKeepsItsScheduleAndLastWeeksDates) {
    std::string job = SubmitSession("period-weekly.qzs");
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(output, kStart + Submitted(job) + Closed(job));
    std::string shown = Show(job);
    // Kind in lower case, at a given time: the first Monday at the run time.
    EXPECT_NE(shown.find(",\"r\",2,{\"date\":\"2026-12-14T08:05:00.000\"},"), std::string::npos) << shown;
    // The values resolved against the first run: the Sunday to the Saturday of the week before.
    EXPECT_NE(shown.find(DateRange("20261206", "20261212")), std::string::npos) << shown;
    // Elements 3 and 4 end the request: every week on Monday (item 1) from 2026/12/09 without an end;
    // one dynamic date, its condition's index (10) appended.
    const std::string schedule = "{\"lo\":0,\"items\":[\"Y\",\"08:05\",{\"lo\":0,\"items\":[1,{\"lo\":0,\"items\":"
                                 "[\"1\",1]}]},{\"lo\":0,\"items\":[\"20261209\",0]}]}";
    const std::string dates = "{\"lo\":0,\"items\":[1,\"0\\u0003sp03\\u0003Y\\u0003-1\\u00030\\u00031\\u00030"
                              "\\u0003Y\\u0003-1\\u00030\\u00032\\u00030\\u0003D\\u000310\"]}";
    EXPECT_TRUE(shown.starts_with("{\"lo\":0,")) << shown;
    EXPECT_TRUE(shown.ends_with("," + schedule + "," + dates + "]}\n")) << shown;

    // The runs the preview showed, each with the week before it.
    const std::pair<const char*, std::string> planned[] = {
        {"2026-12-14 08:05", DateRange("20261206", "20261212")},
        {"2026-12-21 08:05", DateRange("20261213", "20261219")},
        {"2026-12-28 08:05", DateRange("20261220", "20261226")},
        {"2027-01-04 08:05", DateRange("20261227", "20270102")},
        {"2027-01-11 08:05", DateRange("20270103", "20270109")},
    };
    auto runs = Next(job, "5");
    ASSERT_EQ(runs.size(), 5u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, planned[i].first);
        EXPECT_NE(runs[i].second.find(planned[i].second), std::string::npos) << runs[i].second;
    }
}

TEST_F(QzHostPeriod, AMonthlyJobOnTheLastFridayEndsAfterThreeRuns) {
    std::string job = SubmitSession("period-monthly.qzs");
    ASSERT_FALSE(job.empty());
    std::string shown = Show(job);
    EXPECT_NE(shown.find(",\"r\",2,{\"date\":\"2027-01-29T00:00:00.000\"},"), std::string::npos) << shown;
    EXPECT_NE(shown.find(DateRange("20261201", "20261231")), std::string::npos) << shown;
    // Monthly by weekday: every month, the last (4) Friday (5); ending after "3" runs.
    EXPECT_NE(shown.find("{\"lo\":0,\"items\":[\"Y\",\"00:00\",{\"lo\":0,\"items\":[2,{\"lo\":0,\"items\":"
                         "[1,\"1\",4,5]}]},{\"lo\":0,\"items\":[\"20261228\",1,\"3\"]}]}"),
              std::string::npos)
        << shown;
    auto runs = Next(job, "10");
    ASSERT_EQ(runs.size(), 3u);
    const std::pair<const char*, std::string> planned[] = {
        {"2027-01-29 00:00", DateRange("20261201", "20261231")},
        {"2027-02-26 00:00", DateRange("20270101", "20270131")},
        {"2027-03-26 00:00", DateRange("20270201", "20270228")},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, planned[i].first);
        EXPECT_NE(runs[i].second.find(planned[i].second), std::string::npos) << runs[i].second;
    }
}

TEST_F(QzHostPeriod, ReleasingThePeriodButtonSendsAJobToTheQueue) {
    std::string job = SubmitSession("period-release.qzs");
    ASSERT_FALSE(job.empty());
    std::vector<std::string> line = Lines(RunProgram(QZ_BIN_DIR "/qzjobs list").output);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NE(line[0].find("\tR\t0\t"), std::string::npos) << line[0];
    EXPECT_TRUE(line[0].ends_with("\tQueued")) << line[0];
    // No schedule: the one run is the start.
    EXPECT_EQ(Next(job, "5").size(), 1u);
}

TEST_F(QzHostPeriod, AnEndDateBeforeTheStartIsRefusedUntilItIsLater) {
    std::string job = SubmitSession("period-end-before-start.qzs");
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(output, kStart + std::string(kWindow) + "[E;100082] 退出日期 的结束日期不可早于 开始日期! -> OK\n" +
                          Submitted(job) + Closed(job));
    EXPECT_NE(Show(job).find("{\"lo\":0,\"items\":[\"20261209\",2,\"20261231\"]}"), std::string::npos);
    // Daily until the end date: 23 runs from 2026/12/09 to 2026/12/31.
    auto runs = Next(job, "100");
    ASSERT_EQ(runs.size(), 23u);
    EXPECT_EQ(runs.front().first, "2026-12-09 00:00");
    EXPECT_EQ(runs.back().first, "2026-12-31 00:00");
}

} // namespace
} // namespace qz::test
