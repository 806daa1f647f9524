// Writes small PCM WAV files for tests and tools: a tone or silence of a given length.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testwav {

struct Tone {
    std::uint32_t rate = 22050;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t frames = 2205; // 100 ms at 22050 Hz
    double frequency = 441.0;
    double amplitude = 0.5; // of full scale
};

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void PutId(std::vector<std::uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// The bytes of a RIFF WAVE file holding the tone.
inline std::vector<std::uint8_t> ToneBytes(const Tone& tone) {
    const std::uint32_t blockAlign = tone.channels * tone.bits / 8u;
    const std::uint32_t dataBytes = tone.frames * blockAlign;
    std::vector<std::uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1u));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, tone.channels);
    Put32(out, tone.rate);
    Put32(out, tone.rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, tone.bits);
    PutId(out, "data");
    Put32(out, dataBytes);
    const double pi = 3.14159265358979323846;
    for (std::uint32_t i = 0; i < tone.frames; ++i) {
        const double s = tone.amplitude * std::sin(2.0 * pi * tone.frequency * i / tone.rate);
        for (std::uint16_t c = 0; c < tone.channels; ++c) {
            if (tone.bits == 8) {
                out.push_back(static_cast<std::uint8_t>(std::lround(128.0 + 127.0 * s)));
            } else {
                Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767.0 * s))));
            }
        }
    }
    if (dataBytes & 1u) out.push_back(0);
    return out;
}

inline void WriteTone(const std::string& path, const Tone& tone) {
    const auto bytes = ToneBytes(tone);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testwav
