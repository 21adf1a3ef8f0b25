/*
 * Handles the keys of the name entry and draws the high-score table. While the entry shows, keys
 * that change the name ask for a click sound, and Space or Return stores the score and swaps the
 * entry for the table. HS_PrepareTable must run before HS_DrawTable, which draws nothing without a
 * font, and HS_ReleaseTableFont ends the round. The table on view is a single mode kept here,
 * which the panel handlers also read and set.
 */
#include "flow/HighScoreScreen.h"

#include <cstdio>
#include <cstring>

#include "board/BI_Main.h"
#include "core/Result.h"
#include "flow/FlowState.h"
#include "flow/HighScoreScreenAccess.h"
#include "game/GameState.h"
#include "graphics/GS_Text.h"
#include "input/Input.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "sound/Sound.h"
#include "ui/UI_Main.h"

namespace {
const char* const NAME_BOX = "HighScoreInboxPanel->HighScoreInbox";
const int32_t NAME_LENGTH = 10;

int32_t m_displayedTable = MODE_TIMETRIAL;
Font m_tableFont = nullptr;
GS_Rect m_rankCells[PLR_TABLE_ROWS];
GS_Rect m_nameCells[PLR_TABLE_ROWS];
GS_Rect m_scoreCells[PLR_TABLE_ROWS];
// These two remember that the click for an empty or a full box has been played; any length in
// between clears both.
bool m_emptyPlayed = false;
bool m_fullPlayed = false;
int32_t m_typingRequests = 0;
int32_t m_confirmRequests = 0;

bool m_hsChangesName(int32_t code) {
    return code == BACKSPACE || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
}

// Every key that changes the text clicks once; keys at the empty or full end stay silent.
void m_hsTypingClick(size_t length) {
    FlowState& s = m_gameState();
    // For example, the first key at length 10 clicks and sets m_fullPlayed, the next one at 10 is
    // silent, and a key at length 9 clicks and makes both ends ready again.
    if (length == 0) {
        if (m_emptyPlayed) return;
        m_emptyPlayed = true;
    } else if (length >= static_cast<size_t>(NAME_LENGTH)) {
        if (m_fullPlayed) return;
        m_fullPlayed = true;
    } else {
        m_emptyPlayed = m_fullPlayed = false;
    }
    m_typingRequests++;
    SS_PlaySound(s.typingSound);
}

void m_hsConfirm(const char* text) {
    FlowState& s = m_gameState();
    m_confirmRequests++;
    SS_PlaySound(s.confirmSound);
    int32_t mode = BI_GetFinalMode();
    // An empty name stores nothing: the score is dropped, the last name stays, and the table opens
    // on the mode it showed before.
    if (text[0]) {
        HS_Insert(mode, text, BI_GetFinalScore());
        HS_SetLastName(text);
        m_displayedTable = mode;
    }
    UI_HideControl("HighScoreInboxPanel");
    UI_ShowControl("HighScoreTablePanel");
    HS_PrepareTable();
    if (m_displayedTable == MODE_STRATEGY) {
        UI_HideControl("HighScoreTablePanel->HighScoreTimetrial");
        UI_ShowControl("HighScoreTablePanel->HighScoreStrategy");
    } else {
        UI_HideControl("HighScoreTablePanel->HighScoreStrategy");
        UI_ShowControl("HighScoreTablePanel->HighScoreTimetrial");
    }
    // Tells the table's close button to go to the start screen instead of the options.
    s.tableFromEntry = true;
    m_gameSaveNow();
}
}  // namespace

// Returns false on every path, even after acting on a key, so the event is not reported as used.
bool HS_NameEntryReceiver(const InputEvent* event) {
    if (event->kind != INPUT_PRESS || !UI_IsControlVisible("HighScoreInboxPanel")) return false;
    const char* text = UI_GetText(NAME_BOX);
    if (!text) return false;
    // Mouse buttons have codes of their own, but only keys name the text.
    if (event->device != DEVICE_KEYBOARD) return false;
    if (m_hsChangesName(event->code)) m_hsTypingClick(std::strlen(text));
    else if (event->code == SPACE || event->code == RETURN) m_hsConfirm(text);
    return false;
}

void HS_PrepareTable() {
    if (!m_tableFont) GS_LoadFont("GameFont.png", "GameFont.dat", &m_tableFont);
    for (int32_t r = 0; r < PLR_TABLE_ROWS; ++r) {
        // Rows are 29 high and touch: row 0 spans 145 to 174, row 9 spans 406 to 435.
        int32_t top = 145 + 29 * r, bottom = top + 29;
        m_rankCells[r] = GS_Rect{109, top, 159, bottom};
        m_nameCells[r] = GS_Rect{159, top, 363, bottom};
        m_scoreCells[r] = GS_Rect{363, top, 513, bottom};
    }
    if (GM_IsTintActive()) {
        BI_RemoveTint();
        BI_ApplyTint();
    }
}

void HS_DrawTable() {
    if (!m_tableFont) return;
    int32_t lastRank = HS_GetLastRank(m_displayedTable);
    for (int32_t r = 0; r < PLR_TABLE_ROWS; ++r) {
        HighScoreEntry entry;
        if (!HS_GetEntry(m_displayedTable, r, &entry)) continue;
        char label[16];
        std::snprintf(label, sizeof label, "%d.", r + 1);
        GS_RenderText(m_tableFont, label, m_rankCells[r]);
        // Two characters more than the stored name, for the stars; the terminator is already
        // counted in its size.
        char name[sizeof entry.name + 2];
        // Ranks count from 1 and rows from 0, so a last rank of 3 puts stars round the name in row
        // 2.
        if (lastRank == r + 1) std::snprintf(name, sizeof name, "*%s*", entry.name);
        else std::snprintf(name, sizeof name, "%s", entry.name);
        GS_RenderText(m_tableFont, name, m_nameCells[r]);
        GS_RenderNumber(m_tableFont, entry.score, m_scoreCells[r]);
    }
}

void HS_ReleaseTableFont() {
    if (m_tableFont) GS_ReleaseFont(&m_tableFont);
    // Null makes the next HS_PrepareTable load the font again.
    m_tableFont = nullptr;
}

int32_t HS_GetDisplayedTable() { return m_displayedTable; }
int32_t HS_GetTypingRequests() { return m_typingRequests; }
int32_t HS_GetConfirmRequests() { return m_confirmRequests; }
void HS_SetDisplayedTable(int32_t mode) { m_displayedTable = mode; }
