// The loudness and true peak of a few signals against ffmpeg's ebur128 filter, the reference, run here
// on the same WAV files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gaugebench/sound/analysis.h"
#include "test_sounds.h"

namespace {

using namespace soundtest;

struct Reference {
    double integrated = NAN;
    double truePeak = NAN;
};

// The last integrated loudness ffmpeg's filter reports as metadata (three decimals), and the true
// peak of its summary.
Reference Ffmpeg(const std::string& path) {
    const std::string command =
        std::string(SG_FFMPEG) + " -hide_banner -nostats -i '" + path +
        "' -af ebur128=peak=true:metadata=1,ametadata=print:key=lavfi.r128.I -f null - 2>&1";
    Reference reference;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return reference;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        const auto at = text.find("lavfi.r128.I=");
        if (at != std::string::npos) reference.integrated = std::stod(text.substr(at + 13));
        const auto peak = text.find("Peak:");
        if (peak != std::string::npos) reference.truePeak = std::stod(text.substr(peak + 5));
    }
    pclose(pipe);
    return reference;
}

TEST(Loudness, AgreesWithFfmpegsEbur128) {
    if (std::string(SG_FFMPEG).empty() || !std::filesystem::exists(SG_FFMPEG)) GTEST_SKIP() << "no ffmpeg";
    const struct {
        const char* name;
        Samples sound;
        // The true peak of noise up to the Nyquist frequency lies between samples where each meter's
        // oversampling filter puts it (libebur128 oversamples four times, ffmpeg to 192 kHz): compared
        // for tones only.
        bool comparePeak;
    } signals[] = {
        {"1 kHz stereo at -20 dBFS", Sine(1000, 1.0, 0.1, 2, 48000), true},
        {"100 Hz mono, near full scale", Sine(100, 1.0, 0.9, 1, 44100), true},
        {"noise, stereo at 22050 Hz", Noise(1.0, 0.5), false},
        {"a tone after silence", WithSilence(Sine(3000, 0.8, 0.3, 1, 22050), 0.5, true), true},
    };
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.name);
        const std::string path = (std::filesystem::temp_directory_path() / "sg_loudness_reference.wav").string();
        WriteWav(path, signal.sound);
        const Reference reference = Ffmpeg(path);
        std::filesystem::remove(path);
        ASSERT_TRUE(std::isfinite(reference.integrated));
        const gaugebench::sound::SoundAnalysis a = gaugebench::sound::AnalyseSound(signal.sound);
        EXPECT_NEAR(a.loudness, reference.integrated, 0.1);
        // ffmpeg prints its true peak to a tenth of a decibel and oversamples by its own filter.
        if (signal.comparePeak) {
            EXPECT_NEAR(a.truePeak, reference.truePeak, 0.25);
        }
    }
}

} // namespace
