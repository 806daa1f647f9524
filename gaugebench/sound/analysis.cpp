// The measures of one sound. Everything is relative to the sound itself or to full scale, so that the
// verdicts hold for any format and rate.
#include "gaugebench/sound/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gaugebench/sound/loudness.h"
#include "gaugebench/sound/thresholds.h"

namespace gaugebench::sound {

namespace {

// The seam's picture: this many milliseconds each side of the wrap.
constexpr double SEAM_PICTURE_MS = 5.0;

// The rank of the 99th percentile among `count` steps.
std::size_t PercentileRank(std::size_t count) { return (count - 1) * 99 / 100; }

// The same percentile for files of up to 16 bits, whose steps are whole multiples of one step of the
// format: counted in a table of every possible step, exact, with no copy of the sound to sort.
double StepPercentileCounted(const Samples& s) {
    const std::size_t frames = s.Frames();
    const double scale = 1.0 / s.lsb;
    std::vector<std::uint32_t> counts(std::size_t{2} << s.bits);
    for (std::size_t f = 1; f < frames; ++f)
        for (std::uint32_t c = 0; c < s.channels; ++c)
            ++counts[static_cast<std::size_t>(std::lround(std::fabs(s.At(f, c) - s.At(f - 1, c)) * scale))];
    const std::size_t rank = PercentileRank((frames - 1) * s.channels);
    std::size_t seen = 0;
    for (std::size_t step = 0; step < counts.size(); ++step) {
        seen += counts[step];
        if (seen > rank) return static_cast<double>(static_cast<float>(step * s.lsb));
    }
    return 0;
}

// The 99th percentile of |x[i+1] - x[i]| over every channel.
double StepPercentile(const Samples& s) {
    const std::size_t frames = s.Frames();
    if (frames < 2) return 0;
    if (!s.isFloat && s.bits <= 16 && s.lsb > 0) return StepPercentileCounted(s);
    std::vector<float> steps;
    steps.reserve((frames - 1) * s.channels);
    for (std::size_t f = 1; f < frames; ++f)
        for (std::uint32_t c = 0; c < s.channels; ++c) steps.push_back(std::fabs(s.At(f, c) - s.At(f - 1, c)));
    const auto nth = steps.begin() + static_cast<std::ptrdiff_t>(PercentileRank(steps.size()));
    std::nth_element(steps.begin(), nth, steps.end());
    return *nth;
}

void MeasureSeam(const Samples& s, SoundAnalysis& a) {
    const std::size_t frames = s.Frames();
    if (frames < 2) return;
    for (std::uint32_t c = 0; c < s.channels; ++c) {
        const double jump = std::fabs(s.At(0, c) - s.At(frames - 1, c));
        if (jump > a.seamJump) a.seamJump = jump, a.seamChannel = c;
    }
    a.stepP99 = StepPercentile(s);
    const auto side =
        std::min<std::size_t>(frames / 2, static_cast<std::size_t>(s.rate * SEAM_PICTURE_MS / 1000.0));
    for (std::size_t f = frames - side; f < frames; ++f) a.seamPicture.push_back(s.At(f, a.seamChannel));
    a.seamPictureSplit = a.seamPicture.size();
    for (std::size_t f = 0; f < side; ++f) a.seamPicture.push_back(s.At(f, a.seamChannel));
}

void MeasureClipping(const Samples& s, SoundAnalysis& a) {
    const std::size_t frames = s.Frames();
    for (std::uint32_t c = 0; c < s.channels; ++c) {
        std::size_t start = 0;
        std::size_t length = 0;
        int side = 0; // +1 at the top, -1 at the bottom
        auto close = [&] {
            if (length >= static_cast<std::size_t>(CLIP_RUN)) {
                a.clipRuns.push_back({start, c, length});
                a.clippedSamples += length;
            }
            length = 0;
        };
        for (std::size_t f = 0; f < frames; ++f) {
            const float v = s.At(f, c);
            const int here = v >= s.fullScaleHigh ? 1 : v <= s.fullScaleLow ? -1 : 0;
            if (here != 0 && here == side) {
                ++length;
                continue;
            }
            close();
            side = here;
            if (here != 0) start = f, length = 1;
        }
        close();
    }
    std::sort(a.clipRuns.begin(), a.clipRuns.end(),
              [](const ClipRun& x, const ClipRun& y) { return x.frame < y.frame; });
}

void MeasureLevels(const Samples& s, SoundAnalysis& a) {
    const std::size_t frames = s.Frames();
    const double silence = std::max<double>(SILENCE_LEVEL, s.lsb);
    std::size_t first = frames;
    std::size_t last = 0;
    for (std::uint32_t c = 0; c < s.channels; ++c) {
        double sum = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double v = s.At(f, c);
            sum += v;
            a.peak = std::max(a.peak, std::fabs(v));
            if (std::fabs(v) > silence) first = std::min(first, f), last = std::max(last, f + 1);
        }
        const double mean = frames > 0 ? sum / static_cast<double>(frames) : 0.0;
        if (std::fabs(mean) > std::fabs(a.dcOffset)) a.dcOffset = mean, a.dcChannel = c;
    }
    a.silent = first == frames;
    a.leadSilence = static_cast<double>(a.silent ? frames : first) / s.rate;
    a.tailSilence = a.silent ? 0.0 : static_cast<double>(frames - last) / s.rate;
}

} // namespace

bool SoundAnalysis::SeamClicks() const { return seamJump > SEAM_FLOOR && SeamRatio() > SEAM_RATIO; }

bool SoundAnalysis::LoopGaps() const {
    const double gap = leadSilence + tailSilence;
    return !silent && gap >= LOOP_GAP && gap <= LOOP_GAP_SHARE * seconds;
}

bool SoundAnalysis::StartsLate() const { return !silent && leadSilence >= LEAD_SILENCE; }

bool SoundAnalysis::Offset() const { return std::fabs(dcOffset) >= DC_OFFSET; }

SoundAnalysis AnalyseSound(const Samples& samples) {
    SoundAnalysis a;
    if (samples.channels == 0 || samples.rate == 0) return a;
    a.measured = true;
    a.rate = samples.rate;
    a.channels = samples.channels;
    a.bits = samples.bits;
    a.seconds = static_cast<double>(samples.Frames()) / samples.rate;
    MeasureSeam(samples, a);
    MeasureClipping(samples, a);
    MeasureLevels(samples, a);
    const Loudness loudness =
        MeasureLoudness(samples.data.data(), samples.Frames(), samples.channels, samples.rate);
    a.loudness = loudness.integrated;
    a.truePeak = loudness.truePeak;
    return a;
}

double Decibels(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

} // namespace gaugebench::sound
