// What analysing an aircraft's WAV files costs: 40 files of a few seconds, as an aircraft's sound
// folder holds (mostly 22050 Hz mono, some 44100 Hz stereo), read and measured as the lint does
// (sound::ReadSamples, then sound::AnalyseSound: seam, clipping, levels, loudness and true peak), against
// reading them alone with the same reader. Rounds of both take turns, the best of each counted (the
// machine is shared); the goal is analysing at most as dear as reading the files twice: a ratio of 2.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gaugebench/sound/analysis.h"
#include "gaugebench/sound/loudness.h"
#include "gaugebench/sound/samples.h"
#include "wavgen/riff_bytes.h"

namespace {

constexpr int FILES = 40;
constexpr int ROUNDS = 15;
constexpr double GOAL = 2.0;
using Clock = std::chrono::steady_clock;

// An engine-like sound: a few harmonics of a low note with noise over them, 2 to 6 s long.
riff::Bytes SoundBytes(int index, std::uint32_t rate, std::uint16_t channels, std::uint32_t& frames) {
    std::mt19937 random(static_cast<unsigned>(index) + 1);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    const double seconds = 2.0 + (index % 5);
    const double note = 60.0 + 7.0 * index;
    frames = static_cast<std::uint32_t>(seconds * rate);
    riff::Bytes data;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        double v = noise(random);
        for (int h = 1; h <= 4; ++h) v += 0.15 / h * std::sin(2 * 3.14159265358979 * note * h * t);
        for (std::uint16_t c = 0; c < channels; ++c)
            riff::Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
    return riff::WavFile(1, channels, rate, 16, data);
}

std::vector<std::string> WriteSounds(const std::filesystem::path& folder, std::size_t& bytes, double& seconds) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < FILES; ++i) {
        const bool wide = i % 4 == 3;
        std::uint32_t frames = 0;
        const std::uint32_t rate = wide ? 44100 : 22050;
        const riff::Bytes file = SoundBytes(i, rate, wide ? 2 : 1, frames);
        const std::string path = (folder / ("sound" + std::to_string(i) + ".wav")).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        paths.push_back(path);
        bytes += file.size();
        seconds += static_cast<double>(frames) / rate;
    }
    return paths;
}

enum class Work { Read, Analyse, Loudness };

// One pass over the files: read each, and measure it too (all of AnalyseSound, or only its loudness
// and true peak by libebur128, for the breakdown). False when one fails.
bool Pass(const std::vector<std::string>& paths, Work work, double& best, double& checksum) {
    const auto start = Clock::now();
    for (const std::string& path : paths) {
        gaugebench::sound::Samples samples;
        std::string error;
        if (!gaugebench::sound::ReadSamples(path, samples, error)) {
            std::fprintf(stderr, "bench_sound: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        // Something of every result kept, so that no work is left out.
        if (work == Work::Analyse)
            checksum += gaugebench::sound::AnalyseSound(samples).loudness;
        else if (work == Work::Loudness)
            checksum += gaugebench::sound::MeasureLoudness(samples.data.data(), samples.Frames(), samples.channels,
                                                           samples.rate)
                            .truePeak;
        else
            checksum += samples.data.back();
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    return true;
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sg_bench_sound_" + std::to_string(::getpid()));
    std::size_t bytes = 0;
    double seconds = 0;
    const std::vector<std::string> paths = WriteSounds(folder, bytes, seconds);
    double read = 1e9, analysed = 1e9, loudness = 1e9, checksum = 0;
    bool ok = true;
    // The three take turns, each round starting with another.
    const Work order[] = {Work::Read, Work::Analyse, Work::Loudness};
    for (int round = 0; round < ROUNDS && ok; ++round)
        for (int k = 0; k < 3 && ok; ++k) {
            const Work work = order[(round + k) % 3];
            ok = Pass(paths, work,
                      work == Work::Read      ? read
                      : work == Work::Analyse ? analysed
                                              : loudness,
                      checksum);
        }
    std::filesystem::remove_all(folder);
    if (!ok) return 1;
    const double ratio = analysed / read;
    std::printf("%d WAV files, %.1f MB, %.0f s of sound, best of %d rounds each (checksum %.1f):\n", FILES,
                static_cast<double>(bytes) / 1e6, seconds, ROUNDS, checksum);
    std::printf("  read (sound::ReadSamples)                   %8.2f ms\n", read * 1000);
    std::printf("  read and analysed (sound::AnalyseSound)     %8.2f ms\n", analysed * 1000);
    std::printf("  read, loudness and true peak (libebur128)   %8.2f ms\n", loudness * 1000);
    std::printf("  analysed / read: %.2f (goal <= %.1f: %s); of the analysis, libebur128 %.0f %%\n", ratio, GOAL,
                ratio <= GOAL ? "met" : "NOT MET", 100.0 * (loudness - read) / (analysed - read));
    return 0;
}
