#pragma once
// When the main loop waits. A still picture waits for the next message or the
// next moment something it shows or plays must change; the sound device rests
// once nothing has been heard for half a second, in front as in the background.
#include <cstdint>

#include "platform/PL_Messages.h"

// Ticks until any module's picture or sound changes by itself: 0 while something moves
// frame by frame, CLK_NOTHING_DUE when only a message can change anything.
uint32_t APP_GetTicksUntilDue();
// Rests the sound device once it has been silent for half a second.
void APP_RestSoundWhenQuiet();
// Blocks while the window in front already shows the last frame and nothing is due,
// until a message comes (dispatched before it returns) or the next due moment.
// Returns at once when there is a frame to build. False when the event system fails.
bool APP_WaitWhileStill();
// Blocks until a message comes, resting the sound device meanwhile when it falls quiet.
// False when the event system fails.
bool APP_WaitMessage(PL_Message& message);
