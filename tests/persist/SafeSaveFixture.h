#pragma once
// A fresh folder with the log open, the file layer started, and a saved player file whose
// bytes are kept in old.
#include <gtest/gtest.h>

#include <string>

#include "core/Log.h"
#include "files/FS_Main.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "platform/PL_FileAccess.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        LOG_SetFileName("Mervane.log");
        LOG_Open(0);
        FS_Startup(FS_SOURCE_DISK);
        dir.write("Mervane.cfg", RecordInts({1, 10, 0, 60, 60}));
        CFG_LoadFiles();
        HS_SetLastName("Old");
        CFG_SaveNow();
        old = dir.read("Player.dat");
    }
    void TearDown() override {
        PL_SetFileFault(PL_FAULT_NONE, 0, 0);
        CFG_SaveFiles();
        LOG_Close();
    }
    TestDir dir;
    std::string old;
};
