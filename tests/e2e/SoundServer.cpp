/*
 * Runs a private PulseAudio server whose only output is a null sink, records that sink's monitor,
 * and works out from the recording how long after each click its sound was heard. The server
 * answers on a socket in a runtime folder of its own, and clients reach it through the environment
 * that clientEnvironment() returns. SND_TimeClicks drives a whole measurement: a tone, the clicks,
 * a second tone, then the recording is cut into sounds. The two tones have known call times, so
 * they tie the recording's seconds to the clock on which the clicks were noted.
 */
#include "tests/e2e/SoundServer.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/XSession.h"

namespace fs = std::filesystem;

namespace {

// Turns frame numbers into seconds as well as shaping the tone. The sink and the recorder spell
// 44100 out in their command lines, so all three must change together.
const int kRate = 44100;
const char* const kSink = "mv_sink";
// Below this a frame counts as silence: the game's quiet is exact zeros, its sounds far louder.
const int kThreshold = 200;
const int kTonePeak = 16000;

// Appends the lowest byte first, as WAV wants: 44100 (0xAC44) in four bytes goes out as 44 AC 00
// 00.
void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i) & 0xFF);
}

// A tenth of a second of 1 kHz at half level, stereo, then a second and a half of silence: a
// client that goes before the server has mixed its sound is not heard at all, at a server's
// default latency.
std::string ToneWav() {
    // 4410 frames of tone and 66150 of silence make 70560, or 1.6 s; at 4 bytes a frame that is
    // 282240 bytes of data.
    const int toneFrames = kRate / 10, frames = toneFrames + kRate * 3 / 2;
    std::string wav = "RIFF";
    // A RIFF size leaves out the 8 bytes before it ends: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data header make the 36.
    PutLe(wav, 36 + frames * 4, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, 2, 2);
    PutLe(wav, kRate, 4);
    PutLe(wav, kRate * 4, 4);
    PutLe(wav, 4, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, frames * 4, 4);
    for (int i = 0; i < frames; ++i) {
        const int16_t v = i < toneFrames ? int16_t(kTonePeak * std::sin(2 * M_PI * 1000.0 * i / kRate)) : 0;
        PutLe(wav, uint16_t(v), 2);
        PutLe(wav, uint16_t(v), 2);
    }
    return wav;
}

// True only for exit code 0 within the time limit. A negative wait result is taken as still
// running, so the program is killed and waited for again rather than left behind.
bool Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs) {
    const pid_t pid = XS_Spawn(argv, env);
    if (pid <= 0) return false;
    const int code = XS_WaitExit(pid, timeoutMs);
    if (code < 0) {
        ::kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    return code == 0;
}

}  // namespace

// Samples are interleaved left and right, and the louder channel decides. A sound goes on through
// quiet stretches shorter than the gap, so a wave passing through zero doesn't split it; with a
// gap of 0.5 s, 22050 quiet frames must pass before a loud one opens a new sound.
std::vector<RecordedSound> SND_FindSounds(const std::vector<int16_t>& samples, double gapSeconds) {
    std::vector<RecordedSound> sounds;
    const size_t gap = size_t(gapSeconds * kRate);
    // Starting with a full gap lets a loud frame 0 open a sound; otherwise sounds.back() below
    // would be called on an empty vector.
    size_t quiet = gap, lastLoud = 0;
    for (size_t frame = 0; frame * 2 + 1 < samples.size(); ++frame) {
        const int level = std::max(std::abs(int(samples[frame * 2])), std::abs(int(samples[frame * 2 + 1])));
        if (level < kThreshold) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) sounds.push_back({double(frame) / kRate, 0, 0});
        quiet = 0;
        lastLoud = frame;
        // The end lies just past the last loud frame, so the silence that follows is not counted
        // in the length.
        sounds.back().end = double(lastLoud + 1) / kRate;
        sounds.back().peak = std::max(sounds.back().peak, level);
    }
    return sounds;
}

SoundTimeline SND_Timeline(const std::vector<SoundClock::time_point>& asked, const std::vector<double>& starts) {
    SoundTimeline line;
    if (asked.empty() || asked.size() != starts.size()) return line;
    double offset = 0;  // seconds of the clock after asked[0] where the recording's second 0 lies
    for (size_t i = 0; i < asked.size(); ++i)
        offset += std::chrono::duration<double>(asked[i] - asked[0]).count() - starts[i];
    offset /= double(asked.size());
    line.zero = asked[0] + std::chrono::duration_cast<SoundClock::duration>(std::chrono::duration<double>(offset));
    return line;
}

SoundServer::SoundServer(const std::string& folder) : m_folder(folder) {
    // A socket's path is short (108 bytes), so the runtime folder is a short one of its own.
    char runtime[] = "/tmp/mervane-pulse.XXXXXX";
    // mkdtemp writes the name into the array itself. If it fails, m_runtime stays empty, which
    // start() refuses and the destructor takes as nothing to remove.
    if (mkdtemp(runtime)) m_runtime = runtime;
    m_socket = m_runtime + "/native";
    fs::create_directories(folder + "/home");
    // Keeps a client that finds no server from starting another one, whose sound would miss this
    // sink.
    std::ofstream(folder + "/client.conf") << "autospawn = no\n";
    std::ofstream(folder + "/tone.wav", std::ios::binary) << ToneWav();
    start();
}

// The recorder is a client of the server, so it goes first; the runtime folder goes once nothing
// uses it. The error code keeps a failed removal from throwing out of the destructor.
SoundServer::~SoundServer() {
    stopRecording();
    kill(SIGTERM);
    std::error_code error;
    if (!m_runtime.empty()) fs::remove_all(m_runtime, error);
}

std::vector<std::string> SoundServer::clientEnvironment() const {
    return {"PULSE_SERVER=unix:" + m_socket, "PULSE_CLIENTCONFIG=" + m_folder + "/client.conf",
            "SDL_AUDIODRIVER=pulseaudio"};
}

bool SoundServer::start() {
    if (m_server > 0) return true;
    if (m_runtime.empty()) {
        m_why = "no runtime folder";
        return false;
    }
    if (access("/usr/bin/pulseaudio", X_OK) != 0 && system("command -v pulseaudio >/dev/null 2>&1") != 0) {
        m_why = "pulseaudio is not installed (scripts/setup.sh installs it)";
        return false;
    }
    // A socket left by a killed server would make the existence check below pass too early.
    fs::remove(m_socket);
    // Only the modules the check needs: no default script, no other sinks, no idle exit.
    m_server = XS_Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--log-target=file:" + m_folder + "/server.log", "-L",
                         "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket, "-L",
                         std::string("module-null-sink sink_name=") + kSink + " rate=44100"},
                        {"XDG_RUNTIME_DIR=" + m_runtime, "HOME=" + m_folder + "/home",
                         "XDG_CONFIG_HOME=" + m_folder + "/home", "PULSE_STATE_PATH=" + m_folder + "/state",
                         "PULSE_RUNTIME_PATH=" + m_runtime});
    if (m_server <= 0) {
        m_why = "pulseaudio could not be started";
        return false;
    }
    std::vector<std::string> env = clientEnvironment();
    const auto end = SoundClock::now() + std::chrono::seconds(20);
    while (SoundClock::now() < end) {
        // A zero timeout only polls. Once the exit has been collected the pid may be used again,
        // so it is forgotten here and kill() can't signal a stranger.
        if (XS_WaitExit(m_server, 0) >= 0) {
            m_server = -1;
            m_why = "pulseaudio ended at start (see " + m_folder + "/server.log)";
            return false;
        }
        // The socket file alone doesn't prove the server answers, so pactl has to succeed as well.
        // The exec puts pactl in the shell's place, so a timeout kills pactl itself.
        if (fs::exists(m_socket) && Run({"sh", "-c", "exec pactl info >/dev/null 2>&1"}, env, 5000)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_why = "pulseaudio did not answer within 20 s";
    kill(SIGKILL);
    return false;
}

void SoundServer::kill(int signal) {
    // The system's kill takes 0 and -1 as whole groups of processes, so an unset pid must never
    // reach it.
    if (m_server <= 0) return;
    ::kill(m_server, signal);
    if (XS_WaitExit(m_server, 10000) < 0) {
        ::kill(m_server, SIGKILL);
        XS_WaitExit(m_server, 5000);
    }
    m_server = -1;
}

double SoundServer::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(m_server) + "/stat");
    std::string line;
    std::getline(in, line);
    // The program's name stands in brackets and may hold spaces or brackets, so counting starts
    // after the last one, at field 3. Fields 14 and 15 are user and system time in clock ticks:
    // 250 and 50 at 100 ticks a second give 3 s. Without a server there is no line to read and the
    // result is 0.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// True means the recorder was spawned, not that it is already capturing, so callers must allow it
// time. Each recording overwrites the one before.
bool SoundServer::startRecording() {
    if (!ok() || m_recorder > 0) return false;
    std::vector<std::string> env = clientEnvironment();
    // No latency asked for: the server's default, which a low one would hide.
    m_recorder = XS_Spawn({"sh", "-c",
                           std::string("exec parec --raw --device=") + kSink +
                               ".monitor --format=s16le --rate=44100 --channels=2 > '" + m_folder + "/recording.raw'"},
                          env);
    return m_recorder > 0;
}

// The file is read only after the recorder has ended, since its last samples may not be written
// before that. Without a recorder the result is empty.
std::vector<int16_t> SoundServer::stopRecording() {
    std::vector<int16_t> samples;
    if (m_recorder <= 0) return samples;
    ::kill(m_recorder, SIGINT);
    if (XS_WaitExit(m_recorder, 10000) < 0) {
        ::kill(m_recorder, SIGKILL);
        XS_WaitExit(m_recorder, 5000);
    }
    m_recorder = -1;
    std::ifstream in(m_folder + "/recording.raw", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    // Going through uint8_t keeps a high byte from spreading its sign: 38 FF becomes 0xFF38, which
    // is -200.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

// The time is taken before the player starts, so its start-up counts towards the tone's delay. The
// call returns once the player has ended, trailing silence included; a tone that failed shows only
// by its absence from the recording.
SoundClock::time_point SoundServer::beep() {
    const SoundClock::time_point asked = SoundClock::now();
    Run({"paplay", m_folder + "/tone.wav"}, clientEnvironment(), 10000);
    return asked;
}

ClickSounds SND_TimeClicks(SoundServer& server, int clicks, int stillMs, int gapMs,
                           const std::function<SoundClock::time_point(int)>& click) {
    ClickSounds result;
    server.beep();  // unrecorded: the tone's program in the file cache, so the first tone starts as the second
    if (!server.startRecording()) {
        result.problem = "the recording did not start";
        return result;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<SoundClock::time_point> tones{server.beep()};
    std::this_thread::sleep_for(std::chrono::milliseconds(stillMs));
    std::vector<SoundClock::time_point> made;
    for (int i = 0; i < clicks; ++i) {
        made.push_back(click(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    tones.push_back(server.beep());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<RecordedSound> sounds = SND_FindSounds(server.stopRecording());
    // The tones are told from the game's sounds by their level and length.
    std::vector<double> toneStarts;
    std::vector<RecordedSound> others;
    // A tone must peak above 15800 and last over 80 ms of its 100, so a loud but short sound still
    // counts as a click's.
    for (const RecordedSound& s : sounds) {
        // A click's sound at the same moment adds to the tone's level.
        if (s.peak > kTonePeak - 200 && s.end - s.start > 0.08) toneStarts.push_back(s.start);
        else others.push_back(s);
    }
    if (toneStarts.size() != tones.size()) {
        // What was heard, and when the clicks were made after the first tone was asked for, to read by eye.
        char text[64];
        result.problem = "heard " + std::to_string(toneStarts.size()) + " of the two tones; sounds at";
        for (const RecordedSound& s : sounds) {
            std::snprintf(text, sizeof text, " %.3f", s.start);
            result.problem += text;
        }
        result.problem += " s of the recording; clicks at";
        for (const SoundClock::time_point& t : made) {
            std::snprintf(text, sizeof text, " %.3f", std::chrono::duration<double>(t - tones.front()).count());
            result.problem += text;
        }
        std::snprintf(text, sizeof text, " s, the second tone at %.3f s after the first was asked for",
                      std::chrono::duration<double>(tones.back() - tones.front()).count());
        result.problem += text;
        return result;
    }
    // The tones' own delay is absorbed into the zero, so a click's lateness is measured against
    // how late a tone is, not from nothing.
    const SoundTimeline line = SND_Timeline(tones, toneStarts);
    // Tones asked for 10.00 s apart and heard 10.02 s apart give 0.02; each then lies half of that
    // off the averaged timeline.
    result.toneSpread = (toneStarts.back() - toneStarts.front()) -
                        std::chrono::duration<double>(tones.back() - tones.front()).count();
    // Each click takes the first sound not taken yet that starts after it (a timeline a little off allowed).
    size_t next = 0;
    // With clicks at 2.0 and 3.0 and sounds at 1.5, 2.04 and 3.05, the first sound is passed over
    // and the delays are 0.04 and 0.05. The extra sound still sets the problem text below, as does
    // a click left without a sound.
    for (int i = 0; i < clicks; ++i) {
        const double at = line.at(made[size_t(i)]);
        while (next < others.size() && others[next].start < at - 0.1) ++next;
        if (next == others.size()) break;
        result.heard.push_back(others[next]);
        result.late.push_back(others[next].start - at);
        ++next;
    }
    if (others.size() != size_t(clicks) || result.late.size() != size_t(clicks))
        result.problem = "heard " + std::to_string(others.size()) + " sounds for " + std::to_string(clicks) +
                         " clicks, " + std::to_string(result.late.size()) + " of them after their click";
    return result;
}
