// When the main loop waits: the moments it waits for, and the sound device's rest.
#include <gtest/gtest.h>

#include "app/AppWait.h"
#include "core/Clock.h"
#include "platform/PL_Audio.h"
#include "sound/Sound.h"

namespace {

TEST(AppWait, TheSoundDeviceRestsAfterHalfASecondOfSilenceAndNothingElseIsDue) {
    ASSERT_FALSE(CLK_IsRunning());
    CLK_SetTicks(5000);
    ASSERT_EQ(SS_Startup(nullptr), SOUND_OK);
    ASSERT_FALSE(PL_AudioIsResting());
    // No game, no board: only the device's rest is due.
    EXPECT_EQ(APP_GetTicksUntilDue(), 500u);
    CLK_AdvanceTicks(499);
    APP_RestSoundWhenQuiet();
    EXPECT_FALSE(PL_AudioIsResting());
    EXPECT_EQ(APP_GetTicksUntilDue(), 1u);
    CLK_AdvanceTicks(1);
    APP_RestSoundWhenQuiet();
    EXPECT_TRUE(PL_AudioIsResting());
    // Now only a message can change anything.
    EXPECT_EQ(APP_GetTicksUntilDue(), CLK_NOTHING_DUE);
    SS_Shutdown();
}

}  // namespace
