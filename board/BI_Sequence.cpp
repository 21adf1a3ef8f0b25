// The board's per-frame step: end checks, the level-complete and game-over sequences,
// the tint switch, and the small operations the game flow calls around them.
#include <algorithm>

#include "board/BI_Main.h"
#include "board/BI_State.h"
#include "game/GameState.h"
#include "ui/UI_Main.h"

namespace {

const uint32_t m_sequenceTicks = 3000;

void m_biLevelComplete() {
    BoardState& state = m_biState();
    if (!(state.flags & BOARD_LEVEL_STATS)) {
        TM_SetDuration(state.levelStatsTimer, m_sequenceTicks);
        TM_Start(state.levelStatsTimer);
        state.flags |= BOARD_LEVEL_STATS;
        BI_FinishGesture();
        state.flags &= ~BOARD_INPUT;
        UI_LockClicks();
        GM_StopLevelClock();
        m_biPlay(BSND_LEVEL_BONG);
        state.levelScoreValue = GM_GetLevelScore();
        state.bonusValue = GM_GetLevelBonus();
    }
    if (TM_HasExpired(state.levelStatsTimer)) {
        state.flags &= ~BOARD_LEVEL_STATS;
        GM_AddLevelScore();
        // The next level's cells now; the old blocks stay on screen until they fly off.
        GM_StartLevel(GM_GetLevel() + 1);
        BI_StartLevelChange();
        if (state.highlightActive) BI_EndHighlight();
        state.flags |= BOARD_ANIMATING;
    }
}

void m_biGameOverEntry() {
    BoardState& state = m_biState();
    state.finalScore = GM_GetScore();
    state.finalMode = GM_GetMode();
    if (state.hooks.recordLevel) state.hooks.recordLevel(state.finalMode, GM_GetLevel());
    GM_StopLevelClock();
    GM_Reset();
    if (state.highlightActive) BI_EndHighlight();
    if (state.tintApplied) BI_RemoveTint();
    // The start screen and the next game show the board, not a pause the game ended in.
    state.pausedDisplay = 0;
    if (state.hooks.gameEnded) state.hooks.gameEnded();
    BI_FinishGesture();
    state.flags &= ~BOARD_INPUT;
    state.flags |= BOARD_GAME_OVER;
    // The ring of the game that ended would otherwise wait on the start screen.
    UI_ClearFocus();
    state.gameActive = 0;
    if (state.announce) {
        TM_SetDuration(state.gameOverTimer, m_sequenceTicks);
        TM_Start(state.gameOverTimer);
        m_biPlay(BSND_GAME_OVER);
    }
}

void m_biGameOverWait() {
    BoardState& state = m_biState();
    if (state.announce && !TM_HasExpired(state.gameOverTimer)) return;
    bool high = state.hooks.isHighScore && state.hooks.isHighScore(state.finalMode, state.finalScore);
    state.flags &= ~BOARD_GAME_OVER;
    if (high) {
        if (state.hooks.showNameEntry) state.hooks.showNameEntry();
        m_biPlay(BSND_HIGH_SCORE);
    } else if (state.hooks.showStartScreen) {
        state.hooks.showStartScreen();
    }
}

}  // namespace

void m_biTakeInput() {
    BoardState& state = m_biState();
    // The keys go to the board's cursor now, not to a control's ring; when the keyboard was
    // in use, the cursor shows at once where the ring goes.
    if (!(state.flags & BOARD_INPUT)) {
        if (UI_IsFocusShown()) state.cursor.shown = 1;
        UI_ClearFocus();
    }
    state.flags |= BOARD_INPUT;
}

void BI_FrameStep() {
    BoardState& state = m_biState();
    if (state.hooks.refreshDisplay) state.hooks.refreshDisplay();
    if (!GM_IsLevelComplete()) GM_CheckEnd();
    if (GM_IsLevelComplete() && !(state.flags & BOARD_ANIMATING)) m_biLevelComplete();
    if (GM_IsTintActive() && !state.tintApplied) {
        BI_ApplyTint();
        m_biPlay(BSND_TINTER);
    } else if (!GM_IsTintActive() && state.tintApplied) {
        BI_RemoveTint();
    }
    if (GM_IsGameOver() && !(state.flags & BOARD_GAME_OVER)) m_biGameOverEntry();
    if (state.flags & BOARD_GAME_OVER) m_biGameOverWait();
}

void BI_EndLevelChange() {
    BoardState& state = m_biState();
    state.doneCount = 0;
    state.flags &= ~BOARD_ANIMATING;
    state.flags |= BOARD_READY;
    BI_CopyBoard();
    m_biResetCursor();
    BI_PickTint();
    UI_UnlockClicks();
    if (state.hooks.levelChangeEnded) state.hooks.levelChangeEnded();
    m_biTakeInput();
    GM_StartLevelClock();
}

namespace {

// Whether a frame drawn now with t seconds left sounds the warning.
bool m_biWarns(int32_t t) {
    const BoardState& state = m_biState();
    if (GM_GetMode() != MODE_TIMETRIAL) return false;
    if (t != state.nextWarning && t != 60) return false;
    if (t == 0 || !GM_IsClockRunning() || GM_IsPaused()) return false;
    return !(state.flags & (BOARD_ANIMATING | BOARD_LEVEL_STATS));
}

}  // namespace

void BI_TimeWarning() {
    BoardState& state = m_biState();
    int32_t t = GM_GetTimeLeft();
    if (!m_biWarns(t)) return;
    if (t != 60) state.nextWarning -= 5;
    m_biPlay(BSND_LITTLE_TIME);
}

void BI_EnableInput() { m_biTakeInput(); }

void BI_DisableInput() {
    BI_FinishGesture();
    m_biState().flags &= ~BOARD_INPUT;
}

void BI_ShowPaused() {
    BI_FinishGesture();
    m_biState().flags &= ~BOARD_INPUT;
    m_biState().pausedDisplay = 1;
}

void BI_HidePaused() {
    m_biTakeInput();
    m_biState().pausedDisplay = 0;
}

uint32_t BI_GetTicksUntilChange() {
    const BoardState& state = m_biState();
    if (BI_IsPictureMoving()) return 0;
    // Through the sixtieth second every frame sounds the warning again once it has ended.
    if (GM_GetTimeLeft() == 60 && m_biWarns(60)) return 0;
    uint32_t due = CLK_NOTHING_DUE;
    if (state.flags & BOARD_LEVEL_STATS) due = TM_GetTicksLeft(state.levelStatsTimer);
    if (state.flags & BOARD_GAME_OVER) due = std::min(due, state.announce ? TM_GetTicksLeft(state.gameOverTimer) : 0u);
    return due;
}

bool BI_IsLevelStatsShown() { return (m_biState().flags & BOARD_LEVEL_STATS) != 0; }
bool BI_IsAnimating() { return (m_biState().flags & BOARD_ANIMATING) != 0; }
void BI_SetGameActive() { m_biState().gameActive = 1; }
bool BI_IsGameActive() { return m_biState().gameActive != 0; }
void BI_SetAnnounceGameOver() { m_biState().announce = 1; }
void BI_ClearAnnounceGameOver() { m_biState().announce = 0; }
int32_t BI_GetFinalScore() { return m_biState().finalScore; }
int32_t BI_GetFinalMode() { return m_biState().finalMode; }
