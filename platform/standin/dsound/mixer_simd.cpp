// AVX2 kernels for 16-bit sources whose step is at most one frame (source rate up to 44100 Hz).
// Eight output frames then need at most nine consecutive source frames, so two unaligned loads and a
// lane permute replace eight scattered reads. Chosen at run time: the build targets any x86-64.
#include "dsound/mixer_simd.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SGDS_HAVE_AVX2_KERNELS 1
#endif

namespace sgds {

// The portable kernel of the same layout, which finishes each span.
void MixSpanS16Mono(Voice& voice, float* left, float* right, std::uint32_t count);
void MixSpanS16Stereo(Voice& voice, float* left, float* right, std::uint32_t count);

#ifdef SGDS_HAVE_AVX2_KERNELS
namespace {

struct Lanes {
    __m256i offsets; // frac + k * step for lanes k = 0..7, before adding the current frac
    __m256 gainLeft;
    __m256 gainRight;
};

__attribute__((target("avx2,fma"))) inline Lanes MakeLanes(const Voice& voice) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return {_mm256_mullo_epi32(k, _mm256_set1_epi32(static_cast<int>(voice.params.step))),
            _mm256_set1_ps(voice.params.gainLeft), _mm256_set1_ps(voice.params.gainRight)};
}

__attribute__((target("avx2,fma"))) void MixS16MonoAvx2(Voice& voice, float* left, float* right,
                                                        std::uint32_t count) {
    const auto* data = reinterpret_cast<const std::int16_t*>(voice.data);
    const Lanes lanes = MakeLanes(voice);
    const __m256i fracMask = _mm256_set1_epi32(static_cast<int>(FRAC_MASK));
    const __m256 fracScale = _mm256_set1_ps(1.0f / static_cast<float>(FRAC_ONE));
    const std::uint32_t advance = 8 * voice.params.step;
    std::uint32_t index = voice.index;
    std::uint32_t frac = voice.frac;
    std::uint32_t i = 0;
    // Each pass reads source frames index .. index + 8.
    for (; i + 8 <= count && index + 8 < voice.frames; i += 8) {
        const __m256i position = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(frac)), lanes.offsets);
        const __m256i whole = _mm256_srli_epi32(position, FRAC_BITS); // 0..7 from index
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(position, fracMask)), fracScale);
        const __m128i raw0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const __m128i raw1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index + 1));
        const __m256 a = _mm256_permutevar8x32_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw0)), whole);
        const __m256 b = _mm256_permutevar8x32_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw1)), whole);
        const __m256 s = _mm256_fmadd_ps(_mm256_sub_ps(b, a), f, a);
        _mm256_storeu_ps(left + i, _mm256_fmadd_ps(s, lanes.gainLeft, _mm256_loadu_ps(left + i)));
        _mm256_storeu_ps(right + i, _mm256_fmadd_ps(s, lanes.gainRight, _mm256_loadu_ps(right + i)));
        frac += advance;
        index += frac >> FRAC_BITS;
        frac &= FRAC_MASK;
    }
    voice.index = index;
    voice.frac = frac;
    MixSpanS16Mono(voice, left + i, right + i, count - i);
}

__attribute__((target("avx2,fma"))) void MixS16StereoAvx2(Voice& voice, float* left, float* right,
                                                          std::uint32_t count) {
    // A stereo 16-bit frame is one 32-bit lane: left in its low half, right in its high half.
    const Lanes lanes = MakeLanes(voice);
    const __m256i fracMask = _mm256_set1_epi32(static_cast<int>(FRAC_MASK));
    const __m256 fracScale = _mm256_set1_ps(1.0f / static_cast<float>(FRAC_ONE));
    const std::uint32_t advance = 8 * voice.params.step;
    std::uint32_t index = voice.index;
    std::uint32_t frac = voice.frac;
    std::uint32_t i = 0;
    for (; i + 8 <= count && index + 8 < voice.frames; i += 8) {
        const __m256i position = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(frac)), lanes.offsets);
        const __m256i whole = _mm256_srli_epi32(position, FRAC_BITS);
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(position, fracMask)), fracScale);
        const std::uint8_t* at = voice.data + static_cast<std::size_t>(index) * 4;
        const __m256i a =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), whole);
        const __m256i b =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4)), whole);
        const __m256 aLeft = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16));
        const __m256 bLeft = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16));
        const __m256 aRight = _mm256_cvtepi32_ps(_mm256_srai_epi32(a, 16));
        const __m256 bRight = _mm256_cvtepi32_ps(_mm256_srai_epi32(b, 16));
        const __m256 sLeft = _mm256_fmadd_ps(_mm256_sub_ps(bLeft, aLeft), f, aLeft);
        const __m256 sRight = _mm256_fmadd_ps(_mm256_sub_ps(bRight, aRight), f, aRight);
        _mm256_storeu_ps(left + i, _mm256_fmadd_ps(sLeft, lanes.gainLeft, _mm256_loadu_ps(left + i)));
        _mm256_storeu_ps(right + i, _mm256_fmadd_ps(sRight, lanes.gainRight, _mm256_loadu_ps(right + i)));
        frac += advance;
        index += frac >> FRAC_BITS;
        frac &= FRAC_MASK;
    }
    voice.index = index;
    voice.frac = frac;
    MixSpanS16Stereo(voice, left + i, right + i, count - i);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

} // namespace
#endif

SpanKernel NarrowS16Kernel(bool stereo) {
#ifdef SGDS_HAVE_AVX2_KERNELS
    if (HasAvx2()) return stereo ? MixS16StereoAvx2 : MixS16MonoAvx2;
#endif
    (void)stereo;
    return nullptr;
}

} // namespace sgds
