#pragma once
// Shared between the graphics units only: the records behind the handles and
// the calls one unit makes into another.
#include <cstdint>

#include "files/FS_DataFile.h"
#include "files/FS_Entry.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Texture.h"
#include "platform/PL_PngQueue.h"
#include "platform/PL_Texture.h"

struct TextureRecord {
    char name[101];  // the request name: the sharing key
    int32_t width;
    int32_t height;
    PL_Texture* deviceTexture;
    int32_t useCount;
    bool loaded;
    bool rebuildRefused;  // a failed rebuild is retried only after the next reset
    uint32_t loadScene;   // the scenes ended before it was loaded
    bool rebuilt;         // made again after a reset: a refusal is a reloading's
    bool refusalTold;     // the device's refusal at the first draw is in the log
    bool drawnFromOneX;   // its larger picture could not be decoded: drawn from the 1× one, told once
    uint32_t drawnScene;  // the scenes ended before it was last drawn
    uint32_t drawnAt;     // the clock's ticks at that scene's end
    uint8_t aheadRank;    // a screen one step away shows it: 1 as its sprite stands, 2 a cell beside
};

struct SpriteRecord {
    char name[101];
    int32_t cellCount;
    int32_t cell;
    int32_t width, height;
    float x, y;
    float angle;
    int32_t centreX, centreY;
    float scale;
    ScreenVertex quad[4];
    Texture cellTextures[GS_SPRITE_CELLS];
    int32_t frameDelay;
    int32_t loaded;
    int32_t slot;
    uint8_t alpha;
};

// Sprites still loaded at shut-down are reported and released; returns how many.
int32_t m_gsReportSprites();
// The next sprite draw binds its texture again (text drew, a reset, a texture freed).
void m_gsForgetBoundTexture(Texture texture = nullptr);
// Releases every loaded device texture of the table, so the device can be reset.
void m_gsReleaseDeviceTextures();
// A picture a whole scene went by without drawing gives up its texels; its first draw
// reads and decodes it again. Runs as each scene ends.
void m_gsDropUndrawnTextures();
// Ticks until a larger set's picture that has left the screen gives back its texture (CLK_NOTHING_DUE: none has).
uint32_t m_gsTicksUntilTexturesGivenBack();
// The textures and glyph sheets the device refused at their first draw, each told once in the log.
void m_gsTellRefusedTextures();
void m_gsTellRefusedGlyphSheets();

// Screen effects over every occupied sprite slot.
void m_gsSetAllSpriteBrightness(int32_t level);
void m_gsSetAllSpriteColourBits(uint32_t mask, uint32_t bits);

int32_t m_gsClampLevel(int32_t level);
// Unmaps and closes an archive entry.
void m_gsCloseEntry(DataFileHandle& entry);

// Opens a picture's entry in the set the pictures now come from (1, 2 or 3 texels per
// pixel, GS_Main.cpp), or at 1× where that set has none.
int32_t m_gsOpenPicture(const char* name, DataFileHandle* entry);
// The scale of that set.
int32_t m_gsGetArtSet();
// A picture of a larger set is decoded on a worker when first drawn: the frame that asked is
// not shown, and the next one, drawn at once, takes it.
void m_gsNoteFrameIncomplete();
// A new set: every texture and glyph sheet takes its pictures from it.
void m_gsReleaseAllDeviceTextures();
void m_gsReloadGlyphSheets();

// Pictures decoded ahead of need (GS_Ahead.cpp): one entry by name from the set in use
// (false when it cannot be queued; queuedNow tells whether it was not waiting already),
// every 1× picture of the main archive; a load takes the one decoded for its entry (0: none,
// read the bytes). keptBytes, its decoded size, keeps it for a screen one step away.
bool m_gsDecodeAhead(const char* name, bool* queuedNow = nullptr, uint32_t keptBytes = 0);
void m_gsDecodeArchiveAhead();
PL_PngJob m_gsTakeAhead(DataFileHandle entry);
// How FD_ReadEntry reads a picture: at 1× or from the set in use (m_gsOpenPicture), and not
// mapped when it was decoded ahead (ahead then holds the job, else 0).
FD_EntryWay m_gsPictureEntry(PL_PngJob* ahead, bool oneX);
// From the picture decoded ahead when there is one, else from the PNG bytes; a picture of
// scale n (its entry's) makes a texture of 1/n its size. width and height are in pixels.
PL_Texture* m_gsCreateDeviceTexture(PL_PngJob ahead, const uint8_t* bytes, uint32_t size, uint32_t width,
                                    uint32_t height, PL_Pool pool, int32_t scale);
// At the end of every scene: a scene that took none of them drops the rest, but for those kept
// for the screens one step away (kept above), which wait for their first draw or GS_HoldAhead.
void m_gsEndSceneAhead();
void m_gsDropAhead();
// The pictures GS_HoldAhead named: queued at the end of a whole frame (the shown screen's own
// pictures come first), within what may be held; dropped at the end of the whole frame after they
// are no longer named, at once when the set changes.
void m_gsEndWholeSceneAhead();
void m_gsDropKeptAhead();
// The textures' marks for that, and each one's decoded size at the set in use (0: not to queue).
void m_gsClearAheadMarks();
void m_gsMarkAhead(Texture texture, uint8_t rank);
uint32_t m_gsAheadBytes(const TextureRecord* texture);
TextureRecord* m_gsTextureAt(int32_t slot);
