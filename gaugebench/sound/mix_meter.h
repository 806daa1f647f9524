// The rendered mix as a listener meets it, one update's frames at a time: its momentary loudness and
// the samples that reached full scale (the mix saturates there: the sum was louder than 16 bits hold).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gaugebench/sound/loudness.h"

namespace gaugebench::sound {

struct MixMeasure {
    double momentary = 0;               // LUFS over the last 400 ms; -inf in silence
    std::uint32_t fullScaleSamples = 0; // in this update's frames, both channels
};

class MixMeter {
public:
    explicit MixMeter(std::uint32_t rate) : meter(2, rate) {}
    // Interleaved stereo frames.
    MixMeasure Add(const std::int16_t* frames, std::size_t count);
    double Integrated() const { return meter.Integrated(); }
    double TruePeak() const { return meter.TruePeak(); }

private:
    LoudnessMeter meter;
};

} // namespace gaugebench::sound
