#pragma once
// Measurements watch a few of the platform's costly calls: the watcher hears each
// one begin and end, on the thread that makes it. Nothing is watched by default.
// A call that changes its name or goes away changes this list, so a measuring
// program that watches it no longer builds instead of measuring nothing.

enum PL_WatchedCall {
    PL_CALL_DECODE_PNG,        // PL_DecodePng, on whatever thread decodes
    PL_CALL_TEXTURE_FROM_PNG,  // PL_CreateTextureFromPng, its decoding included
    PL_CALL_TEXTURE,           // PL_CreateTexture
    PL_CALL_SEND_TEXELS,       // PL_GetTextureName: the texels go to the device at the first draw
    PL_CALL_TAKE_DECODED_PNG,  // PL_TakeDecodedPng, waiting for a picture decoded ahead
    PL_CALL_OPEN_DISPLAY,      // PL_OpenDisplay
    PL_CALL_CREATE_DEVICE,     // PL_CreateDevice, the OpenGL context
    PL_CALL_PRESENT,           // PL_Present
};

typedef void (*PL_CallWatcher)(PL_WatchedCall call, bool ended);
// Set before the watched calls begin: every thread reads it.
void PL_SetCallWatcher(PL_CallWatcher watcher);

// Within the platform layer: a watched call brackets itself with one of these.
void PL_NoteWatchedCall(PL_WatchedCall call, bool ended);

struct PL_WatchedSpan {
    explicit PL_WatchedSpan(PL_WatchedCall watched) : call(watched) { PL_NoteWatchedCall(call, false); }
    ~PL_WatchedSpan() { PL_NoteWatchedCall(call, true); }
    PL_WatchedSpan(const PL_WatchedSpan&) = delete;
    PL_WatchedSpan& operator=(const PL_WatchedSpan&) = delete;
    const PL_WatchedCall call;
};
