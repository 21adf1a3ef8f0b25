#pragma once
#include <gtest/gtest.h>

#include <cstdint>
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
    // The open of something that is no regular file fails at once and the log says so;
    // then a missing file is told as missing.
    void ExpectRefusedAsNoFile(const char* path, uint32_t access, uint32_t disposition);
    void ExpectMissingIsMissing();

    TestDir dir;
};
