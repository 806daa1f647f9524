// Reads back what Wine's DirectSound played into the ALSA file sink, and finds the loud stretches in
// it. The sink writes 48000 Hz stereo 32-bit float samples, although its WAV header claims 32-bit
// integer PCM: the data is read as float.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace winecapture {

constexpr std::size_t BLOCK_FRAMES = 480; // 10 ms at 48000 Hz

struct Capture {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::vector<float> samples;      // interleaved
    std::uint32_t declaredBytes = 0; // the "data" chunk's size field
    std::size_t fileBytes = 0;       // the bytes after the "data" chunk's header
    std::size_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

inline std::uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The format fields of the header and every whole frame after the "data" chunk's header up to the
// end of the file (the chunk sizes are not trusted: the sink fixes them only when it closes). Gives
// an empty capture when the file is missing or has no "fmt " and "data" chunks.
inline Capture ReadCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    Capture capture;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return capture;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = &bytes[at];
        const std::uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
            capture.channels = Le16(chunk + 10);
            capture.rate = Le32(chunk + 12);
            capture.bits = Le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (capture.channels == 0) return capture;
            capture.declaredBytes = size;
            capture.fileBytes = bytes.size() - at - 8;
            const std::size_t frameBytes = capture.channels * sizeof(float);
            const std::size_t frames = (bytes.size() - at - 8) / frameBytes;
            capture.samples.resize(frames * capture.channels);
            std::memcpy(capture.samples.data(), chunk + 8, frames * frameBytes);
            return capture;
        }
        at += 8 + size + (size & 1u);
    }
    return capture;
}

// RMS of one channel over each 10 ms block.
inline std::vector<double> BlockRms(const Capture& capture, int channel) {
    std::vector<double> levels;
    for (std::size_t first = 0; first + BLOCK_FRAMES <= capture.Frames(); first += BLOCK_FRAMES) {
        double sum = 0;
        for (std::size_t f = first; f < first + BLOCK_FRAMES; ++f) {
            const double s = capture.samples[f * capture.channels + channel];
            sum += s * s;
        }
        levels.push_back(std::sqrt(sum / BLOCK_FRAMES));
    }
    return levels;
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio); }

// A stretch of blocks [first, end) whose level is above the threshold, with gaps of fewer than
// mergeGap quiet blocks closed.
struct Stretch {
    std::size_t first = 0;
    std::size_t end = 0;
    double Seconds() const { return double(end - first) * BLOCK_FRAMES / 48000.0; }
};

inline std::vector<Stretch> LoudStretches(const std::vector<double>& levels, double threshold,
                                          std::size_t mergeGap) {
    std::vector<Stretch> runs;
    for (std::size_t b = 0; b < levels.size(); ++b) {
        if (levels[b] <= threshold) continue;
        if (!runs.empty() && b - runs.back().end < mergeGap)
            runs.back().end = b + 1;
        else
            runs.push_back({b, b + 1});
    }
    return runs;
}

// The median level of the blocks of a run, leaving out the two blocks at each edge where the sound
// starts or stops inside the block: robust against the short stretches that Wine now and then drops.
inline double MedianLevel(const std::vector<double>& levels, const Stretch& run) {
    std::size_t first = run.first, end = run.end;
    if (end - first > 4) first += 2, end -= 2;
    std::vector<double> inner(levels.begin() + static_cast<std::ptrdiff_t>(first),
                              levels.begin() + static_cast<std::ptrdiff_t>(end));
    std::nth_element(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(inner.size() / 2), inner.end());
    return inner[inner.size() / 2];
}

// The largest magnitude of any sample in frames [first, end).
inline double Peak(const Capture& capture, std::size_t firstFrame, std::size_t endFrame) {
    double peak = 0;
    for (std::size_t i = firstFrame * capture.channels;
         i < endFrame * capture.channels && i < capture.samples.size(); ++i)
        peak = std::max(peak, double(std::fabs(capture.samples[i])));
    return peak;
}

} // namespace winecapture
