/*
 * Builds controls from panel files, keeps them in one fixed table, and walks that table to pass on
 * input, draw, reposition and release. UI_Load checks the file, claims a slot, lets the control
 * load itself from the mapped bytes and hands out the slot's address as the handle. Input reaches
 * the controls through receivers registered by UI_Startup, and UI_Shutdown removes these before it
 * destroys anything. Table order is also the order of event delivery and of drawing, so a later
 * slot is drawn over an earlier one.
 */
#include "ui/UI_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Entry.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "input/Input.h"
#include "ui/UI_Button.h"
#include "ui/UI_Checkbox.h"
#include "ui/UI_Inbox.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Outbox.h"
#include "ui/UI_Panel.h"
#include "ui/UI_Record.h"
#include "ui/UI_Slider.h"

namespace {

const float kPictureWidth = 800, kPictureHeight = 600;

// Handles are addresses of these slots, so entries must not be moved or compacted while a handle
// is in use.
Control* g_table[UI_MAX_CONTROLS];
// Kept through m_uiCountLoaded and not derived from the table: a slot is taken before its
// control's Load runs, so the two can differ during a load.
int32_t g_count = 0;
bool g_started = false;
int32_t g_dispatcherId = 0;
int32_t g_recorderId = 0;
int32_t g_focusId = 0;
InputEvent g_lastPointerMove{};
bool g_clicksUnlocked = true;

// Every walk covers all slots and skips empty ones, so a tree released in the
// middle of the table does not hide the controls loaded after it.
template <typename Visit>
void m_uiForEachControl(Visit visit) {
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i)
        if (g_table[i]) visit(g_table[i]);
}

bool m_uiDispatch(const InputEvent* event) {
    if (!GS_IsForeground()) return false;
    const bool move = event->kind == INPUT_MOVE;
    // Pointer moves pass the click lock, so controls can go on following the pointer while clicks
    // are held back.
    if (!g_clicksUnlocked && !move) return false;
    // A callback may show or load controls; each slot is read at its turn.
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i) {
        Control* control = g_table[i];
        if (!control) continue;
        const uint32_t f = control->flags;
        // A control with its clicks blocked still receives moves, but no other events. The
        // handler's answer is ignored, so one event can reach several controls.
        if ((f & CF_ENABLED) && (f & CF_VISIBLE) && ((f & CF_CLICKABLE) || move)) control->HandleInput(*event);
    }
    return false;
}

bool m_uiRecordPointerMove(const InputEvent* event) {
    // Recorded apart from the dispatcher, which returns early in the background; the last position
    // is therefore kept even then.
    if (event->kind == INPUT_MOVE) g_lastPointerMove = *event;
    return false;
}

void m_uiCreatePanel(int32_t type, Control** out) {
    switch (type) {
        case CT_PANEL: *out = MEM_NEW(Panel); break;
        case CT_BUTTON: *out = MEM_NEW(Button); break;
        case CT_CHECKBOX: *out = MEM_NEW(Checkbox); break;
        case CT_OUTBOX: *out = MEM_NEW(Outbox); break;
        case CT_INBOX: *out = MEM_NEW(Inbox); break;
        case CT_SLIDER: *out = MEM_NEW(Slider); break;
        // An unknown type gives null, which m_uiTakeSlot reports as a failure.
        default: *out = nullptr; break;
    }
}

int32_t m_uiFirstEmptySlot() {
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i)
        if (!g_table[i]) return i;
    return -1;
}

int32_t m_uiCheckHeader(const char* name, const PanelRecord& record) {
    // The five bytes compared include the terminator, so "10001" does not pass as "1000". A wrong
    // version returns without a log line; UI_LoadNamingBadVersion adds one.
    if (!record.fieldEquals(PNL_VERSION, "1000", PNL_VERSION_WIDTH)) return RESULT_BAD_VERSION;
    if (record.holds(PNL_HEADER_SIZE)) return RESULT_OK;
    LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is too short\n", name);
    return RESULT_FAILED;
}

// Creates the control for the record's type in the first empty slot.
int32_t m_uiTakeSlot(const char* name, DataFileHandle file, const PanelRecord& record, int32_t* slot) {
    *slot = m_uiFirstEmptySlot();
    if (*slot < 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no free control slot for panel \"%s\"\n", name);
        return RESULT_FAILED;
    }
    const char* storedPath = FD_GetFilePath(file);
    // A path of 100 characters and its terminator just fill filePath, which the strcpy below
    // depends on. The test comes before the control is created, so failing here leaves nothing to
    // free.
    if (std::strlen(storedPath) > UI_PATH_LENGTH) {
        LOG_Write(LOG_ERROR | LOG_FILE, "file path of panel \"%s\" is too long\n", name);
        return RESULT_FAILED;
    }
    Control* control = nullptr;
    m_uiCreatePanel(record.readInt(PNL_TYPE), &control);
    if (!control) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating panel \"%s\" of type %d failed\n", name, record.readInt(PNL_TYPE));
        return RESULT_FAILED;
    }
    std::strcpy(control->filePath, storedPath);
    // The slot is filled before the control's Load runs, so a UI_Load called from within it picks
    // a different slot.
    g_table[*slot] = control;
    return RESULT_OK;
}

// Some of the control, its picture or its hit rectangle, lies inside the 800 × 600 picture at p;
// one wholly outside could never be clicked again.
bool m_uiReachesPicture(const Control* control, ControlPoint p) {
    const ControlRect& hit = control->hitRect;
    const float width = float(GS_GetSpriteWidth(control->sprite));
    const float height = float(GS_GetSpriteHeight(control->sprite));
    // Joins the picture and the hit rectangle into one span, both relative to the position. With a
    // picture 100 wide and a hit rectangle inside it, x = -100 gives a right edge of 0 and still
    // counts as reaching; x = -101 does not.
    const float left = p.x + std::min(0.0f, hit.left), right = p.x + std::max(width, hit.right);
    const float top = p.y + std::min(0.0f, hit.top), bottom = p.y + std::max(height, hit.bottom);
    return right >= 0 && left <= kPictureWidth && bottom >= 0 && top <= kPictureHeight;
}

void m_uiReloadPosition(Control* control) {
    FileHandle file = nullptr;
    char path[FD_FOLDER_LENGTH + UI_PATH_LENGTH + 1];
    if (!FD_GetLoosePath(control->filePath, path, sizeof path) ||
        FS_OpenFile(path, &file, FS_ACCESS_READ, FS_OPEN_EXISTING) != RESULT_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "opening file \"%s\" failed\n", path);
        return;
    }
    void* view = nullptr;
    if (FS_MapFile(file, &view, FS_PAGE_READONLY) != RESULT_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "mapping file \"%s\" failed\n", control->filePath);
        FS_CloseFile(file);
        return;
    }
    const PanelRecord record{static_cast<const uint8_t*>(view), FS_GetFileSize(file)};
    // A loose file too short for its position leaves the control where it is.
    const bool complete = record.holds(PNL_Y + 4);
    ControlPoint p{0, 0};
    if (complete) {
        p = ControlPoint{record.readFloat(PNL_X), record.readFloat(PNL_Y)};
        // The file holds a position relative to the parent: a parent at x = 200 and a stored 30
        // give 230.
        if (control->parent) {
            p.x += control->parent->position.x;
            p.y += control->parent->position.y;
        }
    }
    // The position has been copied out by now; record points into the view and must not be read
    // after this. Closing here also covers all the outcomes below.
    FS_UnmapFile(file, view);
    FS_CloseFile(file);
    if (!complete) {
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is too short\n", control->filePath);
    } else if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        LOG_Write(LOG_WARNING | LOG_FILE, "panel file \"%s\" holds no usable position, the control stays\n",
                  control->filePath);
    } else if (!m_uiReachesPicture(control, p)) {
        LOG_Write(LOG_WARNING | LOG_FILE, "panel file \"%s\" puts the control outside the picture, it stays\n",
                  control->filePath);
    } else {
        control->position = p;
        LOG_Write(LOG_MESSAGE, "reloading position \"%s\" complete\n", control->filePath);
    }
}

}  // namespace

void m_uiCountLoaded(int32_t delta) { g_count += delta; }

// The index is not checked; callers have to keep it from 0 to UI_MAX_CONTROLS - 1.
ControlHandle m_uiSlot(int32_t index) { return &g_table[index]; }
bool m_uiClicksUnlocked() { return g_clicksUnlocked; }

void m_uiReplayPointerMove() {
    // Replays a copy, so the event stays the same for all controls even if a newer move is
    // recorded meanwhile. It goes straight to the dispatcher and not through the focus receiver,
    // so a replay does not hide the focus ring.
    const InputEvent replay = g_lastPointerMove;
    m_uiDispatch(&replay);
}

void UI_Startup() {
    // A second start would register the receivers twice and lose the first set of ids.
    if (g_started) return;
    g_dispatcherId = IN_AddReceiver(m_uiDispatch, true);
    g_recorderId = IN_AddReceiver(m_uiRecordPointerMove, true);
    g_focusId = IN_AddReceiver(m_uiFocusReceiver, true);
    g_lastPointerMove = InputEvent{};
    g_started = true;
}

void UI_Shutdown() {
    if (!g_started) return;
    g_started = false;
    // The receivers go first, so that no input is dispatched to controls while they are being
    // released.
    IN_RemoveReceiver(g_dispatcherId);
    IN_RemoveReceiver(g_recorderId);
    IN_RemoveReceiver(g_focusId);
    m_uiReleaseFocus();
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i) {
        // Each slot is read at its turn, so one emptied during an earlier Release is passed over.
        Control* control = g_table[i];
        if (!control) continue;
        control->Release();
        MEM_DELETE(control);
        g_table[i] = nullptr;
    }
}

int32_t UI_Load(const char* name, ControlHandle* handle, ControlCallback callback, Control* parent) {
    LOG_Write(LOG_MESSAGE, "loading panel \"%s\" ...\n", name);
    DataFileHandle file = nullptr;
    uint8_t* bytes = nullptr;
    // Longer names are refused before any file is opened, with the same result as a file that
    // cannot be opened.
    if (std::strlen(name) > UI_PATH_LENGTH) {
        LOG_Write(LOG_ERROR | LOG_FILE, "opening file \"%s\" failed\n", name);
        return RESULT_NOT_OPENED;
    }
    const int32_t read = FD_ReadEntry(name, &file, &bytes, {}, "file \"%s\"", name);
    if (read != RESULT_OK) return read;
    // The record refers to the mapped bytes, which last until FD_UnmapFile below, so a control's
    // Load has to copy whatever it wants to keep.
    const PanelRecord record{bytes, FD_GetFileSize(file)};
    int32_t result = m_uiCheckHeader(name, record);
    int32_t slot = -1;
    if (result == RESULT_OK) result = m_uiTakeSlot(name, file, record, &slot);
    if (result == RESULT_OK) {
        Control* control = g_table[slot];
        if (control->Load(record, callback, parent) == RESULT_OK) {
            *handle = &g_table[slot];
        } else {
            // Release is not called on this path, so a Load that fails must not leave anything
            // that needs it. Emptying the slot makes it available again.
            MEM_DELETE(control);
            g_table[slot] = nullptr;
            result = RESULT_FAILED;
        }
    }
    // Reached on success and on failure alike once the entry has been read, so the checks above
    // set result instead of returning.
    FD_UnmapFile(file);
    FD_CloseFile(file);
    return result;
}

int32_t UI_LoadNamingBadVersion(const char* name, ControlHandle* handle, ControlCallback callback, Control* parent) {
    const int32_t result = UI_Load(name, handle, callback, parent);
    if (result == RESULT_BAD_VERSION)
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is not of version 1000\n", name);
    return result;
}

void UI_Release(ControlHandle* handle) {
    // Tests the argument, the handle and the slot in turn, so releasing again while the slot is
    // empty does nothing. The caller's handle still points at the slot, which a later load may
    // fill with another control.
    if (!handle || !*handle || !**handle) return;
    Control* control = **handle;
    control->Release();
    MEM_DELETE(control);
    **handle = nullptr;
}

void UI_ReloadPositions() { m_uiForEachControl(m_uiReloadPosition); }

int32_t UI_GetControlCount() { return g_count; }

bool UI_IgnoreNotice(ControlNotice*) { return false; }

void UI_Draw() {
    m_uiForEachControl([](Control* control) {
        if (control->flags & CF_VISIBLE) control->Draw();
    });
    // Drawn after the whole table, so that no control covers the ring.
    m_uiDrawFocus();
}

// Nothing is focusable during the lock, so the first focus check made in that time drops the
// focus, and unlocking does not restore it.
void UI_LockClicks() { g_clicksUnlocked = false; }
void UI_UnlockClicks() { g_clicksUnlocked = true; }

ControlHandle UI_FindControl(const char* path) {
    // The match is exact and case-sensitive; if two controls share a path, the one in the lower
    // slot is found.
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i)
        if (g_table[i] && std::strcmp(g_table[i]->fullPath, path) == 0) return &g_table[i];
    LOG_Write(LOG_ERROR | LOG_FILE, "finding panel %s failed", path);
    return nullptr;
}
