// A WAV file's sound as numbers: every sample as a float in [-1, 1), interleaved by channel, with
// what full scale is for the file's own format, so that the measures need not know the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mmio.h"

namespace gaugebench::sound {

struct Samples {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0; // of the file (16 for ADPCM, which decodes to 16-bit PCM)
    bool isFloat = false;
    std::vector<float> data; // interleaved
    // A sample at or past either is at full scale: the largest code of integer formats, 1.0 for float.
    float fullScaleHigh = 1.0F;
    float fullScaleLow = -1.0F;
    float lsb = 0.0F; // one step of the format (0 for float)

    std::size_t Frames() const { return channels == 0 ? 0 : data.size() / channels; }
    float At(std::size_t frame, std::uint32_t channel) const { return data[frame * channels + channel]; }
};

// Decodes a data chunk of the given format (PCM of 8, 16, 24 or 32 bits, 32- or 64-bit float, their
// extensible forms, and MS or IMA ADPCM by the module's own decoder). False: a format it cannot read.
bool DecodeSamples(const WAVEFORMATEX& format, const std::uint8_t* bytes, std::size_t size, Samples& out);

// Reads and decodes a whole WAV file by the module's WAV reader; false with `error` when it cannot.
bool ReadSamples(const std::string& path, Samples& out, std::string& error);

} // namespace gaugebench::sound
