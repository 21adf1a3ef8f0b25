/*
 * Drives the sound layer from loading to shutdown, with WAV files made in memory and packed into
 * an archive for each test. The fixture opens the log, the file layer, the archive and then the
 * sound, and closes them in reverse. Tests load sounds by bare file name, play them and watch the
 * mixed samples through a tap on the output. The mixer runs on its own thread in real time, so the
 * tests wait for it with a time limit. Log text and the count of live memory blocks show what was
 * refused, reported or given back.
 */
#include "platform/PL_AudioAccess.h"
#include "sound/Sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "platform/PL_Audio.h"
#include "tests/support/TestDir.h"
#include "tools/lib/FdPack.h"
#include "core/Clock.h"
#include "tools/lib/WavWriter.h"

namespace {

typedef std::vector<std::pair<std::string, std::vector<uint8_t>>> Entries;

// Two copies summed would give 32000, still within 16 bits, so a doubled voice shows as a higher
// peak and is not hidden by clipping.
const int16_t kLevel = 16000;
const int kFrames = 2205;  // 50 ms at the mixer's rate: short enough to play through in a test

// Each sample has the same nonzero value, so each frame played counts as loud and the peak is the
// level times the gain.
std::vector<uint8_t> ToneWav(int frames = kFrames) { return WAV_WriteSamples(std::vector<int16_t>(frames, kLevel)); }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Only for a sound still loaded: a released one leaves an empty slot, and there is nothing to
// follow from there.
PL_AudioBuffer* DeviceBuffer(Sound s) { return (*(*s)->buffer)->deviceBuffer; }

// Collects what the mixer hands to the audio device.
struct OutputWatch {
    // Atomic because the mixer's thread writes these while the test's thread reads them.
    std::atomic<int> peak{0};
    std::atomic<int> loudFrames{0};
    std::atomic<int> blocks{0};

    // Samples come as left and right pairs and count covers both, so the step is two and only the
    // left one is looked at. The block is counted before its samples are, which WaitUntilStopped
    // has to allow for.
    static void Tap(const int16_t* samples, int count, void* user) {
        OutputWatch* w = static_cast<OutputWatch*>(user);
        ++w->blocks;
        for (int i = 0; i + 1 < count; i += 2) {
            int v = std::abs(samples[i]);
            if (v > w->peak) w->peak = v;
            if (v) ++w->loudFrames;
        }
    }
    OutputWatch() { PL_AudioSetOutputTap(Tap, this); }
    // Without this the mixer would go on writing into a watch that no longer exists.
    ~OutputWatch() { PL_AudioSetOutputTap(nullptr, nullptr); }
};

// The mixer plays in real time on its own thread; wait for it with a bound.
template <typename Done>
bool WaitFor(Done done) {
    Uint32 start = SDL_GetTicks();
    while (!done()) {
        // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 is
        // 16 ms.
        if (SDL_GetTicks() - start > 5000) return false;
        SDL_Delay(2);
    }
    return true;
}

// Two more mixed blocks after the voice stopped make sure its last one was seen.
bool WaitUntilStopped(Sound s, const OutputWatch& out) {
    if (!WaitFor([&] { return !PL_AudioIsPlaying(DeviceBuffer(s)); })) return false;
    int seen = out.blocks.load();
    // One more block only proves that a new block has begun, as the tap counts it first; the
    // second proves that the one before was looked at to its end. Blocks must keep coming for
    // this, so the device must not be resting.
    return WaitFor([&] { return out.blocks.load() >= seen + 2; });
}

class SoundTest : public ::testing::Test {
protected:
    TestDir dir;
    // Taken again in Start once the archive is open, so that the archive's own memory is not
    // mistaken for a leak of the sound layer.
    int32_t liveBefore = 0;

    void SetUp() override {
        LOG_SetFileName("Mervane.log");
        LOG_Open(0);
        FS_Startup(1);
        liveBefore = MEM_GetLiveCount();
    }

    // The log closes last, so that warnings from the sound shutdown still reach it. A test may
    // have shut the sound down already; a second time does nothing.
    void TearDown() override {
        SS_Shutdown();
        FD_Shutdown();
        FS_Shutdown();
        LOG_Close();
    }

    void Start(const Entries& entries) {
        ASSERT_TRUE(WriteArchive(entries)) << "archive not written";
        ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
        liveBefore = MEM_GetLiveCount();
        // Started after the count is taken, so memory kept by the startup itself would show up as
        // well.
        ASSERT_EQ(SS_Startup(nullptr), SOUND_OK);
    }

    bool WriteArchive(const Entries& entries);
    std::string Log() const { return dir.read("Mervane.log"); }
};

bool SoundTest::WriteArchive(const Entries& entries) {
    std::vector<FdEntry> fd;
    for (const auto& [path, bytes] : entries) fd.push_back({path, bytes});
    return FDP_WriteArchive(dir.file("Mervane.fd"), fd);
}

TEST(SoundVolume, AttenuationLaw) {
    // Hundredths of a decibel, 50 for each step below 100: volume 40 gives (40 - 100) * 50 =
    // -3000. Volume 0 leaves the line, with -10000 where the rule would give -5000.
    const std::pair<int, int> table[] = {{100, 0}, {99, -50}, {50, -2500}, {40, -3000}, {1, -4950}, {0, -10000}};
    for (auto [volume, attenuation] : table) EXPECT_EQ(SS_GetAttenuation(volume), attenuation) << volume;
}

TEST_F(SoundTest, SameFileSharesOneBufferUntilTheLastRelease) {
    Start({{".\\Data\\Sounds\\Move.wav", ToneWav()}});
    Sound a = nullptr, b = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &a), SOUND_OK);
    ASSERT_EQ(SS_LoadSound("Move.wav", &b), SOUND_OK);
    ASSERT_NE(a, b);
    ASSERT_EQ((*a)->buffer, (*b)->buffer);
    SoundBuffer* buffer = *(*a)->buffer;
    EXPECT_EQ(buffer->useCount, 2);
    EXPECT_STREQ(buffer->name, "Move.wav");
    EXPECT_STREQ(buffer->path, ".\\Data\\Sounds\\Move.wav");
    EXPECT_EQ(SS_GetBufferCount(), 1);
    EXPECT_EQ(SS_GetSoundCount(), 2);

    // Kept because the release clears a, while the slot in the table can still be looked at
    // afterwards.
    SoundBuffer** slot = (*a)->buffer;
    SS_ReleaseSound(&a);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(*slot, buffer);
    EXPECT_EQ(buffer->useCount, 1);
    EXPECT_EQ(SS_GetBufferCount(), 1);

    SS_ReleaseSound(&b);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(SS_GetBufferCount(), 0);
    EXPECT_EQ(SS_GetSoundCount(), 0);
    EXPECT_EQ(MEM_GetLiveCount(), liveBefore);
}

TEST_F(SoundTest, ReleasingTwiceDoesNothingTheSecondTime) {
    Start({{".\\Move.wav", ToneWav()}});
    Sound a = nullptr, kept = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &a), SOUND_OK);
    ASSERT_EQ(SS_LoadSound("Move.wav", &kept), SOUND_OK);
    Sound copy = a;
    SS_ReleaseSound(&a);
    SS_ReleaseSound(&a);
    // A stale copy of the handle finds its slot empty.
    SS_ReleaseSound(&copy);
    SS_PlaySound(copy);
    EXPECT_EQ(SS_GetSoundCount(), 1);
    // A release counted twice would have brought this to 0 and taken the buffer from the sound
    // still in use.
    EXPECT_EQ((*(*kept)->buffer)->useCount, 1);
    SS_ReleaseSound(&kept);
}

TEST_F(SoundTest, VolumeReachesEverySoundAndLaterLoads) {
    Start({{".\\Move.wav", ToneWav()}, {".\\Click.wav", ToneWav()}});
    Sound move = nullptr, click = nullptr, later = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &move), SOUND_OK);
    ASSERT_EQ(SS_LoadSound("Click.wav", &click), SOUND_OK);
    SS_SetVolume(0);
    EXPECT_EQ(PL_AudioGetVolume(DeviceBuffer(move)), -10000);
    EXPECT_EQ(PL_AudioGetVolume(DeviceBuffer(click)), -10000);
    SS_SetVolume(1);
    EXPECT_EQ(PL_AudioGetVolume(DeviceBuffer(move)), -4950);

    SS_SetVolume(40);
    // Click.wav has no other user, so its buffer goes too and the next load makes a new one, which
    // has to take up the current volume.
    SS_ReleaseSound(&click);
    ASSERT_EQ(SS_LoadSound("Click.wav", &later), SOUND_OK);
    EXPECT_EQ(PL_AudioGetVolume(DeviceBuffer(later)), -3000);
    EXPECT_EQ(SS_GetVolume(), 40);
}

TEST_F(SoundTest, PlayedSoundReachesTheOutputAtItsGain) {
    Start({{".\\Tone.wav", ToneWav()}});
    Sound s = nullptr;
    ASSERT_EQ(SS_LoadSound("Tone.wav", &s), SOUND_OK);
    for (int volume : {100, 50, 1, 0}) {
        SS_SetVolume(volume);
        // A new watch for each volume, set up before the play, so the peak starts from 0 and no
        // block is missed.
        OutputWatch out;
        SS_PlaySound(s);
        ASSERT_TRUE(WaitUntilStopped(s, out));
        // For volume 50 the attenuation is -2500, the gain 10^-1.25 or about 0.0562, and the peak
        // 900. The check allows 1 either way for rounding.
        int expected = volume == 0
                           ? 0
                           : static_cast<int>(std::lround(kLevel * std::pow(10.0, SS_GetAttenuation(volume) / 2000.0)));
        EXPECT_NEAR(out.peak.load(), expected, 1) << "volume " << volume;
        if (volume == 0) {
            EXPECT_EQ(out.loudFrames.load(), 0);
        }
    }
}

TEST_F(SoundTest, QuickSecondPlayDoesNotRestartButALaterOneDoes) {
    const int frames = 22050;  // long enough to be asked again while it plays
    Start({{".\\Move.wav", ToneWav(frames)}});
    Sound a = nullptr, b = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &a), SOUND_OK);
    ASSERT_EQ(SS_LoadSound("Move.wav", &b), SOUND_OK);
    SS_SetVolume(100);
    OutputWatch out;
    SS_PlaySound(a);
    // Makes sure the voice is really being heard before the sound is asked for again.
    ASSERT_TRUE(WaitFor([&] { return out.loudFrames.load() > 0; }));
    SS_PlaySound(a);
    SS_PlaySound(b);  // the same file: the same voice
    ASSERT_TRUE(WaitUntilStopped(a, out));
    // A restart would have played the opening frames twice and raised this count.
    EXPECT_EQ(out.loudFrames.load(), frames);
    EXPECT_EQ(out.peak.load(), kLevel);  // one copy, not two summed

    SS_PlaySound(a);
    ASSERT_TRUE(WaitUntilStopped(a, out));
    EXPECT_EQ(out.loudFrames.load(), 2 * frames);
}

TEST_F(SoundTest, ShutdownReportsAndReleasesWhatIsLeft) {
    Start({{".\\Move.wav", ToneWav()}, {".\\Data\\Click.wav", ToneWav()}});
    Sound a = nullptr, b = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &a), SOUND_OK);
    ASSERT_EQ(SS_LoadSound("Click.wav", &b), SOUND_OK);
    SS_Shutdown();
    std::string log = Log();
    EXPECT_EQ(Count(log, "WARNING sound \"Move.wav\" not released, releasing...\n"), 1);
    EXPECT_EQ(Count(log, "WARNING sound \"Click.wav\" not released, releasing...\n"), 1);
    EXPECT_EQ(SS_GetSoundCount(), 0);
    EXPECT_EQ(SS_GetBufferCount(), 0);
    // Shutdown has freed the sounds, yet a and b still hold their old handles and must not be used
    // from here on.
    EXPECT_EQ(MEM_GetLiveCount(), liveBefore);
    SS_Shutdown();
    EXPECT_EQ(Count(Log(), "not released"), 2);
}

// Byte 20 onwards of the header, patched after writing a good file.
std::vector<uint8_t> Patched(std::vector<uint8_t> wav, size_t offset, uint32_t value, int width) {
    // A failure is added without leaving the function, since it has to return a value; the file
    // then goes back unpatched.
    if (offset + size_t(width) > wav.size()) {
        ADD_FAILURE() << "a patch at " << offset << " lies beyond the " << wav.size() << "-byte file";
        return wav;
    }
    // Lowest byte first, as WAV files store numbers: 600 in two bytes becomes 0x58, 0x02.
    for (int i = 0; i < width; ++i) wav[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return wav;
}

TEST_F(SoundTest, BadEntriesFailAndKeepNothing) {
    // The messages show two stages. A header that makes no sense is refused while "creating"; a
    // sound header with fewer bytes behind it than it promises gets as far as "filling".
    // ManyChannels also has its block size patched to 300 * 2 = 600, so that the channel count
    // alone is at fault.
    std::vector<uint8_t> good = ToneWav(64);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 30);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    WavFormat adpcm;
    adpcm.formatTag = 2;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"Short.wav", headerOnly, "creating sound buffer \"Short.wav\" failed"},
        {"Truncated.wav", truncated, "filling sound buffer \"Truncated.wav\" failed"},
        {"HugeSize.wav", Patched(good, 40, 1000000, 4), "filling sound buffer \"HugeSize.wav\" failed"},
        {"Absurd.wav", Patched(good, 40, 0xFFFFFFFFu, 4), "creating sound buffer \"Absurd.wav\" failed"},
        {"Empty.wav", Patched(good, 40, 0, 4), "creating sound buffer \"Empty.wav\" failed"},
        {"NoChannels.wav", Patched(good, 22, 0, 2), "creating sound buffer \"NoChannels.wav\" failed"},
        {"ManyChannels.wav", Patched(Patched(good, 22, 300, 2), 32, 600, 2),
         "creating sound buffer \"ManyChannels.wav\" failed"},
        {"NoRate.wav", Patched(good, 24, 0, 4), "creating sound buffer \"NoRate.wav\" failed"},
        {"FastRate.wav", Patched(good, 24, 0x7FFFFFFF, 4), "creating sound buffer \"FastRate.wav\" failed"},
        {"NoBits.wav", Patched(good, 34, 0, 2), "creating sound buffer \"NoBits.wav\" failed"},
        {"TwelveBits.wav", Patched(good, 34, 12, 2), "creating sound buffer \"TwelveBits.wav\" failed"},
        {"BadAlign.wav", Patched(good, 32, 3, 2), "creating sound buffer \"BadAlign.wav\" failed"},
        {"Adpcm.wav", WAV_Write(adpcm, std::vector<uint8_t>(64)), "creating sound buffer \"Adpcm.wav\" failed"},
    };
    Entries entries;
    for (const auto& c : cases) entries.push_back({std::string(".\\") + c.name, c.bytes});
    Start(entries);
    for (const auto& c : cases) {
        Sound s = nullptr;
        EXPECT_EQ(SS_LoadSound(c.name, &s), SOUND_FAILED) << c.name;
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(Count(Log(), c.message), 1) << c.message;
    }
    // The entries that failed while filling already had a buffer, so zero here shows that it was
    // taken back.
    EXPECT_EQ(SS_GetBufferCount(), 0);
    EXPECT_EQ(SS_GetSoundCount(), 0);
    EXPECT_EQ(MEM_GetLiveCount(), liveBefore);
}

TEST_F(SoundTest, MissingEntryIsNotOpened) {
    Start({{".\\Move.wav", ToneWav()}});
    SoundBuffer** slot = nullptr;
    // The buffer call tells a missing entry apart from a bad one; SS_LoadSound below turns both
    // into SOUND_FAILED.
    EXPECT_EQ(SS_CreateBuffer("Missing.wav", &slot), SOUND_NOT_OPENED);
    Sound s = nullptr;
    EXPECT_EQ(SS_LoadSound("Missing.wav", &s), SOUND_FAILED);
    EXPECT_EQ(Count(Log(), "ERROR opening sound \"Missing.wav\" failed\n"), 2);
}

TEST_F(SoundTest, FullTablesRefuseLoads) {
    Entries entries;
    // One file more than the table holds, so the last load names an entry that exists and only the
    // full table can refuse it.
    for (int i = 0; i <= SS_MAX_BUFFERS; ++i) entries.push_back({".\\S" + std::to_string(i) + ".wav", ToneWav(4)});
    Start(entries);
    std::vector<Sound> sounds(SS_MAX_SOUNDS + 1, nullptr);
    for (int i = 0; i < SS_MAX_BUFFERS; ++i)
        ASSERT_EQ(SS_LoadSound(("S" + std::to_string(i) + ".wav").c_str(), &sounds[i]), SOUND_OK) << i;
    EXPECT_EQ(SS_LoadSound(("S" + std::to_string(SS_MAX_BUFFERS) + ".wav").c_str(), &sounds[SS_MAX_BUFFERS]),
              SOUND_FAILED);
    EXPECT_EQ(SS_GetBufferCount(), SS_MAX_BUFFERS);
    // Loading S0.wav again shares its buffer, so the sound table can be filled although the buffer
    // table is full.
    for (int i = SS_MAX_BUFFERS; i < SS_MAX_SOUNDS; ++i) ASSERT_EQ(SS_LoadSound("S0.wav", &sounds[i]), SOUND_OK);
    EXPECT_EQ(SS_LoadSound("S0.wav", &sounds[SS_MAX_SOUNDS]), SOUND_FAILED);
    EXPECT_EQ(sounds[SS_MAX_SOUNDS], nullptr);
    EXPECT_EQ(SS_GetSoundCount(), SS_MAX_SOUNDS);
    // One use from the first loop and one from each load in the second: with 4 buffers and 10
    // sounds it would be 7.
    EXPECT_EQ((*(*sounds[0])->buffer)->useCount, 1 + SS_MAX_SOUNDS - SS_MAX_BUFFERS);
    for (Sound& s : sounds) SS_ReleaseSound(&s);
    EXPECT_EQ(MEM_GetLiveCount(), liveBefore);
}

TEST_F(SoundTest, WithoutADeviceLoadsGiveSilentSounds) {
    // Start is not used here, because it insists that the sound startup succeeds.
    ASSERT_TRUE(WriteArchive({{".\\Click.wav", ToneWav()}}));
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied, as setenv may invalidate the text getenv pointed to. The variable is put back right
    // after the startup, so later tests get their device.
    std::string previous = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(SS_Startup(nullptr), SOUND_FAILED);
    if (driver) setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(Count(Log(), "ERROR startup failed (-1)\n"), 1);

    Sound s = nullptr;
    ASSERT_EQ(SS_LoadSound("Click.wav", &s), SOUND_OK);
    SS_SetVolume(70);
    SS_PlaySound(s);
    EXPECT_FALSE(PL_AudioIsPlaying(DeviceBuffer(s)));
    SS_Shutdown();
    // Shutdown still accounts for the sounds even though the startup had failed.
    EXPECT_EQ(Count(Log(), "sound \"Click.wav\" not released"), 1);
    EXPECT_EQ(SS_GetSoundCount(), 0);
}

// Threads of the audio device now running in this process.
int AudioThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Adds 1 when the name begins with SDLAudio. Only the start is compared, since Linux cuts
        // thread names to 15 characters. A thread that is gone before its file is read leaves the
        // name empty and counts as 0.
        count += name.rfind("SDLAudio", 0) == 0;
    }
    return count;
}

TEST_F(SoundTest, SilenceCountsFromTheEndOfTheLastSoundPlayed) {
    Start({{".\\Move.wav", ToneWav()}});
    Sound s = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &s), SOUND_OK);
    // With the clock stopped, ticks move only when the test moves them, so the figures below do
    // not depend on the real playback.
    ASSERT_FALSE(CLK_IsRunning());
    CLK_SetTicks(10000);
    SS_PlaySound(s);
    EXPECT_EQ(SS_GetTicksUntilSilent(), 50u);  // kFrames at the mixer's rate
    EXPECT_EQ(SS_GetTicksSilent(), 0u);
    CLK_AdvanceTicks(80);
    EXPECT_EQ(SS_GetTicksUntilSilent(), 0u);
    // The sound started at 10000 and ends at 10050; the clock now reads 10080, which leaves 30
    // ticks of silence.
    EXPECT_EQ(SS_GetTicksSilent(), 30u);
}

TEST_F(SoundTest, ARestingDeviceLetsTheLastVoiceEndAndLosesNoStartOfTheNextSound) {
    const int frames = 11025;
    Start({{".\\Move.wav", ToneWav(frames)}});
    Sound s = nullptr;
    ASSERT_EQ(SS_LoadSound("Move.wav", &s), SOUND_OK);
    SS_SetVolume(100);
    // The thread count below needs the device's thread to be up first.
    ASSERT_TRUE(WaitFor([] { return AudioThreads() > 0; }));
    {
        OutputWatch out;
        SS_PlaySound(s);
        PL_AudioRest();
        EXPECT_FALSE(PL_AudioIsResting());  // the voice plays on to its end
        ASSERT_TRUE(WaitUntilStopped(s, out));
        EXPECT_EQ(out.loudFrames.load(), frames);
    }
    // Asked again with no voice left, the rest takes effect at once.
    PL_AudioRest();
    EXPECT_TRUE(PL_AudioIsResting());
    {
        // The device stays open, its thread held: nothing is mixed, not even silence.
        OutputWatch idle;
        SDL_Delay(200);
        EXPECT_EQ(idle.blocks.load(), 0);
        EXPECT_EQ(AudioThreads(), 1);
    }

    // Woken by the sound itself: it is heard whole, from its first frame.
    OutputWatch out;
    SS_PlaySound(s);
    EXPECT_FALSE(PL_AudioIsResting());
    ASSERT_TRUE(WaitUntilStopped(s, out));
    // A frame lost while the device woke would make this fall short of 11025.
    EXPECT_EQ(out.loudFrames.load(), frames);
    EXPECT_EQ(out.peak.load(), kLevel);

    PL_AudioRest();
    PL_AudioWake();
    EXPECT_FALSE(PL_AudioIsResting());
    OutputWatch awake;
    // Woken without a sound, the device hands over blocks again, even if they hold only silence.
    EXPECT_TRUE(WaitFor([&] { return awake.blocks.load() > 0; }));
}

}  // namespace
