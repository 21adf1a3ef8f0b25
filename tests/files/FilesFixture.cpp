#include "tests/files/FilesFixture.h"

#include "core/Log.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"

void FilesTest::SetUp() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
}

void FilesTest::TearDown() {
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
}

int FilesTest::Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

pid_t OtherProgramHolds(const char* path, uint32_t access) {
    return HeldByAnotherProgram([&] { return PL_OpenFile(path, access, PL_OPEN_EXISTING) != PL_INVALID_FILE; });
}
