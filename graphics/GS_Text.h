#pragma once
// The bitmap font (a 16 × 16 glyph grid and 255 widths) and one-line text
// centred in a rectangle, in one colour shared by all text.
#include <cstdint>

struct GS_Rect {
    int32_t left, top, right, bottom;
};

struct FontRecord;
// Null when no font is loaded.
typedef FontRecord* Font;

// Called by GS_Startup and GS_Shutdown.
void GS_StartupTextSystem();
// Reports and releases the fonts still loaded.
void GS_ShutdownTextSystem();

// Every call makes a new font with its own id and glyph texture.
int32_t GS_LoadFont(const char* glyphName, const char* metricsName, Font* font);
// Releases the font and clears the reference.
void GS_ReleaseFont(Font* font);

// Draws the text centred in rect; it may overflow the rectangle, nothing is clipped.
void GS_RenderText(Font font, const char* text, const GS_Rect& rect);
void GS_RenderNumber(Font font, const int32_t& value, const GS_Rect& rect);

void GS_SetTextRed(int32_t level);
void GS_SetTextGreen(int32_t level);
void GS_SetTextBlue(int32_t level);
void GS_SetTextBrightness(int32_t level);
// 0x00RRGGBB.
uint32_t GS_GetTextColour();

int32_t GS_GetFontId(Font font);
int32_t GS_GetFontCount();
