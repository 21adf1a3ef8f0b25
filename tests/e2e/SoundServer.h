#pragma once
// A PulseAudio server of its own for the real game: one null sink, a runtime
// folder of its own, ended by its pid; a recording of the sink's monitor at the
// server's default latency (as a desktop where the game plays alone has it),
// and the sounds found in it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using SoundClock = std::chrono::steady_clock;

// One sound in a recording: where it starts and ends (seconds from the recording's start), its peak.
struct RecordedSound {
    double start = 0, end = 0;
    int peak = 0;  // of 32767
};

// The sounds of a recording of interleaved stereo, each after at least gapSeconds of silence.
std::vector<RecordedSound> SND_FindSounds(const std::vector<int16_t>& samples, double gapSeconds = 0.15);

class SoundServer {
public:
    // Starts the server in folder (made when missing); check ok() and why().
    explicit SoundServer(const std::string& folder);
    ~SoundServer();  // ends the recording and the server
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ok() const { return m_server > 0; }
    const std::string& why() const { return m_why; }
    pid_t pid() const { return m_server; }
    // What a client needs to play through this server only (never another one, nor one it spawns).
    std::vector<std::string> clientEnvironment() const;

    // Ends the server with the signal; start() brings it back on the same socket.
    void kill(int signal);
    bool start();
    // The CPU time the server has taken so far, in seconds.
    double cpuSeconds() const;

    bool startRecording();
    // Ends the recording: interleaved stereo at 44100 Hz.
    std::vector<int16_t> stopRecording();
    // A short tone through its own client, to place the recording on the clock; when it was asked for.
    SoundClock::time_point beep();

private:
    std::string m_folder, m_runtime, m_socket, m_why;
    pid_t m_server = -1, m_recorder = -1;
};

// The recording's clock: the recording second where the tone asked for at `asked` starts.
struct SoundTimeline {
    SoundClock::time_point zero;  // the moment of the recording's second 0
    double at(SoundClock::time_point t) const { return std::chrono::duration<double>(t - zero).count(); }
};
// From tones asked for at asked[i] and found starting at recording second starts[i]: their mean offset.
SoundTimeline SND_Timeline(const std::vector<SoundClock::time_point>& asked, const std::vector<double>& starts);

// Clicks that each ask for one sound, timed through the server: recorded between two tones that
// place the recording on the clock, the first click after stillMs of stillness, then one every gapMs.
struct ClickSounds {
    std::string problem;               // empty when every click gave one sound
    std::vector<RecordedSound> heard;  // the clicks' sounds, in order, as far as each found one after it
    std::vector<double> late;          // seconds from each of those clicks to its sound
    double toneSpread = 0;             // how far the two tones disagree on the clock, in seconds
};
// click(i) makes the i-th click and says when it was made.
ClickSounds SND_TimeClicks(SoundServer& server, int clicks, int stillMs, int gapMs,
                           const std::function<SoundClock::time_point(int)>& click);
