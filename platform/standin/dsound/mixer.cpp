// Mixer kernels: linear interpolation from the buffer's rate to 44100 Hz, one kernel per sample kind
// and channel layout, chosen when the buffer is created. The inner loops see only samples, gains and
// the fixed-point position; the buffer end and the loop point are handled around them.
#include "dsound/mixer.h"
#include "dsound/mixer_simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sgds {
namespace {

template <SampleKind K> constexpr std::uint32_t BytesOf() {
    switch (K) {
    case SampleKind::U8:
        return 1;
    case SampleKind::S16:
        return 2;
    case SampleKind::S24:
        return 3;
    case SampleKind::S32:
        return 4;
    case SampleKind::F32:
        return 4;
    case SampleKind::F64:
        return 8;
    }
    return 1;
}

// One sample in sample units; memcpy keeps unaligned and aliased reads defined.
template <SampleKind K> inline float Load(const std::uint8_t* p) {
    if constexpr (K == SampleKind::U8) {
        return static_cast<float>(p[0]) - 128.0f;
    } else if constexpr (K == SampleKind::S16) {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    } else if constexpr (K == SampleKind::S24) {
        const std::uint32_t u = (static_cast<std::uint32_t>(p[0]) << 8) |
                                (static_cast<std::uint32_t>(p[1]) << 16) |
                                (static_cast<std::uint32_t>(p[2]) << 24);
        return static_cast<float>(static_cast<std::int32_t>(u) >> 8);
    } else if constexpr (K == SampleKind::S32) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    } else if constexpr (K == SampleKind::F32) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        double v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    }
}

template <SampleKind K, bool Stereo> void MixSpan(Voice& voice, float* left, float* right, std::uint32_t count) {
    constexpr std::uint32_t bytes = BytesOf<K>();
    constexpr float fracScale = 1.0f / static_cast<float>(FRAC_ONE);
    const std::uint8_t* const data = voice.data;
    const std::size_t stride = voice.stride;
    const float gainLeft = voice.params.gainLeft;
    const float gainRight = voice.params.gainRight;
    const std::uint32_t step = voice.params.step;
    std::uint32_t index = voice.index;
    std::uint32_t frac = voice.frac;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* const p = data + index * stride;
        const float f = static_cast<float>(frac) * fracScale;
        const float a0 = Load<K>(p);
        const float s0 = a0 + (Load<K>(p + stride) - a0) * f;
        if constexpr (Stereo) {
            const float a1 = Load<K>(p + bytes);
            const float s1 = a1 + (Load<K>(p + stride + bytes) - a1) * f;
            left[i] += s0 * gainLeft;
            right[i] += s1 * gainRight;
        } else {
            left[i] += s0 * gainLeft;
            right[i] += s0 * gainRight;
        }
        frac += step;
        index += frac >> FRAC_BITS;
        frac &= FRAC_MASK;
    }
    voice.index = index;
    voice.frac = frac;
}

template <SampleKind K, bool Stereo>
void ReadFrame(const std::uint8_t* frame, std::uint32_t sampleBytes, float& left, float& right) {
    left = Load<K>(frame);
    right = Stereo ? Load<K>(frame + sampleBytes) : left;
}

template <SampleKind K> void Select(Voice& voice, bool stereo) {
    voice.sampleBytes = BytesOf<K>();
    voice.kernel = stereo ? MixSpan<K, true> : MixSpan<K, false>;
    voice.narrowKernel = voice.kernel;
    if constexpr (K == SampleKind::S16) {
        if (SpanKernel vectorised = NarrowS16Kernel(stereo)) voice.narrowKernel = vectorised;
    }
    voice.readFrame = stereo ? ReadFrame<K, true> : ReadFrame<K, false>;
}

// Decibel hundredths to a linear factor; the floor of the range is exact silence, as on the platform.
float Attenuation(LONG hundredths) {
    if (hundredths <= -10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

// The frame at the end of the data interpolates toward the loop start, or holds its own value when
// the voice plays once: one slow frame per pass over the buffer, kept out of the kernels.
void MixEdgeFrame(Voice& voice, float* left, float* right) {
    const std::uint8_t* last = voice.data + static_cast<std::size_t>(voice.index) * voice.stride;
    const std::uint8_t* next = voice.looping ? voice.data : last;
    float l0, r0, l1, r1;
    voice.readFrame(last, voice.sampleBytes, l0, r0);
    voice.readFrame(next, voice.sampleBytes, l1, r1);
    const float f = static_cast<float>(voice.frac) / static_cast<float>(FRAC_ONE);
    *left += (l0 + (l1 - l0) * f) * voice.params.gainLeft;
    *right += (r0 + (r1 - r0) * f) * voice.params.gainRight;
    voice.frac += voice.params.step;
    voice.index += voice.frac >> FRAC_BITS;
    voice.frac &= FRAC_MASK;
}

// At or past the end: wrap a looping voice, stop a once-only one at frame 0.
void HandleEnd(Voice& voice) {
    if (voice.index < voice.frames) return;
    if (voice.looping) {
        voice.index %= voice.frames;
    } else {
        voice.playing = false;
        voice.index = 0;
        voice.frac = 0;
    }
}

} // namespace

void MixSpanS16Mono(Voice& voice, float* left, float* right, std::uint32_t count) {
    MixSpan<SampleKind::S16, false>(voice, left, right, count);
}

void MixSpanS16Stereo(Voice& voice, float* left, float* right, std::uint32_t count) {
    MixSpan<SampleKind::S16, true>(voice, left, right, count);
}

void SelectKernel(Voice& voice, SampleKind kind, bool stereo) {
    switch (kind) {
    case SampleKind::U8:
        Select<SampleKind::U8>(voice, stereo);
        break;
    case SampleKind::S16:
        Select<SampleKind::S16>(voice, stereo);
        break;
    case SampleKind::S24:
        Select<SampleKind::S24>(voice, stereo);
        break;
    case SampleKind::S32:
        Select<SampleKind::S32>(voice, stereo);
        break;
    case SampleKind::F32:
        Select<SampleKind::F32>(voice, stereo);
        break;
    case SampleKind::F64:
        Select<SampleKind::F64>(voice, stereo);
        break;
    }
}

float FormatScale(SampleKind kind) {
    switch (kind) {
    case SampleKind::U8:
        return 1.0f / 128.0f;
    case SampleKind::S16:
        return 1.0f / 32768.0f;
    case SampleKind::S24:
        return 1.0f / 8388608.0f;
    case SampleKind::S32:
        return 1.0f / 2147483648.0f;
    case SampleKind::F32:
    case SampleKind::F64:
        return 1.0f;
    }
    return 1.0f;
}

VoiceParams ComputeParams(const VoiceControls& controls) {
    // Pan attenuates one side only: positive pan lowers the left channel, negative the right.
    const float volume = Attenuation(controls.volume) * controls.formatScale;
    VoiceParams params;
    params.gainLeft = volume * (controls.pan > 0 ? Attenuation(-controls.pan) : 1.0f);
    params.gainRight = volume * (controls.pan < 0 ? Attenuation(controls.pan) : 1.0f);
    const std::uint64_t step =
        ((static_cast<std::uint64_t>(controls.frequency) << FRAC_BITS) + OUTPUT_RATE / 2) / OUTPUT_RATE;
    params.step = static_cast<std::uint32_t>(std::max<std::uint64_t>(step, 1));
    return params;
}

void MixVoice(Voice& voice, float* left, float* right, std::uint32_t count) {
    const SpanKernel kernel = voice.params.step <= FRAC_ONE ? voice.narrowKernel : voice.kernel;
    std::uint32_t done = 0;
    while (done < count && voice.playing) {
        HandleEnd(voice);
        if (!voice.playing) break;
        if (voice.index + 1 < voice.frames) {
            // Steps k >= 0 whose position stays below the last frame, so that frame index + 1 exists.
            const std::uint64_t limit = static_cast<std::uint64_t>(voice.frames - 1) << FRAC_BITS;
            const std::uint64_t position = (static_cast<std::uint64_t>(voice.index) << FRAC_BITS) | voice.frac;
            const std::uint64_t safe = (limit - position + voice.params.step - 1) / voice.params.step;
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(safe, count - done));
            kernel(voice, left + done, right + done, n);
            done += n;
        } else {
            MixEdgeFrame(voice, left + done, right + done);
            ++done;
        }
    }
    if (voice.playing) HandleEnd(voice);
}

void WriteOutput(const float* left, const float* right, std::int16_t* out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const float l = std::clamp(left[i] * 32768.0f, -32768.0f, 32767.0f);
        const float r = std::clamp(right[i] * 32768.0f, -32768.0f, 32767.0f);
        out[2 * i] = static_cast<std::int16_t>(std::lrint(l));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(r));
    }
}

} // namespace sgds
