#pragma once
// The game from start-up to shut-down over the real modules, in a fresh folder
// with the small test archive: offscreen window, dummy audio, a hand-driven
// clock and window messages fed to the input dispatcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/support/GameArchive.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

class Control;

// The bytes of little-endian 32-bit values, as the settings file holds them.

class FlowTest : public ::testing::Test {
public:
    static Control* Find(const char* path);
    static int quitCount;

protected:
    TestDir dir;

    void SetUp() override;
    void TearDown() override;

    // The start-up steps of the program up to the game module; false where one fails.
    bool StartUp(const GameArchiveOptions& options = GameArchiveOptions());
    void Start(const GameArchiveOptions& options = GameArchiveOptions()) { ASSERT_TRUE(StartUp(options)); }
    // The shut-down steps; the files are saved only after a successful start.
    void ShutDown();
    // A later run of the program in the same folder.
    void Restart() {
        ShutDown();
        Start();
    }

    // One pass of the main loop without the message pump.
    void Frame();
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // The pointer moves onto the control's middle, then a left click.
    void Click(const char* path);
    void MoveTo(const char* path);
    void MoveTo(int x, int y);
    void LeftDown();
    void LeftUp();
    // Windows virtual-key numbers.
    void KeyDown(uint32_t vk);
    void KeyUp(uint32_t vk);
    void Key(uint32_t vk) {
        KeyDown(vk);
        KeyUp(vk);
    }
    void Type(const std::string& keys);
    // A drag of the row's first block far enough right for one shift.
    void DragRowRight(int row);

    static bool Visible(const char* path);
    static bool Clickable(const char* path);
    static bool Active(const char* path);
    static bool Checked(const char* path);
    static int32_t HelpPage();

    bool started = false;
    bool startResult = false;
};
