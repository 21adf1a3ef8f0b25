#include <string>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Main.h"
#include "platform/PL_Device.h"
#include "platform/PL_Image.h"
#include "platform/PL_Task.h"
#include "tests/flow/FlowWorld.h"
#include "tests/support/Records.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/PngWriter.h"

namespace {

// Every picture of the test archive again at twice its size, texel for texel.
bool WriteTwiceArchive(const std::string& path) {
    std::vector<FdEntry> entries, twice;
    if (!GA_Entries(GameArchiveOptions(), entries)) return false;
    for (const FdEntry& entry : entries) {
        PL_Image image;
        if (!PL_DecodePng(entry.bytes.data(), entry.bytes.size(), image)) continue;
        const uint32_t width = image.width * 2, height = image.height * 2;
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (int k = 0; k < 4; ++k)
                    rgba[(size_t(y) * width + x) * 4 + k] = image.pixels[(size_t(y / 2) * image.width + x / 2) * 4 + k];
        PL_FreeImage(image);
        FdEntry larger{entry.storedPath, {}};
        if (!PNGW_Write(width, height, rgba, larger.bytes)) return false;
        twice.push_back(larger);
    }
    return FDP_WriteArchive(path, twice);
}

// Shown at twice 800 × 600 from the 2× set, on the start screen.
class Ahead : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_TRUE(WriteTwiceArchive(dir.file("Mervane-2x.fd")));
        dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
        Start();
        ASSERT_EQ(FD_FindScaled(2, "Mervane-2x.fd"), RESULT_OK);
        if (Visible("WelcomePanel")) Click("WelcomePanel->CloseButtonSmall");
        PL_SetPresentArea(1600, 1200);
        Passes(2);
        PL_WaitForTasks();
        Passes(3);
        ASSERT_EQ(PL_GetDrawnWidth(), 1600);
    }
    void TearDown() override {
        PL_SetPresentArea(0, 0);
        FlowTest::TearDown();
    }
    // A pass of the main loop: the frame before is presented, this one drawn.
    void Pass() {
        GS_Present();
        GS_FollowShownSize();
        Frame();
    }
    void Passes(int count) {
        for (int i = 0; i < count; ++i) Pass();
    }
    // Whether the frame drawn last had all its pictures: only such a frame is presented.
    bool LastFrameWhole() {
        const uint32_t presents = PL_GetPresentCount();
        GS_Present();
        return PL_GetPresentCount() == presents + 1;
    }
};

}  // namespace

// With the pointer resting on Help's button, Help's pictures decode meanwhile and the frame that
// opens it is shown; clicked at once, that frame waits for them as before.
TEST_F(Ahead, HelpOpensInItsFirstFrameWhenThePointerRestedOnItsButton) {
    MoveTo("MainPanel->HelpButton");
    Passes(3);
    Click("MainPanel->HelpButton");
    Pass();
    EXPECT_TRUE(Visible("HelpPanel"));
    EXPECT_TRUE(LastFrameWhole());
}

TEST_F(Ahead, HelpClickedAtOnceTakesAFrameMore) {
    Click("MainPanel->HelpButton");
    Pass();
    EXPECT_TRUE(Visible("HelpPanel"));
    EXPECT_FALSE(LastFrameWhole());
}
