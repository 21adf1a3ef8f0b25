#include "app/AppWait.h"

#include <algorithm>

#include "board/BI_Main.h"
#include "core/Clock.h"
#include "game/GameState.h"
#include "graphics/GS_Main.h"
#include "platform/PL_Audio.h"
#include "platform/PL_Events.h"
#include "sound/Sound.h"

namespace {

const uint32_t kSoundRestsAfterTicks = 500;

bool m_appSoundAwake() { return PL_AudioIsOpen() && !PL_AudioIsResting() && !PL_AudioIsRestPending(); }

// A pending rest waits for the last voice's end, which wakes the message wait.
uint32_t m_appTicksUntilSoundRest() {
    if (!m_appSoundAwake()) return CLK_NOTHING_DUE;
    const uint32_t sounding = SS_GetTicksUntilSilent();
    if (sounding) return sounding + kSoundRestsAfterTicks;
    const uint32_t silent = SS_GetTicksSilent();
    return silent >= kSoundRestsAfterTicks ? 0 : kSoundRestsAfterTicks - silent;
}

// Every module whose picture or sound changes by itself, without a message.
struct DueSource {
    const char* what;
    uint32_t (*ticksUntilChange)();
};

const DueSource kDueSources[] = {
    {"board animations and sequences", BI_GetTicksUntilChange},
    {"game clock and tint", GM_GetTicksUntilChange},
    {"sound device rest", m_appTicksUntilSoundRest},
    {"larger pictures' check and give-back", GS_GetTicksUntilChange},
};

bool m_appShowsStillPicture() { return GS_IsForeground() && !GS_IsIconic() && GS_IsPictureShown(); }

// The wait for timeout ticks (CLK_NOTHING_DUE: no limit), as the platform counts them.
int32_t m_appWaitMs(uint32_t ticks) {
    if (ticks == CLK_NOTHING_DUE) return PL_WAIT_FOREVER;
    return static_cast<int32_t>(std::min<uint32_t>(ticks, 0x7FFFFFFF));
}

}  // namespace

uint32_t APP_GetTicksUntilDue() {
    uint32_t due = CLK_NOTHING_DUE;
    for (const DueSource& source : kDueSources) due = std::min(due, source.ticksUntilChange());
    return due;
}

void APP_RestSoundWhenQuiet() {
    // A rest still pending is asked again: the last voice has ended when it wakes the wait.
    if (PL_AudioIsRestPending() || (m_appSoundAwake() && m_appTicksUntilSoundRest() == 0)) PL_AudioRest();
}

bool APP_WaitWhileStill() {
    for (;;) {
        APP_RestSoundWhenQuiet();
        if (!m_appShowsStillPicture()) return true;
        const uint32_t due = APP_GetTicksUntilDue();
        if (due == 0) return true;
        const uint32_t at = CLK_GetTicks() + due;
        PL_Message message;
        switch (PL_WaitMessageFor(message, m_appWaitMs(due))) {
            case PL_WAIT_MESSAGE: PL_DispatchMessage(message); return true;
            case PL_WAIT_FAILED: return false;
            case PL_WAIT_NONE:
                // The moment came; otherwise the sound device's last voice ended and it may rest.
                if (due != CLK_NOTHING_DUE && static_cast<int32_t>(CLK_GetTicks() - at) >= 0) return true;
                break;
        }
    }
}

bool APP_WaitMessage(PL_Message& message) {
    for (;;) {
        APP_RestSoundWhenQuiet();
        switch (PL_WaitMessageFor(message, m_appWaitMs(m_appTicksUntilSoundRest()))) {
            case PL_WAIT_MESSAGE: return true;
            case PL_WAIT_FAILED: return false;
            case PL_WAIT_NONE: break;
        }
    }
}
