// The software mixer of the DirectSound stand-in: voice records, the gain and step conversion done
// at control time, and the block mixer that turns every playing voice into 44100 Hz stereo.
// Kept apart from the API surface so that the inner loops see only samples, gains and positions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace sgds {

constexpr std::uint32_t OUTPUT_RATE = 44100;
// Positions are a whole frame index plus a 16-bit fraction.
constexpr std::uint32_t FRAC_BITS = 16;
constexpr std::uint32_t FRAC_ONE = 1u << FRAC_BITS;
constexpr std::uint32_t FRAC_MASK = FRAC_ONE - 1;
// Frames mixed per pass; the mixing lines live on the stack of the caller of MixBlock.
constexpr std::uint32_t BLOCK_FRAMES = 1024;

enum class SampleKind { U8, S16, S24, S32, F32, F64 };

struct Voice;
// Mixes `count` frames from the voice's position, which must stay inside the data for all of them
// (index + 1 < frames before every step), and advances the position.
using SpanKernel = void (*)(Voice& voice, float* left, float* right, std::uint32_t count);
// Reads one frame as a left/right pair in sample units (mono gives the same value twice).
using FrameReader = void (*)(const std::uint8_t* frame, std::uint32_t sampleBytes, float& left, float& right);

// What the controls set; turned into VoiceParams at once.
struct VoiceControls {
    LONG volume = 0;       // hundredths of a dB, -10000..0
    LONG pan = 0;          // hundredths of a dB, -10000..10000
    DWORD frequency = 0;   // source rate in Hz
    float formatScale = 1; // sample units to full scale 1.0
};

// What the mixer reads per block: linear gains (with the format's scale folded in) and the step.
struct VoiceParams {
    float gainLeft = 0;
    float gainRight = 0;
    std::uint32_t step = FRAC_ONE; // source frames per output frame, 16.16 fixed point
};

struct Voice {
    const std::uint8_t* data = nullptr;
    std::uint32_t frames = 0;          // whole frames in the buffer, at least 1
    std::uint32_t stride = 0;          // bytes per frame
    std::uint32_t sampleBytes = 0;     // bytes per sample of one channel
    SpanKernel kernel = nullptr;       // picked once from the format, for any step
    SpanKernel narrowKernel = nullptr; // the same for steps of at most one frame (vectorised where possible)
    FrameReader readFrame = nullptr;
    VoiceParams params;
    std::uint32_t index = 0; // current frame
    std::uint32_t frac = 0;  // fraction of a frame, FRAC_BITS wide
    bool playing = false;
    bool looping = false;
};

// Picks the kernel and frame reader for a format; `stereo` mixes the first two channels apart.
void SelectKernel(Voice& voice, SampleKind kind, bool stereo);
// Sample units of a kind to full scale 1.0.
float FormatScale(SampleKind kind);
// Converts hundredths of a dB of volume and pan into left/right gains and the rate into a step.
VoiceParams ComputeParams(const VoiceControls& controls);
// Adds `count` frames of the voice into the lines, handling the buffer end (stop or wrap) outside the
// inner loop; a once-only voice that reaches its end stops with its position back at frame 0.
void MixVoice(Voice& voice, float* left, float* right, std::uint32_t count);
// Converts the float lines to interleaved 16-bit stereo with the one clamp of the chain.
void WriteOutput(const float* left, const float* right, std::int16_t* out, std::uint32_t count);

} // namespace sgds
