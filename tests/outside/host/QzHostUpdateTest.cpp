// Module files kept current from the server: the host describes the archives of the server's Update/
// folder, and with the update switch on the direct query first replaces an older local copy of the
// report library from its archive and then runs; an archive that cannot be unpacked shows the error with
// Abort and Retry and leaves the old copy.
#include "HostRun.h"
#include "ReportInstallation.h"
#include "outside/host/HostServices.h"
#include "outside/qzdownload/UpdateFiles.h"
#include "platform/variant/Variant.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>

namespace qz::test {
namespace {

namespace fs = std::filesystem;
using namespace update_files;

const char* const kStart = "notify 0x100\nnotify 0x110\n";
const char* const kWindow = "dialog \"转单失败报表[演示贸易有限公司]\": ";
const char* const kEnd = "notify 0x120\nnotify 0x130\nResultCode=2\nResultValue=\n";

// A text matched as it stands inside a regular expression.
std::string Literal(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// A report installation whose work-library folder is its own lib/, with the update switch on. The
// module asks for "<lib>/ROVANCS.DLL", which the loader opens as "<lib>/ROVANCS.so": the server's
// archive is named after the first (rovancs.dll.zip) and holds the second.
class QzHostUpdate : public ::testing::Test {
protected:
    QzHostUpdate()
        : installation_(), lib_(installation_.Dir() + "/lib/"),
          update_(installation_.Dir() + "/server/Update/") {
        fs::create_directories(lib_);
        fs::create_directories(update_);
        std::ofstream(installation_.Dir() + "/server/CorvaneS.ini") << "[WorkDLLPath]\nLib=" << lib_ << "\n";
        std::ofstream(installation_.Registry(), std::ios::app)
            << "[HKEY_LOCAL_MACHINE\\Software\\Orvik\\Halbrek]\nGoAhead=1\n";
        std::ofstream(lib_ + "ROVANCS.so") << "the report library of last year";
        SetTime(lib_ + "ROVANCS.so", std::time(nullptr) - 400 * 86400);
    }
    HostRun Session(const std::string& name) {
        std::string script = std::string(std::getenv("QZ_TEST_DATA")) + "/sessions/" + name;
        return RunHost(installation_.Dir(), "QZ_DISPLAY=headless QZ_REGISTRY=" + installation_.Registry(),
                       "--script " + script);
    }
    ReportInstallation installation_;
    const std::string lib_, update_;
};

TEST_F(QzHostUpdate, TheHostDescribesTheArchivesOfTheServersUpdateFolder) {
    setenv("QZ_REGISTRY", installation_.Registry().c_str(), 1);
    THostOptions options;
    options.catalogueFile = installation_.Dir() + "/catalogue.ini";
    options.verbose = false;
    Variant host = CreateHostApplication(options);
    MakeZip(update_ + "rovancs.dll.zip", {{"ROVANCS.so", "library"}});
    const time_t t = 1700000000;
    SetTime(update_ + "rovancs.dll.zip", t);
    auto describe = [&](const char* name) {
        return VarToStr(host.Call("GetFileList", {VarArrayOf({AnsiString(name)})}));
    };
    EXPECT_EQ(describe("rovancs.dll"),
              "<Modify>" + Stamp(t) + "</Modify><Path>" + update_ + "rovancs.dll</Path>");
    for (const char* name : {"missings.dll", "", "../update/rovancs.dll", "update/rovancs.dll"})
        EXPECT_EQ(describe(name), "") << name;
    unsetenv("QZ_REGISTRY");
}

TEST_F(QzHostUpdate, TheDirectQueryReplacesAnOlderLibraryFirstAndThenRuns) {
    const std::string built = ReadFile(QZ_LIB_DIR "/ROVANCS.so");
    ASSERT_FALSE(built.empty());
    MakeZip(update_ + "rovancs.dll.zip", {{"ROVANCS.so", built}});
    HostRun run = Session("update-query.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadFile(lib_ + "ROVANCS.so") == built);
    const std::string pdf = installation_.ReportFolder() + "ROVANC0001.pdf";
    EXPECT_TRUE(std::regex_match(run.output, std::regex(std::string(kStart) + Literal(kWindow) +
                                                        "报表已生成: " + Literal(pdf) +
                                                        " \\(\\d+ 笔, 1 页\\);  -> OK\n" + kEnd)))
        << run.output;
    EXPECT_TRUE(fs::exists(pdf));

    // Now current: the next query leaves the library alone.
    struct stat before {};
    stat((lib_ + "ROVANCS.so").c_str(), &before);
    run = Session("update-query.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    struct stat after {};
    stat((lib_ + "ROVANCS.so").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(QzHostUpdate, AnArchiveThatCannotBeUnpackedShowsTheErrorAndLeavesTheOldLibrary) {
    std::ofstream(update_ + "rovancs.dll.zip") << "half an archive";
    HostRun run = Session("update-fails.qzs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(lib_ + "ROVANCS.so"), "the report library of last year");
    const std::string error =
        "dialog \"Error\": " + Literal("Unzip new file[" + lib_ + "ROVANCS.DLL] failed.") +
        " damaged archive \\S+/ROVANCS\\.DLL\\.zip: Not a zip archive -> ";
    // Retry unpacks again, Abort gives up; the query then asks once more for the folder it falls back
    // on, the same one, and Abort gives up for good: no report.
    EXPECT_TRUE(std::regex_match(run.output, std::regex(std::string(kStart) + error + "Retry\n" + error +
                                                        "Abort\n" + error + "Abort\n" + kEnd)))
        << run.output;
    EXPECT_FALSE(fs::exists(installation_.ReportFolder() + "ROVANC0001.pdf"));
}

} // namespace
} // namespace qz::test
