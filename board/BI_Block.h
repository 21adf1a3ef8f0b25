#pragma once
// One block of the visual board: its kind, its own sprite and where it stands or flies.
#include <cstdint>

#include "graphics/GS_Sprite.h"

struct InputEvent;

class Block final {
public:
    // Category 1 for the colours, 2 for the special kinds.
    Block(int32_t blockKind, int32_t blockCategory);
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    virtual void Draw();
    virtual void Update();
    virtual bool HandleInput(const InputEvent& event);
    // RESULT_OK when the sprite loaded, else RESULT_FAILED.
    virtual int32_t LoadSprite(const char* fileName);
    virtual void ReleaseSprite();

    void SetPosition(float newX, float newY);
    void MoveBy(float dx, float dy);

    int32_t kind;
    int32_t category;
    Sprite sprite;
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;  // pixels per second while flying
    float spin = 0.0f;           // radians per frame
    float gravity = 0.0f;        // added to vy every frame
    uint8_t flying = 0;
    float fade = 0.0f;  // transparency while fading in, 255 … 0
    float angle = 0.0f;
};
