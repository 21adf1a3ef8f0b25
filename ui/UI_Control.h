#pragma once
// The abstract control: fields and operations shared by every class, the
// show-and-hide family, placing and the hit test.
#include <cstdint>

#include "graphics/GS_Sprite.h"
#include "input/Input.h"
#include "sound/Sound.h"
#include "ui/UI_Main.h"

struct PanelRecord;

enum ControlType : int32_t {
    CT_PANEL = 1,
    CT_BUTTON = 2,
    CT_CHECKBOX = 3,
    CT_OUTBOX = 4,
    CT_INBOX = 5,
    CT_SLIDER = 6,
};

enum : uint32_t {
    CF_LOADED = 0x01,
    CF_ENABLED = 0x02,
    CF_VISIBLE = 0x04,
    CF_ACTIVE = 0x08,
    CF_UNDER_POINTER = 0x10,
    CF_CLICKABLE = 0x20,
};

enum : int32_t { UI_PATH_LENGTH = 100 };

struct ControlRect {
    float left, top, right, bottom;
};

struct ControlPoint {
    float x, y;
};

class Control {
public:
    explicit Control(int32_t controlType);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual int32_t Load(const PanelRecord& record, ControlCallback callback, Control* parentControl) = 0;
    virtual void Release() = 0;
    virtual void Draw() = 0;
    virtual void SetPosition(float x, float y);
    virtual void MoveBy(float dx, float dy);
    virtual void ShowInactive();
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    virtual void Show();
    virtual void Deactivate();
    virtual bool HandleInput(const InputEvent& event) = 0;
    virtual void BlockClicks();
    virtual void AllowClicks();

    // Strict borders: a point on the edge of the hit rectangle is outside.
    bool HitTest(const InputEvent& event);

    char* name;
    char fullPath[UI_PATH_LENGTH + 1];
    char filePath[UI_PATH_LENGTH + 1];
    int32_t type;
    Control* parent;
    Sprite sprite;
    ControlRect hitRect;
    ControlPoint previousPosition;
    ControlPoint position;
    ControlCallback callback;
    uint32_t flags;

protected:
    // Path, parent, callback, flags and hit rectangle; fails on a file shorter than
    // the bytes the class reads or a path that does not fit.
    bool LoadCommon(const PanelRecord& record, uint32_t needed, ControlCallback callback, Control* parentControl);
    // Places the control at its file position and counts it as loaded.
    int32_t FinishLoad(const PanelRecord& record);
    // Loads the sprite named in the record, logging failure with the given format.
    bool LoadSprite(const PanelRecord& record, const char* failFormat);
    // Buttons and checkboxes: the sprite, then the click sound; the checkbox's
    // messages are capitalised.
    int32_t LoadPictureAndSound(const PanelRecord& record, ControlCallback callback, Control* parentControl,
                                Sound* clickSound, bool capitalised);
    void ReleasePictureAndSound(Sound* clickSound);
    bool Notify(int32_t code, const InputEvent& event);
    void DrawSpriteAtPosition();
};

// The control in a handle's slot, or none.
inline Control* UI_ControlOf(ControlHandle handle) { return handle ? *handle : nullptr; }
