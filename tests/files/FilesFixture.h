#pragma once
#include <gtest/gtest.h>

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
