/*
 * Keeps one block's position and angle as plain numbers and hands them to its sprite only in Draw,
 * so a move or turn shows on screen at the next draw.
 */
#include "board/BI_Block.h"

#include "core/Result.h"

Block::Block(int32_t blockKind, int32_t blockCategory) : kind(blockKind), category(blockCategory), sprite() {}

void Block::Draw() {
    // A sprite that failed to load leaves nothing to draw.
    if (!GS_IsSpriteLoaded(sprite)) return;
    GS_SetSpritePosition(sprite, x, y);
    GS_RotateSprite(sprite, angle, nullptr);
    GS_DrawSprite(sprite);
}

void Block::Update() {}

bool Block::HandleInput(const InputEvent&) { return false; }

int32_t Block::LoadSprite(const char* fileName) {
    // A null name fails before the loader is called and leaves the sprite as it was.
    if (!fileName) return RESULT_FAILED;
    return GS_LoadSprite(fileName, &sprite) == RESULT_OK ? RESULT_OK : RESULT_FAILED;
}

void Block::ReleaseSprite() { GS_ReleaseSprite(&sprite); }

void Block::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
}

void Block::MoveBy(float dx, float dy) {
    x += dx;
    y += dy;
}
