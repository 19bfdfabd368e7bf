// The in-process run of a request window: the library found through the work-library folders of the
// server settings, its controller's run and finish by their positions with the parameter array, the
// queued messages, and the library released.
#include "RequestWindowFixture.h"
#include "platform/core/CodePages.h"

#include <dlfcn.h>
#include <iterator>

namespace qz::test {
namespace {

class InProcessRun : public RequestWindowTest {
protected:
    // The installation gets a server folder whose settings name the built libraries.
    void WithServerFolder() {
        std::filesystem::create_directories(installation.Dir() + "/server");
        std::ofstream(installation.Dir() + "/server/CorvaneS.ini") << "[WorkDLLPath]\nLib=" QZ_LIB_DIR "/\n";
        std::string registry;
        {
            std::ifstream in(installation.Registry());
            registry.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string key = "ProfileType=0\n";
        registry.insert(registry.find(key) + key.size(), "ServerPath=" + installation.Dir() + "/server\n");
        std::ofstream(installation.Registry()) << registry;
        host->On("GetFileList", Variant(AnsiString()));
    }
    bool Run(TfrmBaseGene* w, const AnsiString& job, const AnsiString& base, const AnsiString& kind = "R") {
        Variant values = VarArrayOf({AnsiString("Y"), AnsiString("N")});
        return w->RunInProcess(job, base, job.substr(0, 8) + "0001", 1, values, "DB01", kind, "TESTRUNS.Class1",
                               "U01", "C01", "EXT");
    }
    // The library stays loaded while the test holds it, so its record of the last run can be read.
    Variant LastParams() {
        void* lib = dlopen(QZ_LIB_DIR "/TESTRUNS.so", RTLD_NOW);
        EXPECT_NE(lib, nullptr);
        auto last = reinterpret_cast<const Variant* (*)()>(dlsym(lib, "TestRunsLastParams"));
        Variant params = last ? *last() : Variant();
        dlclose(lib);
        return params;
    }
};

TEST_F(InProcessRun, WithoutAWorkLibraryFolderNothingIsLoaded) {
    TfrmTestGene* w = NewTestWindow();
    host->On("GetFileList", Variant(AnsiString()));
    EXPECT_FALSE(Run(w, "J1", "TESTRUN"));
    EXPECT_TRUE(host->CallsTo("GetFileList").empty());
    EXPECT_EQ(w->FMessageTexts, "");
}

TEST_F(InProcessRun, RunsTheControllerWithTheParametersAndQueuesItsFinishingMessage) {
    WithServerFolder();
    host->On("GetFileList", Variant(AnsiString("<Modify>1</Modify><Path>\\\\srv\\S_PKG\\</Path>")));
    TfrmTestGene* w = NewTestWindow();
    void* held = dlopen(QZ_LIB_DIR "/TESTRUNS.so", RTLD_NOW);
    ASSERT_NE(held, nullptr);
    w->FTextsCollected = true;
    EXPECT_TRUE(Run(w, "2026121100071", "TESTRUN"));
    // The host was asked about the file it found, by its name in lower case.
    ASSERT_EQ(host->CallsTo("GetFileList").size(), 1u);
    EXPECT_EQ(VarToStr(host->CallsTo("GetFileList")[0].args[0][0]), "testruns.dll");
    Variant p = LastParams();
    ASSERT_TRUE(VarIsArray(p));
    ASSERT_EQ(VarArrayLowBound(p, 1), 0);
    ASSERT_EQ(VarArrayHighBound(p, 1), 11);
    const char* expected[] = {"2026121100071", "EXT", "C01", "U01", "DB01", nullptr, "1", "R", "202612110001", "0",
                              "1", "936"};
    for (int i = 0; i < 12; ++i)
        if (expected[i]) {
            EXPECT_EQ(VarToStr(p[i]), expected[i]) << i;
        }
    EXPECT_EQ(VarToStr(p[5][1]), "N");
    EXPECT_EQ(w->FMessageTexts, "finished 2026121100071; ");

    // A job of kind "B" gets the seven elements of its own; texts not collected give 0 above.
    w->FTextsCollected = false;
    EXPECT_TRUE(Run(w, "J2", "TESTRUN", "b"));
    p = LastParams();
    ASSERT_EQ(VarArrayHighBound(p, 1), 6);
    const char* seven[] = {"J2", "C01", "U01", nullptr, "DB01", "J20001", "0"};
    for (int i = 0; i < 7; ++i)
        if (seven[i]) {
            EXPECT_EQ(VarToStr(p[i]), seven[i]) << i;
        }
    EXPECT_TRUE(Run(w, "J3", "TESTRUN"));
    EXPECT_EQ(VarToStr(LastParams()[10]), "0");
    dlclose(held);
}

TEST_F(InProcessRun, ARunThatRaisesIsFalseWithItsTextAndTheFinishingMessageQueued) {
    WithServerFolder();
    TfrmTestGene* w = NewTestWindow();
    EXPECT_FALSE(Run(w, "RAISE", "TESTRUN"));
    EXPECT_EQ(w->FMessageTexts, "run failed; finished RAISE; ");
}

TEST_F(InProcessRun, ALibraryWithoutAControllerOrNoLibraryAtAllFailsTheRun) {
    WithServerFolder();
    TfrmTestGene* w = NewTestWindow();
    EXPECT_FALSE(Run(w, "J1", "NOCTRL"));
    EXPECT_EQ(w->FMessageTexts, "");
    // A library that is not there at all: the update step is asked for the first folder's file.
    size_t asked = host->CallsTo("GetFileList").size();
    EXPECT_FALSE(Run(w, "J1", "MISSING"));
    ASSERT_EQ(host->CallsTo("GetFileList").size(), asked + 1);
    EXPECT_EQ(VarToStr(host->CallsTo("GetFileList").back().args[0][0]), "missings.dll");
}

} // namespace
} // namespace qz::test
