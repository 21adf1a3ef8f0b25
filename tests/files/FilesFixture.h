#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tests/support/OtherProgram.h"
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

// Another program that opens the file (PL_FILE_READ, PL_FILE_WRITE) and holds it until
// ended (EndOtherProgram); -1 when it could not.
pid_t OtherProgramHolds(const char* path, uint32_t access);
