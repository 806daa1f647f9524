// Samples from a WAV file's data: the same bytes the module hands to its sound buffer, made floats.
#include "gaugebench/sound/samples.h"

#include <algorithm>
#include <cstring>

#include "audio/adpcm.h"
#include "audio/wave_file.h"

namespace gaugebench::sound {

namespace {

constexpr WORD TAG_PCM = 1;
constexpr WORD TAG_FLOAT = 3;
constexpr WORD TAG_EXTENSIBLE = 0xFFFE;

// The extensible format's sub-format: its first two bytes are the plain format tag.
WORD EffectiveTag(const WAVEFORMATEX& format) {
    if (format.wFormatTag != TAG_EXTENSIBLE || format.cbSize < 22) return format.wFormatTag;
    const auto* extra = reinterpret_cast<const std::uint8_t*>(&format) + sizeof(WAVEFORMATEX);
    return static_cast<WORD>(extra[6] | (extra[7] << 8));
}

std::int32_t SignedLittle(const std::uint8_t* p, unsigned bytes) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    const unsigned shift = 32 - 8 * bytes;
    return static_cast<std::int32_t>(v << shift) >> shift;
}

bool DecodeAdpcm(const WAVEFORMATEX& format, const std::uint8_t* bytes, std::size_t size, Samples& out) {
    AdpcmLayout layout;
    if (!ReadAdpcmLayout(format, &layout)) return false;
    std::vector<BYTE> pcm(static_cast<std::size_t>(layout.samplesPerBlock) * layout.channels * 2);
    for (std::size_t at = 0; at < size; at += layout.blockBytes) {
        const auto bytesHere = static_cast<std::uint32_t>(std::min<std::size_t>(layout.blockBytes, size - at));
        const std::uint32_t frames =
            DecodeAdpcmBlock(layout, bytes + at, bytesHere, pcm.data(), layout.samplesPerBlock);
        for (std::uint32_t i = 0; i < frames * layout.channels; ++i)
            out.data.push_back(static_cast<float>(SignedLittle(&pcm[2 * i], 2)) / 32768.0F);
    }
    out.bits = 16;
    out.fullScaleHigh = 32767.0F / 32768.0F;
    out.lsb = 1.0F / 32768.0F;
    return true;
}

} // namespace

bool DecodeSamples(const WAVEFORMATEX& format, const std::uint8_t* bytes, std::size_t size, Samples& out) {
    out = Samples{};
    out.rate = format.nSamplesPerSec;
    out.channels = format.nChannels;
    if (out.rate == 0 || out.channels == 0) return false;
    if (IsAdpcmTag(format.wFormatTag)) return DecodeAdpcm(format, bytes, size, out);
    const WORD tag = EffectiveTag(format);
    const unsigned bits = format.wBitsPerSample;
    const unsigned width = bits / 8;
    if (bits % 8 != 0 || width == 0 || format.nBlockAlign != width * out.channels) return false;
    out.bits = bits;
    const std::size_t count = size / width;
    out.data.resize(count - count % out.channels);
    if (tag == TAG_FLOAT && (bits == 32 || bits == 64)) {
        out.isFloat = true;
        for (std::size_t i = 0; i < out.data.size(); ++i) {
            if (bits == 32) {
                float v;
                std::memcpy(&v, bytes + 4 * i, 4);
                out.data[i] = v;
            } else {
                double v;
                std::memcpy(&v, bytes + 8 * i, 8);
                out.data[i] = static_cast<float>(v);
            }
        }
        return true;
    }
    if (tag != TAG_PCM || bits > 32) return false;
    // 8-bit samples are unsigned around 128; the others signed.
    const float scale = 1.0F / static_cast<float>(1U << (bits - 1));
    for (std::size_t i = 0; i < out.data.size(); ++i) {
        const std::uint8_t* p = bytes + width * i;
        const std::int32_t v = bits == 8 ? static_cast<std::int32_t>(*p) - 128 : SignedLittle(p, width);
        out.data[i] = static_cast<float>(v) * scale;
    }
    out.fullScaleHigh = static_cast<float>((1U << (bits - 1)) - 1) * scale;
    out.lsb = scale;
    return true;
}

bool ReadSamples(const std::string& path, Samples& out, std::string& error) {
    WaveFile wave;
    if (wave.Open(path.c_str()) != 0) {
        error = "the WAV reader refuses it";
        return false;
    }
    // DirectSound's largest buffer: a larger declared size is no sound a slot plays.
    if (wave.RemainingBytes() > 256U * 1024U * 1024U) {
        error = "its data is larger than any sound buffer";
        return false;
    }
    std::vector<std::uint8_t> bytes(wave.RemainingBytes());
    DWORD delivered = 0;
    if (!bytes.empty() && wave.ReadData(static_cast<DWORD>(bytes.size()), bytes.data(), &delivered) != 0) {
        error = "its data cannot be read";
        return false;
    }
    bytes.resize(delivered);
    if (!DecodeSamples(*wave.Format(), bytes.data(), bytes.size(), out)) {
        error = "a format the bench cannot measure";
        return false;
    }
    return true;
}

} // namespace gaugebench::sound
