// Keeping a module file current through the update library (a stand-in that records its calls): the
// server's description in both notations, the names handed to the library, the registry switch, the
// failures with their texts in Msg and the download log, and Abort or Retry after a failed download.
#include "support/QzDownLoadNewFileU.h"
#include "FakeDownLoad.h"
#include "SupportFixture.h"
#include "platform/display/Display.h"
#include "support/LibStrs.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qz;

namespace {

class Updater : public SupportFixture {
protected:
    Updater() {
        library_ = dlopen(QZ_FAKE_DIR "/QzDownLoad.so", RTLD_NOW | RTLD_LOCAL);
        auto state =
            library_ ? reinterpret_cast<TFakeDownLoadState>(dlsym(library_, "FakeDownLoadState")) : nullptr;
        if (!state) throw std::runtime_error(dlerror());
        fake = state();
        *fake = FakeDownLoad{};
        SetDownLoadLibraryName(QZ_FAKE_DIR "/QzDownLoad.dll");
        SetSwitch("GoAhead=1\n");
    }
    ~Updater() override {
        HeadlessDisplay()->ClearModalDrivers();
        SetDownLoadLibraryName("");
        if (!log_.empty()) std::filesystem::remove(log_);
        dlclose(library_);
    }
    // The update key of the registry with these values; nullptr for no key.
    void SetSwitch(const char* values) {
        std::string text =
            values ? std::string("[HKEY_LOCAL_MACHINE\\Software\\Orvik\\Halbrek]\n") + values : "";
        setenv("QZ_REGISTRY", Write("registry.ini", text).c_str(), 1);
    }
    // Each test logs on a day of its own, so that tests running at the same time keep their lines apart.
    void LogOnDay(int day) {
        SetClock([day] { return EncodeDate(2025, 4, day) + EncodeTime(9, 8, 7, 6); });
        log_ = ExtractFilePath(GetHostFileName()) + "Log/Alert_QzDownLoadNewFileU_202504" +
               (day < 10 ? "0" : "") + std::to_string(day) + ".log";
        std::filesystem::remove(log_);
    }
    std::string Log() const { return Read(log_); }
    void ClearLog() const { std::filesystem::remove(log_); }
    std::string LogLine(int day, const std::string& text) const {
        return "[2025/04/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 09:08:07:006] " +
               text + "\r\n";
    }
    // Answers the next error dialog with a button and keeps its caption and text.
    void Answer(const char* button) {
        HeadlessDisplay()->QueueModalDriver([this, button](TCustomForm& form) {
            const bool abortRetry =
                form.FindComponent("Abort") && form.FindComponent("Retry") && !form.FindComponent("OK");
            dialogs.push_back(form.Caption() + ": " +
                              static_cast<TControl*>(form.FindComponent("Message"))->Caption() +
                              (abortRetry ? "" : " (not Abort and Retry)"));
            ClickControl(form, button);
        });
    }

    FakeDownLoad* fake = nullptr;
    std::vector<std::string> dialogs;

private:
    void* library_ = nullptr;
    std::string log_;
};

// The library's calls for one update; the local archive (a new file in the temporary folder) as <archive>.
std::vector<std::string> Calls(const FakeDownLoad& fake, const std::string& localArchive) {
    std::vector<std::string> calls = fake.calls;
    for (std::string& call : calls)
        for (size_t at; !localArchive.empty() && (at = call.find(localArchive)) != std::string::npos;)
            call.replace(at, localArchive.size(), "<archive>");
    return calls;
}

// The local archive the library was given: "<temporary folder>...name.zip".
std::string LocalArchive(const FakeDownLoad& fake) {
    for (const std::string& call : fake.calls)
        if (call.rfind("QzDownLoadFileEx(", 0) == 0) {
            std::string args = call.substr(0, call.rfind('|'));
            args = args.substr(0, args.rfind('|'));
            return args.substr(args.rfind('|') + 1);
        }
    return "";
}

TEST_F(Updater, DescriptionsInBothNotationsGiveTheStampTheArchiveAndTheFolder) {
    struct Case {
        const char* info;
        const char* local;
        const char* modify;
        const char* remote;
        const char* unpack;
    };
    const Case cases[] = {
        {"<Modify>20240105</Modify><Path>\\\\Srv\\Mods\\ABCs.dll</Path>", "/prod/C_PKG/ABCs.DLL", "20240105",
         "\\\\srv\\mods\\abcs.dll.zip", "/prod/C_PKG/"},
        {"Path = 'X:\\Upd\\ABCs.dll', Modify = '20240105'", "D:\\Prod\\C_PKG\\ABCs.DLL", "20240105",
         "x:\\upd\\abcs.dll.zip", "D:\\Prod\\C_PKG\\"},
        // No path: the archive's bare name.
        {"Modify = '20240105120000'", "/prod/ABCs.DLL", "20240105120000", "abcs.dll.zip", "/prod/"},
        {"<Modify>20240105</Modify><Path>/srv/Update/ABCs.dll</Path>", "/prod/ABCs.DLL", "20240105",
         "/srv/update/abcs.dll.zip", "/prod/"},
        // A value without its closing mark is empty; the other value is still found.
        {"<Modify>20240105<Path>/srv/ABCs.dll</Path>", "/prod/ABCs.DLL", "", "/srv/abcs.dll.zip", "/prod/"},
        {"", "/prod/ABCs.DLL", "", "abcs.dll.zip", "/prod/"},
    };
    for (const auto& c : cases) {
        *fake = FakeDownLoad{};
        AnsiString msg = "kept";
        EXPECT_TRUE(UpdateFileFromServer(c.info, c.local, msg, false)) << c.info;
        EXPECT_EQ(msg, "kept");
        const std::string archive = LocalArchive(*fake);
        // A file of its own in the temporary folder, named after the local file, and gone afterwards.
        EXPECT_EQ(archive.rfind(GetTempDir(), 0), 0u) << archive;
        EXPECT_EQ(ExtractFileName(archive), "ABCs.DLL.zip");
        EXPECT_NE(ExtractFilePath(archive), GetTempDir());
        EXPECT_FALSE(std::filesystem::exists(ExtractFilePath(archive)));
        EXPECT_EQ(Calls(*fake, archive),
                  (std::vector<std::string>{
                      "CompareFileToDown(" + std::string(c.modify) + "|" + c.local + ")",
                      "QzDownLoadFileEx(0||Orvik|60|" + std::string(c.remote) + "|<archive>|\"\"|0)",
                      "UnZipFilesOrDir(<archive>|" + std::string(c.unpack) + ")"}))
            << c.info;
    }
}

TEST_F(Updater, TheRegistrySwitchAndTheLibrarysAnswerCanLeaveTheFileAlone) {
    const int day = 1;
    LogOnDay(day);
    struct Case {
        const char* values; // nullptr: no key
        int compare;
        size_t calls;
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, 1, 0, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"},
        {"Other=1\n", 1, 0, nullptr},
        {"GoAhead=0\n", 1, 0, nullptr},
        {"GoAhead=11\n", 1, 0, nullptr},
        {"GoAhead= 1 \n", 0, 1, nullptr}, // on, and the library finds the file current
    };
    for (const auto& c : cases) {
        ClearLog();
        SetSwitch(c.values);
        *fake = FakeDownLoad{};
        fake->compare = c.compare;
        AnsiString msg = "kept";
        EXPECT_TRUE(
            UpdateFileFromServer("<Modify>1</Modify><Path>/srv/x.dll</Path>", "/prod/x.dll", msg, true));
        EXPECT_EQ(msg, "kept");
        EXPECT_EQ(fake->calls.size(), c.calls) << (c.values ? c.values : "no key");
        EXPECT_EQ(Log(), c.logged ? LogLine(day, c.logged) : "") << (c.values ? c.values : "no key");
    }
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(Updater, FailuresAreFalseWithTheReasonInMsgAndTheLog) {
    const int day = 2;
    LogOnDay(day);
    struct Case {
        const char* local;
        int downloadFailures;
        int unzipFailures;
        bool library;
        std::string msg;
        size_t calls;
    };
    const Case cases[] = {
        {"\\\\srv\\share\\x.dll", 0, 0, true, "Net File can't update![\\\\srv\\share\\x.dll]", 1},
        {"//srv/share/x.dll", 0, 0, true, "Net File can't update![//srv/share/x.dll]", 1},
        {"/prod/x.dll", -1, 0, true, "DownLoad new file[/prod/x.dll] failed. no route to the server", 2},
        // A reason that fills the whole buffer is read up to its end, no further.
        {"/prod/x.dll", 0, -1, true, "Unzip new file[/prod/x.dll] failed. " + std::string(256, 'x'), 3},
        {"/prod/x.dll", 0, 0, false, "function QzDownLoad.CompareFileToDown not found!", 0},
    };
    for (const auto& c : cases) {
        *fake = FakeDownLoad{};
        fake->downloadFailures = c.downloadFailures;
        fake->unzipFailures = c.unzipFailures;
        SetDownLoadLibraryName(c.library ? QZ_FAKE_DIR "/QzDownLoad.dll" : dir() + "absent/QzDownLoad.dll");
        AnsiString msg;
        EXPECT_FALSE(UpdateFileFromServer("<Modify>1</Modify><Path>/srv/x.dll</Path>", c.local, msg, false));
        EXPECT_EQ(msg, c.msg);
        EXPECT_EQ(fake->calls.size(), c.calls) << c.msg;
        EXPECT_NE(Log().find(LogLine(day, c.msg)), std::string::npos) << c.msg;
    }
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(Updater, RetryDownloadsAgainWithTheSameArgumentsAndAbortGivesUp) {
    LogOnDay(3);
    const std::string failed = "Error: DownLoad new file[/prod/x.dll] failed. no route to the server";
    fake->downloadFailures = 1;
    Answer("Retry");
    AnsiString msg = "kept";
    EXPECT_TRUE(UpdateFileFromServer("<Modify>1</Modify><Path>/srv/x.dll</Path>", "/prod/x.dll", msg, true));
    EXPECT_EQ(msg, "kept");
    EXPECT_EQ(dialogs, std::vector<std::string>{failed});
    ASSERT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(fake->calls[1], fake->calls[2]);
    EXPECT_EQ(fake->calls[3].rfind("UnZipFilesOrDir(", 0), 0u);

    *fake = FakeDownLoad{};
    fake->downloadFailures = -1;
    dialogs.clear();
    Answer("Retry");
    Answer("Abort");
    EXPECT_FALSE(UpdateFileFromServer("<Modify>1</Modify><Path>/srv/x.dll</Path>", "/prod/x.dll", msg, true));
    EXPECT_EQ(msg, failed.substr(7));
    EXPECT_EQ(dialogs, (std::vector<std::string>{failed, failed}));
    EXPECT_EQ(fake->calls.size(), 3u);

    // Unpacking is asked again the same way; a dialog closed without a choice gives up too.
    *fake = FakeDownLoad{};
    fake->unzipFailures = -1;
    dialogs.clear();
    Answer("Retry");
    HeadlessDisplay()->QueueModalDriver([](TCustomForm& form) { form.Close(); });
    EXPECT_FALSE(UpdateFileFromServer("<Modify>1</Modify><Path>/srv/x.dll</Path>", "/prod/x.dll", msg, true));
    EXPECT_EQ(msg.rfind("Unzip new file[/prod/x.dll] failed. xxx", 0), 0u) << msg;
    EXPECT_EQ(fake->calls.size(), 4u);
}

TEST_F(Updater, WithoutTheLibraryEachEntryNamesWhatIsMissing) {
    SetDownLoadLibraryName(dir() + "absent/QzDownLoad.dll");
    TQzDownLoad loader;
    EXPECT_EQ(loader.Server, "");
    try {
        loader.CompareFile("1", "/prod/x.dll");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "function QzDownLoad.CompareFileToDown not found!");
    }
    AnsiString msg;
    EXPECT_FALSE(loader.DownloadFile(0, "", "Orvik", "60", "/srv/x.zip", "/tmp/x.zip", msg));
    EXPECT_EQ(msg, "function QzDownLoad.QzDownLoadFile not found!");
    EXPECT_FALSE(loader.UnzipFile("/tmp/x.zip", "/prod/", msg));
    EXPECT_EQ(msg, "function QzDownLoad.UnZipFilesOrDir not found!");
}

} // namespace
