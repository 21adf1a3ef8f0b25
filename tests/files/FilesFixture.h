#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/TestDir.h"

// A fresh folder with the game's log open in it and the file layer started.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The log written so far.
    std::string Log() const { return dir.read("Mervane.log"); }
    static int Count(const std::string& text, const std::string& part);

    TestDir dir;
};

// Another program (a forked child) that does what take does and holds what it took until
// released; -1 when take failed.
pid_t HeldByAnotherProgram(const std::function<bool()>& take);
// One that opens the file (PL_FILE_READ, PL_FILE_WRITE) and holds it; -1 when it could not.
pid_t OtherProgramHolds(const char* path, uint32_t access);
void Release(pid_t holder);
