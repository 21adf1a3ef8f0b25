/*
 * Owns the board module's single state and the lifetime of its blocks, sprites and sounds.
 * BI_Startup loads the shared resources and registers the input receivers, and BI_Shutdown undoes
 * this after destroying the board. In between, BI_Create builds one block per filled cell of the
 * logical grid, and BI_RefreshBoard and BI_ReplaceBlock bring blocks back in line with those
 * cells. BI_Rotate turns blocks and cells together. The board array owns its blocks, while the
 * backup array only borrows the same pointers.
 */
#include "board/BI_Main.h"

#include <cstring>

#include "board/BI_MainAccess.h"
#include "board/BI_State.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "game/GameState.h"
#include "input/Input.h"

namespace {

BoardState m_state;

struct KindSprite {
    int32_t kind;
    const char* name;
};

// Kinds 2 and 3 show each other's numbered picture; the art is made that way.
const KindSprite m_kindSprites[] = {
    {KIND_COLOUR1, "NormalBlock1.spr"}, {KIND_COLOUR2, "NormalBlock3.spr"}, {KIND_COLOUR3, "NormalBlock2.spr"},
    {KIND_COLOUR4, "NormalBlock4.spr"}, {KIND_BLOCKER, "BlockerBlock.spr"}, {KIND_ROTOR, "RotorBlock.spr"},
    {KIND_TINTER, "TinterBlock.spr"},   {KIND_STOPER, "StoperBlock.spr"},   {0, nullptr},
};

// Indexed by BoardSound, so the order must follow that enum. No entry may be null, because
// BI_GetPlayCount passes them to strcmp.
const char* const m_soundNames[BSND_COUNT] = {
    "Move.wav",           "MoveFrame2.wav", "MoveFrame3.wav",   "MoveFrame4.wav",
    "RotorActivated.wav", "Highlight.wav",  "TinterActive.wav", "LevelCompleteBong.wav",
    "HighScore.wav",      "GameOver.wav",   "LittleTime.wav",   "LevelCompleteAnim.wav",
};

Block** m_biNewSlots() {
    Block** slots = static_cast<Block**>(MEM_ALLOC(BI_BOARD_CELLS * sizeof(Block*)));
    if (!slots) {
        LOG_Write(LOG_ERROR | LOG_FILE, "allocating board failed\n");
        return nullptr;
    }
    // Null marks an empty slot, which the loops over the board test for.
    std::memset(slots, 0, BI_BOARD_CELLS * sizeof(Block*));
    return slots;
}

// Takes the pointer by reference so that the slot itself becomes empty. A copy of the pointer in
// the backup keeps the old address, so the backup must be copied anew before it is read, as
// BI_Rotate does.
void m_biFreeBlock(Block*& block) {
    if (!block) return;
    block->ReleaseSprite();
    MEM_DELETE(block);
    block = nullptr;
}

// A block of cell (row, column)'s kind at that cell's home position; the slot stays
// empty when the cell holds no kind or the block cannot be allocated.
void m_biMakeCellBlock(int32_t slot, int32_t row, int32_t column) {
    int32_t kind = GM_GetCell(row, column);
    int32_t category = GM_GetCellCategory(row, column);
    if (category == CATEGORY_NORMAL) BI_CreateNormalBlock(slot, kind);
    else if (category == CATEGORY_SPECIAL) BI_CreateSpecialBlock(slot, kind);
    // The slot must be empty on entry: for a cell without a kind nothing is created, and an old
    // block here would be mistaken for the new one.
    Block* block = m_state.board[slot];
    if (!block) return;
    block->LoadSprite(BI_GetSpriteName(kind));
    // Column gives x and row gives y: cell (3, 7) stands at x 420, y 180.
    block->SetPosition(static_cast<float>(column * BI_CELL_SIZE), static_cast<float>(row * BI_CELL_SIZE));
}

void m_biLoadBoardSprite(const char* name, Sprite* sprite, float x, float y) {
    if (GS_LoadSprite(name, sprite) != RESULT_OK) return;
    GS_SetSpritePosition(*sprite, x, y);
}

// Everything but the board itself, which only BI_Destroy takes away.
void m_biResetState() {
    // BOARD_READY survives so that BI_Destroy still recognises a standing board.
    m_state.flags &= BOARD_READY;
    m_biClearDrag();
    m_biResetCursor();
    m_biEndEffects();
    m_state.cursor.shown = 1;
    m_state.tintApplied = 0;
    m_state.highlightActive = 0;
    m_state.announce = 0;
    m_state.gameActive = 0;
    m_state.pausedDisplay = 0;
    m_state.doneCount = 0;
    // BI_TimeWarning lowers this by 5 after each warning it matches, giving 30, 25, 20 and so on
    // down to 5.
    m_state.nextWarning = 30;
    for (int32_t& count : m_state.playCounts) count = 0;
    TM_Stop(m_state.levelStatsTimer);
    TM_Stop(m_state.gameOverTimer);
}

}  // namespace

BoardState& m_biState() { return m_state; }

void m_biPlay(BoardSound sound) {
    // Counted even when the sound failed to load, so the count shows requests.
    m_state.playCounts[sound]++;
    if (m_state.sounds[sound]) SS_PlaySound(m_state.sounds[sound]);
}

void m_biClearDrag() {
    m_state.drag = DragState{};
    // The zeroed struct would name slot 0 as the ghost, so the "none" value must be set
    // afterwards.
    m_state.drag.ghostSlot = BI_NO_SLOT;
}

void m_biPlaceAtHome() {
    // Nothing sticks out over an edge of a line at rest.
    m_state.drag.ghostSlot = BI_NO_SLOT;
    if (!m_state.board) return;
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
        Block* block = m_state.board[slot];
        if (block)
            block->SetPosition(static_cast<float>(slot % 10 * BI_CELL_SIZE),
                               static_cast<float>(slot / 10 * BI_CELL_SIZE));
    }
}

// m_biResetState does not touch the hooks, so they can be set before BI_Startup.
void BI_SetHooks(const BI_Hooks& hooks) { m_state.hooks = hooks; }

const char* BI_GetSpriteName(int32_t kind) {
    // The entry with kind 0 ends the table, so kind 0 itself yields null.
    for (const KindSprite* entry = m_kindSprites; entry->kind != 0; entry++)
        if (entry->kind == kind) return entry->name;
    return nullptr;
}

void BI_Startup() {
    // A second start would register the receivers twice and overwrite the cached blocks.
    if (m_state.started) return;
    m_biResetState();
    // Keys reach the cursor first: the gesture's receiver ends a drag on every key.
    m_state.cursorReceiverId = IN_AddReceiver(BI_CursorReceiver, true);
    m_state.receiverId = IN_AddReceiver(BI_Receiver, true);
    // Before every other receiver, so whoever handles a press finds the turn's final picture.
    m_state.turnReceiverId = IN_AddReceiver(m_biPressEndsTurn, false);
    BI_CreateCache();
    for (int32_t i = 0; i < BSND_COUNT; i++) SS_LoadSound(m_soundNames[i], &m_state.sounds[i]);
    if (GS_LoadSprite("BoardBackground.spr", &m_state.background) == RESULT_OK) {
        GS_SetSpritePosition(m_state.background, 0.0f, 0.0f);
        GS_SetSpriteScale(m_state.background, 2.0f);
    }
    m_biLoadBoardSprite("GameOver.spr", &m_state.gameOver, 92.0f, 250.0f);
    m_biLoadBoardSprite("GamePaused.spr", &m_state.gamePaused, 92.0f, 250.0f);
    GS_LoadSprite("BoardCursor.spr", &m_state.cursorFrame);
    GS_LoadSprite("BlockFlash.spr", &m_state.flashFrame);
    // Set even when a picture or sound failed to load: the module runs without it.
    m_state.started = true;
}

// Does nothing unless BI_Startup ran, and leaves the module ready to be started again.
void BI_Shutdown() {
    if (!m_state.started) return;
    // A board left standing would otherwise hold its sprites past the graphics shut-down.
    BI_Destroy();
    IN_RemoveReceiver(m_state.receiverId);
    IN_RemoveReceiver(m_state.cursorReceiverId);
    IN_RemoveReceiver(m_state.turnReceiverId);
    BI_DestroyCache();
    for (int32_t i = 0; i < BSND_COUNT; i++) SS_ReleaseSound(&m_state.sounds[i]);
    GS_ReleaseSprite(&m_state.background);
    GS_ReleaseSprite(&m_state.gameOver);
    GS_ReleaseSprite(&m_state.gamePaused);
    GS_ReleaseSprite(&m_state.cursorFrame);
    GS_ReleaseSprite(&m_state.flashFrame);
    m_biResetState();
    m_state.started = false;
}

// Overwrites the slot without freeing what it held, so the caller empties it first. The new block
// has no sprite or position yet; m_biMakeCellBlock adds both.
void BI_CreateNormalBlock(int32_t slot, int32_t kind) {
    if (!m_state.board || slot < 0 || slot >= BI_BOARD_CELLS) return;
    m_state.board[slot] = MEM_NEW(Block, kind, CATEGORY_NORMAL);
}

void BI_CreateSpecialBlock(int32_t slot, int32_t kind) {
    if (!m_state.board || slot < 0 || slot >= BI_BOARD_CELLS) return;
    // A kind outside the special range leaves the slot as it was.
    if (kind < KIND_BLOCKER || kind > KIND_STOPER) return;
    m_state.board[slot] = MEM_NEW(Block, kind, CATEGORY_SPECIAL);
}

// Keeps one block of each kind with its sprite loaded, independent of the board. The index is kind
// - 1, so kinds must stay within 1 to BI_CACHE_SIZE. Existing entries are not freed here;
// BI_DestroyCache has to run before a second call.
void BI_CreateCache() {
    for (int32_t kind = KIND_COLOUR1; kind <= KIND_COLOUR4; kind++)
        m_state.cache[kind - 1] = MEM_NEW(Block, kind, CATEGORY_NORMAL);
    for (int32_t kind = KIND_COLOUR1; kind <= KIND_COLOUR4; kind++)
        if (m_state.cache[kind - 1]) m_state.cache[kind - 1]->LoadSprite(BI_GetSpriteName(kind));
    for (int32_t kind = KIND_BLOCKER; kind <= KIND_STOPER; kind++)
        m_state.cache[kind - 1] = MEM_NEW(Block, kind, CATEGORY_SPECIAL);
    for (int32_t kind = KIND_BLOCKER; kind <= KIND_STOPER; kind++)
        if (m_state.cache[kind - 1]) m_state.cache[kind - 1]->LoadSprite(BI_GetSpriteName(kind));
}

void BI_DestroyCache() {
    for (Block*& block : m_state.cache) m_biFreeBlock(block);
}

void BI_Create() {
    // A board still standing is freed first, or its blocks would be lost when the pointer is
    // replaced.
    if (m_state.flags & BOARD_READY) BI_Destroy();
    m_state.board = m_biNewSlots();
    if (!m_state.board) return;
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) m_biMakeCellBlock(slot, slot / 10, slot % 10);
    BI_CopyBoard();
    m_biResetCursor();
    m_state.nextWarning = 30;
    BI_PickTint();
    // Set last, so a failed slot allocation leaves the board marked as absent. A single block that
    // fails only leaves its slot empty.
    m_state.flags |= BOARD_READY;
}

void BI_Destroy() {
    if (!(m_state.flags & BOARD_READY)) return;
    m_biEndEffects();
    // The blocks are freed through the board alone; the backup holds the same pointers, so only
    // its array is released below.
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) m_biFreeBlock(m_state.board[slot]);
    MEM_FREE(m_state.board);
    m_state.board = nullptr;
    if (m_state.backup) {
        MEM_FREE(m_state.backup);
        m_state.backup = nullptr;
    }
    // The ghost names a slot of the board that is gone.
    m_state.drag.ghostSlot = BI_NO_SLOT;
    m_state.flags &= ~BOARD_READY;
}

// Makes a shallow copy: the pointers are duplicated, not the blocks. The old copy goes even when
// there is no board, and a failed allocation leaves the backup null.
void BI_CopyBoard() {
    if (m_state.backup) {
        MEM_FREE(m_state.backup);
        m_state.backup = nullptr;
    }
    if (!m_state.board) return;
    m_state.backup = m_biNewSlots();
    if (m_state.backup) std::memcpy(m_state.backup, m_state.board, BI_BOARD_CELLS * sizeof(Block*));
}

void BI_RefreshBoard() {
    if (!m_state.board) return;
    m_biEndEffects();
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
        Block*& block = m_state.board[slot];
        int32_t kind = GM_GetCell(slot / 10, slot % 10);
        // A block already of the right kind is kept as it stands, without reloading its sprite or
        // moving it home.
        if (block && block->kind == kind) continue;
        m_biFreeBlock(block);
        m_biMakeCellBlock(slot, slot / 10, slot % 10);
    }
}

// The slot says where the block is stored, while row and column say which cell supplies its kind
// and position. Mind the argument order, which differs from m_biMakeCellBlock.
void BI_ReplaceBlock(int32_t column, int32_t slot, int32_t row) {
    if (!m_state.board || slot < 0 || slot >= BI_BOARD_CELLS) return;
    Block*& old = m_state.board[slot];
    if (old) {
        old->vx = old->vy = 0.0f;
        old->flying = 0;
        m_biFreeBlock(old);
    }
    m_biMakeCellBlock(slot, row, column);
    Block* block = m_state.board[slot];
    // The cell may hold no kind, and the slot then stays empty.
    if (!block) return;
    if (GS_IsSpriteLoaded(block->sprite)) GS_SetSpriteAlpha(block->sprite, 255);
    // The block's own fade value and the sprite's alpha are set together, so both start fully
    // opaque.
    block->fade = 255.0f;
}

void BI_Rotate(int32_t direction) {
    if (!m_state.board) return;
    BI_CopyBoard();
    // Giving up before anything moves keeps blocks and logical cells in step when the copy fails.
    if (!m_state.backup) return;
    // Reading from the backup matters, as turning in place would overwrite blocks not yet moved.
    // The block in slot 23, cell (2, 3), goes to slot 37 clockwise and to slot 62 anticlockwise.
    for (int32_t r = 0; r < 10; r++) {
        for (int32_t c = 0; c < 10; c++) {
            // Where the block of old cell (r, c) goes, as the logical turn moves its cell.
            if (direction == ROTATE_ANTICLOCKWISE) m_state.board[(9 - c) * 10 + r] = m_state.backup[r * 10 + c];
            else if (direction == ROTATE_CLOCKWISE) m_state.board[c * 10 + (9 - r)] = m_state.backup[r * 10 + c];
        }
    }
    GM_Rotate(direction);
    // The backup now matches the turned board. Only slots have changed so far; the blocks keep
    // their screen positions until something like m_biPlaceAtHome moves them.
    BI_CopyBoard();
}

// Null means an empty slot, a slot out of range or no board. The board keeps ownership, so the
// pointer lasts only until that block is replaced or destroyed.
Block* BI_GetBlock(int32_t slot) {
    if (!m_state.board || slot < 0 || slot >= BI_BOARD_CELLS) return nullptr;
    return m_state.board[slot];
}

uint32_t BI_GetBoardFlags() { return m_state.flags; }
uint32_t BI_GetDragFlags() { return m_state.drag.flags; }
int32_t BI_GetGhostSlot() { return m_state.drag.ghostSlot; }
bool BI_IsHighlightActive() { return m_state.highlightActive != 0; }
bool BI_IsTintApplied() { return m_state.tintApplied != 0; }
bool BI_IsPausedShown() { return m_state.pausedDisplay != 0; }
// Gives the picked colour whether or not it is applied: 100, 100, 255 becomes 0x6464FF.
uint32_t BI_GetTintColour() {
    return static_cast<uint32_t>(m_state.tintRed) << 16 | static_cast<uint32_t>(m_state.tintGreen) << 8 |
           m_state.tintBlue;
}

// The name must match exactly, case included; an unknown one gives 0, just like a sound never
// requested.
int32_t BI_GetPlayCount(const char* soundFile) {
    for (int32_t i = 0; i < BSND_COUNT; i++)
        if (std::strcmp(m_soundNames[i], soundFile) == 0) return m_state.playCounts[i];
    return 0;
}
