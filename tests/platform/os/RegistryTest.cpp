/*
 * Tests TRegistry against an INI-style file named by the QZ_REGISTRY environment variable. Each
 * section header is a root key plus a key path, and both keys and value names match without regard
 * to case. A missing file simply has no keys. A file that exists but cannot be read raises
 * EOSError with the system's reason.
 */
#include "platform/os/Registry.h"
#include "TempDir.h"
#include "platform/core/Exceptions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace qz;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second section is written in lower case and the third sits under another root, to
        // show case-insensitive and per-root matching.
        file_ = dir_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\n"
                                           "ClientPath=/opt/qz/client\n"
                                           "ProfileType=0\n"
                                           "[hkey_local_machine\\software\\orvik\\halbrek\\sub]\n"
                                           "Port=80\n"
                                           "[HKEY_CLASSES_ROOT\\Demo.Object]\n"
                                           "Library=Demo.dll\n");
        // The final argument 1 replaces any value already in the environment.
        setenv("QZ_REGISTRY", file_.c_str(), 1);
    }
    // Unsetting the variable keeps later tests from reading this test's temporary file.
    void TearDown() override { unsetenv("QZ_REGISTRY"); }

    TempDir dir_;
    std::string file_;
};

TEST_F(RegistryTest, ReadsValuesOfAnOpenedKey) {
    EXPECT_EQ(RegistryFileName(), file_);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Qz\\Corvane"));
    EXPECT_EQ(reg.ReadString("clientpath"), "/opt/qz/client");
    EXPECT_TRUE(reg.ValueExists("ProfileType"));
    // A missing value reads as an empty string rather than raising.
    EXPECT_EQ(reg.ReadString("ServerPath"), "");
    EXPECT_FALSE(reg.ValueExists("ServerPath"));
    EXPECT_EQ(reg.ReadInteger("ProfileType"), 0);
    // A value that is not a number raises EOSError when read as an integer.
    EXPECT_THROW(reg.ReadInteger("ClientPath"), EOSError);
    reg.CloseKey();
    // Once the key is closed, reads return empty.
    EXPECT_EQ(reg.ReadString("ClientPath"), "");
}

TEST_F(RegistryTest, KeysIgnoreCaseAndParentsOfKeysExist) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A leading backslash is accepted, and only the deepest key has a section of its own.
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Orvik\\Halbrek\\Sub"));
    EXPECT_EQ(reg.ReadString("PORT"), "80");
    EXPECT_TRUE(reg.OpenKeyReadOnly("Software\\Orvik\\Halbrek"));
    // Only whole path parts count: "Halb" is not a parent of "Halbrek".
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Orvik\\Halb"));
    reg.RootKey = HKEY_CURRENT_USER;
    // The same path under another root key does not exist.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Qz\\Corvane"));
    reg.RootKey = HKEY_CLASSES_ROOT;
    EXPECT_TRUE(reg.OpenKeyReadOnly("demo.object"));
    EXPECT_EQ(reg.ReadString("Library"), "Demo.dll");
}

TEST_F(RegistryTest, MissingFileHasNoKeys) {
    // Both a missing file and a missing directory give false rather than an error.
    setenv("QZ_REGISTRY", (dir_.path() + "none.ini").c_str(), 1);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Qz\\Corvane"));
    setenv("QZ_REGISTRY", (dir_.path() + "none/registry.ini").c_str(), 1);
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Qz\\Corvane"));
}

// A registry that is there but cannot be read is no registry without the key: the reason is raised.
// A link that points at itself cannot be opened whoever runs the test.
TEST_F(RegistryTest, AFileThatCannotBeReadRaisesWithTheReason) {
    const std::string loop = dir_.path() + "loop.ini";
    // A link to itself makes opening fail with a loop error.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    setenv("QZ_REGISTRY", loop.c_str(), 1);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    try {
        reg.OpenKeyReadOnly("Software\\Qz\\Corvane");
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError& e) {
        EXPECT_EQ(AnsiString(e.what()), "Cannot read the registry " + loop + ": Too many levels of symbolic links");
    }
}

// Out of descriptors, as a busy server may be. The sanitizers' runtime needs descriptors of its own to
// check memory, so the case is left to the plain build.
#if !defined(__SANITIZE_ADDRESS__) && !defined(QZ_SANITIZED)
TEST_F(RegistryTest, RunningOutOfDescriptorsRaisesWithTheReason) {
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // dup returns the lowest free descriptor, so a soft limit equal to that number makes the
    // registry's next open fail with too many open files.
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    AnsiString message;
    try {
        reg.OpenKeyReadOnly("Software\\Qz\\Corvane");
    } catch (const EOSError& e) {
        message = e.what();
    }
    // The limit is restored before checking, so a failed expectation cannot leave the process
    // short of descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(message, "Cannot read the registry " + file_ + ": Too many open files");
    // With descriptors back, the same key opens, so the earlier failure was not remembered.
    EXPECT_TRUE(reg.OpenKeyReadOnly("Software\\Qz\\Corvane"));
}
#endif

} // namespace
