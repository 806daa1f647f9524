// Gauge bench benchmark: a 60-second scenario in which the module loops 32 voices (22050 Hz 16-bit
// mono, distinct volumes and pans), rendered by the bench with the mix written to a WAV file, against
// the stand-in's mixer alone mixing the same 32 voices for the same 60 seconds into memory. Prints both
// as multiples of real time and their ratio; the bench aims at 0.8 of the mixer's speed or more, that
// is, the module's updates, the bench's host and its bookkeeping cost at most a quarter of the mixing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gaugebench/outputs/outputs.h"
#include "gaugebench/run/bench_run.h"
#include "platform/dsound.h"
#include "standin/audio.h"
#include "wavgen/wav_writer.h"

namespace {

constexpr int VOICES = 32;
constexpr int SECONDS = 60;
constexpr int RUNS = 15; // the best run of each counts: the machine is shared and noisy
constexpr std::uint32_t SOURCE_RATE = 22050;
constexpr std::uint32_t UPDATE_FRAMES = 44100 / 18;

using Clock = std::chrono::steady_clock;

// Voice i: a tone of its own, a volume from 100 % down to 81 % and a pan across the field.
int VoicePercent(int i) { return 100 - (i * 7) % 20; }
LONG VoicePan(int i) { return static_cast<LONG>(-5000 + 10000 * i / (VOICES - 1)); }

wavgen::Tone VoiceTone(int i) {
    wavgen::Tone tone;
    tone.rate = SOURCE_RATE;
    tone.frames = SOURCE_RATE; // one second, looped
    tone.frequency = 110.0 + 37.0 * i;
    tone.amplitude = 0.25;
    return tone;
}

std::string Folder() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("sg_bench_gaugebench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void WriteSimulatorFolder(const std::string& folder) {
    std::string ini = "[Config]\nMaxSounds=" + std::to_string(VOICES) + "\n[Sounds]\n";
    for (int i = 0; i < VOICES; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%02d", i);
        wavgen::WriteTone(folder + "/voice" + key + ".wav", VoiceTone(i));
        ini += std::string("Sound") + key + "=./voice" + key + ".wav," + std::to_string(VoicePercent(i)) + "\n";
    }
    std::ofstream(folder + "/bench.ini") << ini;
}

gaugebench::Scenario LoopEveryVoice() {
    std::string text = "ini ./bench.ini\nend " + std::to_string(SECONDS) + "s\n";
    for (int i = 0; i < VOICES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "qov_xml_id_%02d", i);
        // Command 2 (loop) with the voice's pan in front of it.
        text += "at 0 set " + std::string(name) + " " +
                std::to_string(VoicePan(i) * 100 + (VoicePan(i) < 0 ? -2 : 2)) + "\n";
    }
    text += "at " + std::to_string(SECONDS - 1) + "s expect slot 31 audible\n";
    return gaugebench::ParseScenario(text, "bench.scn").scenario;
}

// The same voices straight on the stand-in's DirectSound: the 32 WAV files read and put into sound
// buffers, then mixed update by update into memory. Timed like the bench's updates, which load the
// same files through the module at their first update.
double MixerAloneSeconds(const std::string& folder) {
    StandInAudioReset();
    StandInAudioSetManualClock(true);
    const auto start = Clock::now();
    IDirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK) return 0;
    std::vector<IDirectSoundBuffer*> buffers;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, SOURCE_RATE, SOURCE_RATE * 2, 2, 16, 0};
    for (int i = 0; i < VOICES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/voice%02d.wav", i);
        std::ifstream in(folder + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_STATIC;
        desc.dwBufferBytes = static_cast<DWORD>(bytes.size() - 44); // the samples behind the header
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        if (bytes.size() <= 44 || device->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) return 0;
        void* p = nullptr;
        DWORD length = 0;
        b->Lock(0, desc.dwBufferBytes, &p, &length, nullptr, nullptr, 0);
        std::memcpy(p, bytes.data() + 44, length);
        b->Unlock(p, length, nullptr, 0);
        b->SetVolume((VoicePercent(i) - 100) * 100);
        b->SetPan(VoicePan(i));
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<std::int16_t> out(UPDATE_FRAMES * 2);
    for (int u = 0; u < SECONDS * 18; ++u) StandInAudioRender(out.data(), UPDATE_FRAMES);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (IDirectSoundBuffer* b : buffers) b->Release();
    device->Release();
    return wall;
}

// The bench's run: the seconds of its updates (events, the module's updates, the host's bookkeeping,
// the render and the WAV file written out), of the whole run (with loading the module and its
// WAV files, and its de-init) in `runSeconds`, and of making the pages afterwards in `reportSeconds`.
double BenchSeconds(const std::string& folder, const gaugebench::Scenario& scenario, double* runSeconds,
                    double* reportSeconds) {
    gaugebench::RunOptions options;
    options.modulePath = SG_MODULE_PATH;
    options.parameters = scenario.parameters;
    options.root = folder;
    options.wavPath = folder + "/mix.wav";
    gaugebench::RunRecord record;
    std::vector<std::string> errors;
    const auto start = Clock::now();
    const bool ran = gaugebench::RunScenario(scenario, options, record, errors);
    *runSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ran || !gaugebench::AllPassed(record)) {
        std::fprintf(stderr, "the bench's run failed: %s\n", errors.empty() ? "expectation" : errors[0].c_str());
        return 0;
    }
    const auto outputsStart = Clock::now();
    const std::size_t bytes = gaugebench::TraceCsv(record).size() + gaugebench::TimelineSvg(record).size() +
                              gaugebench::ReportHtml(record, "mix.wav").size();
    *reportSeconds = std::chrono::duration<double>(Clock::now() - outputsStart).count();
    return bytes > 0 ? record.loopSeconds : 0;
}

} // namespace

int main() {
    const std::string folder = Folder();
    WriteSimulatorFolder(folder);
    const gaugebench::Scenario scenario = LoopEveryVoice();
    double mixer = 1e9, bench = 1e9, whole = 1e9, report = 1e9;
    for (int run = 0; run < RUNS; ++run) {
        double runSeconds = 0, reportSeconds = 0;
        mixer = std::min(mixer, MixerAloneSeconds(folder));
        bench = std::min(bench, BenchSeconds(folder, scenario, &runSeconds, &reportSeconds));
        whole = std::min(whole, runSeconds);
        report = std::min(report, reportSeconds);
    }
    std::filesystem::remove_all(folder);
    if (mixer <= 0 || bench <= 0) return 1;
    const double ratio = mixer / bench;
    std::printf("%d looping voices, %d s:\n", VOICES, SECONDS);
    std::printf("  stand-in mixer alone      %8.1f ms  (%6.0fx real time)\n", mixer * 1000, SECONDS / mixer);
    std::printf("  gaugebench, its updates   %8.1f ms  (%6.0fx real time; the module, the host, the mix\n"
                "                                               and its WAV file)\n",
                bench * 1000, SECONDS / bench);
    std::printf("  speed of the bench / mixer: %.2f (goal >= 0.8: %s)\n", ratio, ratio >= 0.8 ? "met" : "NOT MET");
    std::printf("  the whole run, with loading and de-init of the module: %.1f ms (%.2f of the mixer's speed)\n",
                whole * 1000, mixer / whole);
    std::printf("  trace, timeline and report pages afterwards: %.1f ms\n", report * 1000);
    return 0;
}
