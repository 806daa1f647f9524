// The measures of one sound over a table of sounds made here, each with the findings it must raise;
// the clean ones raise none. Then the same sound through a WAV file and the module's reader.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaugebench/sound/analysis.h"
#include "test_sounds.h"

namespace {

using gaugebench::sound::AnalyseSound;
using gaugebench::sound::SoundAnalysis;
using namespace soundtest;

constexpr double RATE = 44100;
constexpr double HZ = 441; // 100 samples a cycle at RATE: one second holds whole cycles

struct Raises {
    bool seam = false;
    bool clipped = false;
    bool offset = false;
    bool late = false;
    bool gap = false;
};

struct Case {
    const char* name;
    Samples sound;
    Raises raises;
};

std::vector<Case> Cases() {
    const Samples whole = Sine(HZ, 1.0, 0.5);
    Samples beep = WithSilence(Sine(HZ, 0.2, 0.5), 0.3, false);
    // The first channel whole cycles; the second a quarter cycle more, ending at its crest.
    Samples stereoCut = Sine(HZ, 1.0, 0.5, 2);
    const Samples longer = Sine(HZ * 1.25, 1.0, 0.5);
    for (std::size_t f = 0; f < stereoCut.Frames(); ++f) stereoCut.data[2 * f + 1] = longer.data[f];
    return {
        {"loop of whole cycles", whole, {}},
        {"loud loop of whole cycles", Sine(HZ, 1.0, 0.99, 2), {}},
        {"loop of noise", Noise(1.0, 0.9), {}},
        {"loop cut mid-cycle", Sine(HZ, 1.0 + 25 / RATE, 0.5), {.seam = true}},
        {"stereo loop cut in one channel", stereoCut, {.seam = true}},
        {"clipped sine", Sine(HZ, 1.0, 1.3), {.clipped = true}},
        {"sine with a DC offset", Sine(HZ, 1.0, 0.3, 1, 44100, 0.05), {.offset = true}},
        {"leading silence", WithSilence(whole, 0.2, true), {.late = true, .gap = true}},
        {"gap at a loop's end", WithSilence(whole, 0.05, false), {.gap = true}},
        {"beep that repeats", beep, {}},
    };
}

TEST(SoundAnalysis, EachSoundRaisesItsFindingsAndNoOther) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const SoundAnalysis a = AnalyseSound(c.sound);
        ASSERT_TRUE(a.measured);
        EXPECT_EQ(a.SeamClicks(), c.raises.seam) << "jump " << a.seamJump << ", p99 step " << a.stepP99;
        EXPECT_EQ(!a.clipRuns.empty(), c.raises.clipped) << a.clipRuns.size() << " runs";
        EXPECT_EQ(a.Offset(), c.raises.offset) << a.dcOffset;
        EXPECT_EQ(a.StartsLate(), c.raises.late) << a.leadSilence;
        EXPECT_EQ(a.LoopGaps(), c.raises.gap) << a.leadSilence << " + " << a.tailSilence;
    }
}

TEST(SoundAnalysis, FiguresAreThoseOfTheSound) {
    // Cut at a crest: the wrap jumps from the amplitude back to 0.
    const SoundAnalysis cut = AnalyseSound(Sine(HZ, 1.0 + 25 / RATE, 0.5));
    EXPECT_NEAR(cut.seamJump, 0.5, 0.001);
    // One run at every crest and every trough, each as long as the sine stays past full scale.
    const Samples clipped = Sine(HZ, 1.0, 1.3);
    const SoundAnalysis c = AnalyseSound(clipped);
    EXPECT_EQ(c.clipRuns.size(), 2 * static_cast<std::size_t>(HZ));
    std::size_t atFullScale = 0;
    for (float v : clipped.data) atFullScale += v >= clipped.fullScaleHigh || v <= clipped.fullScaleLow;
    EXPECT_EQ(c.clippedSamples, atFullScale);
    EXPECT_NEAR(c.clipRuns.front().frame / RATE, 0.25 / HZ, 0.2 / HZ);
    EXPECT_NEAR(AnalyseSound(Sine(HZ, 1.0, 0.3, 1, 44100, 0.05)).dcOffset, 0.05, 0.0005);
    const SoundAnalysis late = AnalyseSound(WithSilence(Sine(HZ, 1.0, 0.5), 0.2, true));
    EXPECT_NEAR(late.leadSilence, 0.2, 2 / RATE);
    const SoundAnalysis gap = AnalyseSound(WithSilence(Sine(HZ, 1.0, 0.5), 0.05, false));
    EXPECT_NEAR(gap.tailSilence, 0.05, 2 / RATE);
}

TEST(SoundAnalysis, AFileReadsAsTheSamplesItHolds) {
    const Samples sound = Sine(HZ, 1.0 + 25 / RATE, 0.5, 2);
    const std::string path = (std::filesystem::temp_directory_path() / "sg_sound_cut_loop.wav").string();
    WriteWav(path, sound);
    Samples read;
    std::string error;
    ASSERT_TRUE(gaugebench::sound::ReadSamples(path, read, error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(read.rate, sound.rate);
    EXPECT_EQ(read.channels, sound.channels);
    EXPECT_EQ(read.data, sound.data);
    EXPECT_EQ(AnalyseSound(read).SeamClicks(), true);
}

} // namespace

namespace {

// The 99th percentile of the steps, sorted in full: what the analysis counts without sorting for
// formats of up to 16 bits.
double SortedStepPercentile(const gaugebench::sound::Samples& s) {
    std::vector<float> steps;
    for (std::size_t f = 1; f < s.Frames(); ++f)
        for (std::uint32_t c = 0; c < s.channels; ++c) steps.push_back(std::fabs(s.At(f, c) - s.At(f - 1, c)));
    std::sort(steps.begin(), steps.end());
    return steps[(steps.size() - 1) * 99 / 100];
}

// 8-bit: every sample a multiple of 1/128, as the reader makes them.
gaugebench::sound::Samples EightBit(gaugebench::sound::Samples s) {
    s.bits = 8;
    s.lsb = 1.0F / 128.0F;
    s.fullScaleHigh = 127.0F / 128.0F;
    for (float& v : s.data) v = static_cast<float>(std::clamp(std::round(v * 128.0), -128.0, 127.0) / 128.0);
    return s;
}

TEST(SoundAnalysis, TheStepPercentileIsTheSortedOnesForEveryFormat) {
    using namespace soundtest;
    gaugebench::sound::Samples asFloat = Sine(441, 0.3, 0.5);
    asFloat.isFloat = true;
    asFloat.bits = 32;
    asFloat.lsb = 0;
    const struct {
        const char* name;
        gaugebench::sound::Samples samples;
    } cases[] = {
        {"16-bit noise, stereo", Noise(0.5, 0.8)},
        {"16-bit sine", Sine(441, 0.5, 0.3)},
        {"16-bit loud sine, clipped", Sine(100, 0.5, 1.5)},
        {"8-bit noise", EightBit(Noise(0.5, 0.9, 1))},
        {"float sine", asFloat},
        {"two frames", Sine(441, 2.0 / 44100, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.samples.Frames(), 2u);
        EXPECT_EQ(gaugebench::sound::AnalyseSound(c.samples).stepP99, SortedStepPercentile(c.samples));
    }
}

} // namespace
