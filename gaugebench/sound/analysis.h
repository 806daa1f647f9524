// What an author hears in one sound, measured: the jump at its wrap when looped, runs of samples at
// full scale, a constant offset, silence at its start and end, and its loudness after EBU R128.
#pragma once

#include <cstdint>
#include <vector>

#include "gaugebench/sound/samples.h"

namespace gaugebench::sound {

// A run of samples at full scale in one channel.
struct ClipRun {
    std::size_t frame = 0; // where it starts
    std::uint32_t channel = 0;
    std::size_t length = 0; // samples
};

struct SoundAnalysis {
    bool measured = false;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;
    double seconds = 0;
    // The wrap: the largest jump from the last frame to the first over the channels, and the 99th
    // percentile of the sound's own steps between neighbouring samples, all channels.
    double seamJump = 0;
    double stepP99 = 0;
    std::uint32_t seamChannel = 0;
    // The last and the first milliseconds, joined at the wrap, of the channel with the largest jump.
    std::vector<float> seamPicture;
    std::size_t seamPictureSplit = 0; // the index of the first frame of the sound in seamPicture
    std::vector<ClipRun> clipRuns;    // runs of at least CLIP_RUN samples, in order
    std::size_t clippedSamples = 0;   // in those runs
    double peak = 0;                  // the largest sample magnitude
    double dcOffset = 0;              // the mean of the channel whose mean is furthest from 0
    std::uint32_t dcChannel = 0;
    double leadSilence = 0; // seconds before the first sample above the silence level
    double tailSilence = 0; // seconds after the last
    bool silent = false;    // no sample above it at all
    // EBU R128 integrated loudness (LUFS) and ITU-R BS.1770 true peak (dBTP); not finite when the
    // sound is too short (under 0.4 s) or too quiet to have one.
    double loudness = 0;
    double truePeak = 0;

    double SeamRatio() const { return stepP99 > 0 ? seamJump / stepP99 : (seamJump > 0 ? 1e9 : 0); }
    bool SeamClicks() const;
    bool LoopGaps() const;
    bool StartsLate() const;
    bool Offset() const;
};

// Every measure of `samples`; the loudness by libebur128.
SoundAnalysis AnalyseSound(const Samples& samples);

// Full-scale units as decibels (dBFS), -inf for 0.
double Decibels(double level);

} // namespace gaugebench::sound
