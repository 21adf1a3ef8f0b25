// The Windows layer's folders, paths and lock: UTF-8 names reach the wide calls whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/PL_File.h"
#include "platform/PL_Folders.h"
#include "platform/PL_System.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;

namespace {
// Spelled as byte escapes, so the name stays the two bytes C3 AB whatever character set the
// compiler takes this source to be in.
const char* const kZoe = "Zo\xC3\xAB";  // "Zoë" in UTF-8

std::string Slashed(const std::string& folder) { return folder.back() == '\\' ? folder : folder + "\\"; }
}  // namespace

TEST(WindowsFolders, APlayerNamedZoeHasHerFoldersMadeEnteredAndWritten) {
    TestDir dir;
    const std::string base = Slashed(fs::current_path().u8string());
    const std::string player = base + kZoe + "\\AppData\\Mervane\\";
    ASSERT_TRUE(PL_MakeFolders(player)) << PL_GetFolderError();
    EXPECT_TRUE(fs::is_directory(fs::u8path(player)));
    EXPECT_TRUE(PL_MakeFolders(player)) << "one that exists is fine";
    EXPECT_TRUE(PL_IsFolderWritable(player)) << PL_GetFolderError();
    EXPECT_TRUE(PL_IsFolderReadable(player));
    // Has to come before the .cfg file is made below: only then does an empty folder show that the
    // writability check cleaned up after itself.
    EXPECT_TRUE(fs::is_empty(fs::u8path(player))) << "the check leaves nothing behind";
    ASSERT_TRUE(PL_EnterFolder(player)) << PL_GetFolderError();

    const std::string file = std::string(kZoe) + ".cfg";
    PL_FileHandle handle = PL_OpenFile(file.c_str(), PL_FILE_WRITE, PL_CREATE_NEW);
    ASSERT_NE(handle, PL_INVALID_FILE) << PL_GetFileErrorText();
    EXPECT_TRUE(PL_WriteFile(handle, "bytes", 5));
    EXPECT_TRUE(PL_CloseFile(handle));
    EXPECT_EQ(fs::file_size(fs::u8path(player + file)), 5u);
    EXPECT_TRUE(PL_IsRegularFile(player + file));
    EXPECT_FALSE(PL_IsRegularFile(player));

    char full[1024];
    ASSERT_TRUE(PL_GetFullPath(file.c_str(), full, sizeof full));
    EXPECT_EQ(fs::u8path(full), fs::u8path(player + file));
}

TEST(WindowsFolders, WhatCannotBeMadeSaysWhere) {
    TestDir dir;
    const std::string base = Slashed(fs::current_path().u8string());
    std::FILE* blocker = std::fopen("blocked", "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    // A plain file stands where a folder is wanted, first as the last part of the path, then as a
    // parent. The searched text stops right after "blocked", so it fits a message naming either
    // folder.
    for (const char* folder : {"blocked\\", "blocked\\Mervane\\"}) {
        EXPECT_FALSE(PL_MakeFolders(base + folder)) << folder;
        const std::string error = PL_GetFolderError();
        EXPECT_NE(error.find("the folder \"" + base + "blocked"), std::string::npos) << error;
        EXPECT_NE(error.find("cannot be made: "), std::string::npos) << error;
    }
    EXPECT_FALSE(PL_EnterFolder(base + "missing\\"));
    EXPECT_NE(std::string(PL_GetFolderError()).find("cannot be entered"), std::string::npos) << PL_GetFolderError();
}

TEST(WindowsFolders, ThePlayersFilesGoToTheApplicationDataFolder) {
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(fs::u8path(PL_GetUserDataFolder("Mervane")), fs::u8path(Slashed(appData) + "Mervane\\"));
    // An installed copy keeps its data beside the program.
    EXPECT_EQ(PL_GetInstalledDataFolder("C:\\Games\\Mervane\\", "Mervane"), "C:\\Games\\Mervane\\");
}

TEST(WindowsLock, TheLockIsTheSessionsNamedMutex) {
    ASSERT_EQ(PL_TakeAccountLock("Mervane Lock Test", ""), PL_LOCK_OK);
    EXPECT_EQ(PL_TakeAccountLock("Mervane Lock Test", ""), PL_LOCK_OK) << "held already";
    // What another copy of the game finds.
    HANDLE other = CreateMutexW(nullptr, FALSE, L"Local\\Mervane Lock Test");
    ASSERT_NE(other, nullptr);
    // CreateMutexW gives a valid handle whether the mutex is new or not; only the last error tells
    // the two apart.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // A named mutex lives until its last handle is closed. Left open, this one would keep the name
    // in use and spoil the check after the release.
    CloseHandle(other);
    PL_ReleaseAccountLock();
    other = CreateMutexW(nullptr, FALSE, L"Local\\Mervane Lock Test");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "released with the game";
    // The test's own handle still holds the name in use, so the lock is refused as it would be to
    // a second copy.
    EXPECT_EQ(PL_TakeAccountLock("Mervane Lock Test", ""), PL_LOCK_TAKEN);
    CloseHandle(other);
}
