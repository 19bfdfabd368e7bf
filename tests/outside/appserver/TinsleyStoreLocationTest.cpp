// Where the store lives when nothing names it, and who may read it: never a fixed name in the shared
// temporary folder, always a file of its owner only.
#include "outside/appserver/TinsleyStore.h"
#include "platform/os/System.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace qz;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope (unset when value is null).
class ScopedEnv {
public:
    // Any old value is kept in old_ so that the destructor can bring it back. A null value unsets
    // the variable for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// Keeps only the permission bits; for example, a st_mode of 0100600 gives 0600. A failed stat
// gives 0, which matches none of the expected modes.
unsigned Mode(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class TinsleyStoreLocation : public ::testing::Test {
protected:
    // CreateTempFile makes a file, so it is removed and a directory of that name is made.
    // registry.ini gives dir_/server as ServerPath; empty.ini gives nothing.
    TinsleyStoreLocation() {
        dir_ = CreateTempFile("qzstore");
        fs::remove(dir_);
        fs::create_directories(dir_ + "/server");
        std::ofstream(dir_ + "/registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\nServerPath="
                                              << dir_ << "/server\n";
        std::ofstream(dir_ + "/empty.ini") << "";
    }
    ~TinsleyStoreLocation() override { fs::remove_all(dir_); }
    std::string dir_;
    // QZ_TINSLEY_DB is unset in every test, so DefaultFileName has to use the registry or the data
    // folders.
    ScopedEnv noDb_{"QZ_TINSLEY_DB", nullptr};
};

// The order is: the registry's ServerPath, then XDG_DATA_HOME, then HOME's .local/share. Each
// ScopedEnv restores its variable at the end of its braces.
TEST_F(TinsleyStoreLocation, TheServerInstallationsFolderElseTheUsersDataFolderMadeForTheOwner) {
    {
        ScopedEnv registry("QZ_REGISTRY", (dir_ + "/registry.ini").c_str());
        EXPECT_EQ(TinsleyStore::DefaultFileName(), dir_ + "/server/tinsley.db");
        TinsleyStore store(TinsleyStore::DefaultFileName());
        EXPECT_EQ(Mode(dir_ + "/server/tinsley.db"), 0600u);
    }
    ScopedEnv registry("QZ_REGISTRY", (dir_ + "/empty.ini").c_str());
    {
        ScopedEnv data("XDG_DATA_HOME", (dir_ + "/xdg").c_str());
        EXPECT_EQ(TinsleyStore::DefaultFileName(), dir_ + "/xdg/rovanc/tinsley.db");
        TinsleyStore store(TinsleyStore::DefaultFileName());
        // The folders the store creates are 0700 and its file is 0600, so only the owner can reach
        // them.
        EXPECT_EQ(Mode(dir_ + "/xdg"), 0700u);
        EXPECT_EQ(Mode(dir_ + "/xdg/rovanc"), 0700u);
        EXPECT_EQ(Mode(dir_ + "/xdg/rovanc/tinsley.db"), 0600u);
        EXPECT_TRUE(store.Plans("U", "P").empty());
    }
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", (dir_ + "/home").c_str());
    EXPECT_EQ(TinsleyStore::DefaultFileName(), dir_ + "/home/.local/share/rovanc/tinsley.db");
    // Even with only HOME set, the name is never tinsley.db directly inside the temporary folder.
    EXPECT_EQ(TinsleyStore::DefaultFileName().find(GetTempPath() + "tinsley.db"), std::string::npos);
}

// A file the store creates is 0600. A file that already exists keeps its 0640 after the store has
// opened it.
TEST_F(TinsleyStoreLocation, AFileNamedForTheStoreIsMadeForItsOwnerAndAnExistingOneKeepsItsMode) {
    const std::string made = dir_ + "/made.db", kept = dir_ + "/kept.db";
    { TinsleyStore store(made); }
    EXPECT_EQ(Mode(made), 0600u);
    std::ofstream(kept) << "";
    fs::permissions(kept, fs::perms(0640));
    { TinsleyStore store(kept); }
    EXPECT_EQ(Mode(kept), 0640u);
}

} // namespace
