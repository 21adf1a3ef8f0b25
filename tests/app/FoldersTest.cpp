// Which folders the game reads and writes: the portable game folder, an install
// tree, and the player's own folder under the base-directory variables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/AppFolders.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears one variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "archive";
}

std::string Slashed(const fs::path& p) { return fs::canonical(p).string() + "/"; }

unsigned Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(Folders, PortableFolderKeepsEverythingBesideTheProgram) {
    TestDir dir;
    EnvVar home("HOME", dir.file("home"));
    EnvVar xdg("XDG_DATA_HOME", std::nullopt);
    Touch(dir.file("game/Mervane.fd"));
    // An install tree next to it does not count while the archive lies beside the program.
    Touch(dir.file("share/games/mervane/Mervane.fd"));

    ASSERT_TRUE(APP_ChooseGameFolders(dir.file("game/"), "Mervane.fd", "Mervane"));
    const std::string game = Slashed(dir.file("game"));
    EXPECT_FALSE(APP_IsPerUserFolder());
    EXPECT_EQ(Slashed(APP_GetDataFolder()), game);
    EXPECT_EQ(Slashed(APP_GetPlayerFolder()), game);
    EXPECT_EQ(Slashed(fs::current_path()), game);
    EXPECT_STREQ(APP_GetFolderError(), "");
    EXPECT_FALSE(fs::exists(dir.file("home")));
}

TEST(Folders, InstalledGameReadsItsTreeAndWritesInThePlayersFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;  // below the test folder unless it is relative
        const char* player;              // below the test folder
    };
    const Case cases[] = {
        {"unset", std::nullopt, "home/.local/share/mervane"},
        {"empty", std::string(), "home/.local/share/mervane"},
        {"relative, so not used", std::string("relative/share"), "home/.local/share/mervane"},
        {"set", std::string("/xdg/data"), "xdg/data/mervane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        EnvVar home("HOME", dir.file("home"));
        const bool absolute = c.xdg && !c.xdg->empty() && (*c.xdg)[0] == '/';
        EnvVar xdg("XDG_DATA_HOME", absolute ? std::optional<std::string>(dir.path() + *c.xdg) : c.xdg);
        fs::create_directories(dir.file("prefix/games"));
        Touch(dir.file("prefix/share/games/mervane/Mervane.fd"));

        ASSERT_TRUE(APP_ChooseGameFolders(dir.file("prefix/games/"), "Mervane.fd", "Mervane")) << APP_GetFolderError();
        EXPECT_TRUE(APP_IsPerUserFolder());
        // Named without "..", as the log shows it.
        EXPECT_EQ(APP_GetDataFolder(), Slashed(dir.file("prefix/share/games/mervane")));
        EXPECT_EQ(APP_GetPlayerFolder(), dir.file(c.player) + "/");
        EXPECT_EQ(Slashed(fs::current_path()), Slashed(dir.file(c.player)));
        // Every folder the game had to make is the player's alone.
        for (fs::path p = dir.file(c.player); p != fs::path(dir.path()); p = p.parent_path())
            EXPECT_EQ(Mode(p), 0700u) << p;
        EXPECT_FALSE(fs::exists(dir.file("relative")));
    }
}

TEST(Folders, FolderThatExistsKeepsItsModeAndOneThatCannotBeMadeIsReported) {
    TestDir dir;
    EnvVar home("HOME", dir.file("home"));
    fs::create_directories(dir.file("prefix/games"));
    Touch(dir.file("prefix/share/games/mervane/Mervane.fd"));

    fs::create_directories(dir.file("kept/mervane"));
    chmod(dir.file("kept/mervane").c_str(), 0750);
    {
        EnvVar xdg("XDG_DATA_HOME", dir.file("kept"));
        ASSERT_TRUE(APP_ChooseGameFolders(dir.file("prefix/games/"), "Mervane.fd", "Mervane"));
        EXPECT_EQ(Mode(dir.file("kept/mervane")), 0750u);
    }

    // A file where a folder should be: the game runs from its data folder and says why.
    Touch(dir.file("blocked"));
    EnvVar xdg("XDG_DATA_HOME", dir.file("blocked/share"));
    EXPECT_FALSE(APP_ChooseGameFolders(dir.file("prefix/games/"), "Mervane.fd", "Mervane"));
    EXPECT_NE(std::string(APP_GetFolderError()).find(dir.file("blocked/share")), std::string::npos)
        << APP_GetFolderError();
    EXPECT_STREQ(APP_GetPlayerFolder(), "");
    EXPECT_EQ(Slashed(fs::current_path()), Slashed(dir.file("prefix/share/games/mervane")));
}

TEST(Folders, FolderWithoutArchiveStaysPortableSoTheMissingArchiveIsLoggedThere) {
    TestDir dir;
    EnvVar home("HOME", dir.file("home"));
    fs::create_directories(dir.file("game"));
    ASSERT_TRUE(APP_ChooseGameFolders(dir.file("game/"), "Mervane.fd", "Mervane"));
    EXPECT_FALSE(APP_IsPerUserFolder());
    EXPECT_EQ(Slashed(fs::current_path()), Slashed(dir.file("game")));
}
