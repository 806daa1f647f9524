// Sounds made in the tests: sines and noise as float samples, and the same written as 16-bit WAV files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

#include "gaugebench/sound/samples.h"
#include "wavgen/riff_bytes.h"

namespace soundtest {

using gaugebench::sound::Samples;

// 16-bit samples, as the module's reader delivers them from a file of that format.
inline Samples Empty(std::uint32_t rate, std::uint32_t channels) {
    Samples s;
    s.rate = rate;
    s.channels = channels;
    s.bits = 16;
    s.fullScaleHigh = 32767.0F / 32768.0F;
    s.lsb = 1.0F / 32768.0F;
    return s;
}

// A value as a 16-bit sample holds it: rounded and saturated, as a recording clips.
inline float Quantise(double v) {
    const double code = std::clamp(std::round(v * 32768.0), -32768.0, 32767.0);
    return static_cast<float>(code / 32768.0);
}

// `seconds` of a sine of `hz` at `amplitude` (1: full scale) in every channel, starting at `phase`.
inline Samples Sine(double hz, double seconds, double amplitude, std::uint32_t channels = 1,
                    std::uint32_t rate = 44100, double offset = 0) {
    Samples s = Empty(rate, channels);
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    for (std::size_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels; ++c)
            s.data.push_back(Quantise(offset + amplitude * std::sin(2 * std::numbers::pi * hz * f / rate)));
    return s;
}

// White noise at `amplitude` (peak), the same seed every time.
inline Samples Noise(double seconds, double amplitude, std::uint32_t channels = 2, std::uint32_t rate = 22050) {
    Samples s = Empty(rate, channels);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * rate) * channels; ++i)
        s.data.push_back(Quantise(uniform(random)));
    return s;
}

// Silence of `seconds` before (at the start) or after the sound.
inline Samples WithSilence(Samples s, double seconds, bool atStart) {
    const std::size_t count = static_cast<std::size_t>(seconds * s.rate) * s.channels;
    s.data.insert(atStart ? s.data.begin() : s.data.end(), count, 0.0F);
    return s;
}

// The samples as a 16-bit PCM WAV file.
inline void WriteWav(const std::string& path, const Samples& s) {
    riff::Bytes format;
    riff::Put16(format, 1);
    riff::Put16(format, static_cast<std::uint16_t>(s.channels));
    riff::Put32(format, s.rate);
    riff::Put32(format, s.rate * s.channels * 2);
    riff::Put16(format, static_cast<std::uint16_t>(s.channels * 2));
    riff::Put16(format, 16);
    riff::Bytes data;
    for (float v : s.data)
        riff::Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32768.0F))));
    riff::Bytes body;
    riff::PutChunk(body, "fmt ", format);
    riff::PutChunk(body, "data", data);
    const riff::Bytes file = riff::RiffFile(body);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

} // namespace soundtest
