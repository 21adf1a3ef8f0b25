#pragma once
// Sound effects: WAV entries of the data archive, one shared buffer per file,
// played once per request at one global volume.
#include <cstdint>

struct PL_Window;
struct PL_AudioBuffer;

// The reverse of the rest of the game: success is 1.
enum {
    SOUND_OK = 1,
    SOUND_FAILED = 2,
    SOUND_NOT_OPENED = 3,
};

enum {
    SS_MAX_BUFFERS = 100,
    SS_MAX_SOUNDS = 150,
    SS_PATH_SIZE = 101,
};

// One per distinct WAV file loaded.
struct SoundBuffer {
    char* name;                    // after the last backslash of path; the sharing key
    char path[SS_PATH_SIZE];       // the entry's stored path
    PL_AudioBuffer* deviceBuffer;  // silent while no audio device is open
    int32_t useCount;
};

// One per SS_LoadSound.
struct SoundRecord {
    int32_t index;         // its own slot in the sound table
    SoundBuffer** buffer;  // its slot in the buffer table
};

// A handle is the address of the sound's slot in the sound table; null when released.
typedef SoundRecord** Sound;

// Without an audio device this logs "startup failed (%d)" and returns SOUND_FAILED;
// later loads then succeed as silent sounds, so panels that want click sounds still load.
int SS_Startup(PL_Window* window);
int SS_LoadSound(const char* name, Sound* outSound);
// Used by SS_LoadSound: finds the buffer of the same file name or creates one.
int SS_CreateBuffer(const char* name, SoundBuffer*** outSlot);
// Does nothing while the sound's buffer still plays; otherwise plays it once from the start.
void SS_PlaySound(Sound sound);
// Ticks until every sound played so far has reached its end; 0 once they all have.
uint32_t SS_GetTicksUntilSilent();
// Ticks since then (since start-up when nothing has played); 0 while a sound plays.
uint32_t SS_GetTicksSilent();
void SS_SetVolume(int32_t volume);
void SS_ReleaseSound(Sound* sound);
// Drops one use; the last one destroys the buffer and clears the reference.
void SS_DestroyBuffer(SoundBuffer*** bufferRef);
void SS_Shutdown();

// Inspection, for diagnostics and tests.
int32_t SS_GetBufferCount();
int32_t SS_GetSoundCount();
int32_t SS_GetVolume();
// Attenuation in hundredths of a decibel for a volume of 0 … 100.
int32_t SS_GetAttenuation(int32_t volume);
