// Description and format checks of CreateSoundBuffer, in the order the platform applies them, with
// the codes measured on it. Where Windows is stricter than Wine (sample rates outside 100..200000 Hz)
// the stand-in refuses as Windows does.
#include "dsound/format.h"

#include <cstring>

namespace sgds {
namespace {

constexpr DWORD DESC_SIZE_OLD = 24; // the record without guid3DAlgorithm, still accepted
constexpr DWORD RATE_MIN = 100;     // DSBFREQUENCY_MIN
constexpr DWORD RATE_MAX = 200000;  // DSBFREQUENCY_MAX
constexpr WORD CHANNELS_MAX = 8;    // the largest layout measured as accepted
constexpr WORD EXTENSIBLE_EXTRA = 22;
constexpr std::size_t SUBFORMAT_OFFSET = 24; // after cbSize, wValidBitsPerSample and dwChannelMask

// The tail shared by the PCM and IEEE float sub-format GUIDs (KSDATAFORMAT_SUBTYPE_*).
constexpr BYTE SUBFORMAT_TAIL[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

HRESULT CheckLayout(const WAVEFORMATEX& format, bool isFloat, FormatInfo* info) {
    const WORD bits = format.wBitsPerSample;
    if (format.nChannels == 0 || format.nChannels > CHANNELS_MAX) return DSERR_INVALIDPARAM;
    if (format.nSamplesPerSec < RATE_MIN || format.nSamplesPerSec > RATE_MAX) return DSERR_INVALIDPARAM;
    if (format.nAvgBytesPerSec == 0) return DSERR_INVALIDPARAM;
    if (isFloat) {
        if (bits != 32 && bits != 64) return DSERR_INVALIDPARAM;
        info->kind = bits == 32 ? SampleKind::F32 : SampleKind::F64;
    } else {
        switch (bits) {
        case 8:
            info->kind = SampleKind::U8;
            break;
        case 16:
            info->kind = SampleKind::S16;
            break;
        case 24:
            info->kind = SampleKind::S24;
            break;
        case 32:
            info->kind = SampleKind::S32;
            break;
        default:
            return DSERR_INVALIDPARAM;
        }
    }
    if (format.nBlockAlign != format.nChannels * (bits / 8)) return DSERR_INVALIDPARAM;
    info->stereo = format.nChannels >= 2;
    return DS_OK;
}

} // namespace

HRESULT CheckFormat(const WAVEFORMATEX& format, FormatInfo* info) {
    switch (format.wFormatTag) {
    case WAVE_FORMAT_PCM:
        return CheckLayout(format, false, info);
    case WAVE_FORMAT_IEEE_FLOAT:
        return CheckLayout(format, true, info);
    case WAVE_FORMAT_EXTENSIBLE: {
        if (format.cbSize < EXTENSIBLE_EXTRA) return DSERR_INVALIDPARAM;
        const BYTE* sub = reinterpret_cast<const BYTE*>(&format) + SUBFORMAT_OFFSET;
        const bool known = sub[1] == 0 && sub[2] == 0 && sub[3] == 0 &&
                           std::memcmp(sub + 4, SUBFORMAT_TAIL, sizeof SUBFORMAT_TAIL) == 0;
        if (!known || (sub[0] != WAVE_FORMAT_PCM && sub[0] != WAVE_FORMAT_IEEE_FLOAT)) return DSERR_INVALIDPARAM;
        return CheckLayout(format, sub[0] == WAVE_FORMAT_IEEE_FLOAT, info);
    }
    default:
        return DSERR_UNSUPPORTED;
    }
}

HRESULT CheckDescription(const DSBUFFERDESC& desc, FormatInfo* info) {
    if (desc.dwSize != sizeof(DSBUFFERDESC) && desc.dwSize != DESC_SIZE_OLD) return DSERR_INVALIDPARAM;
    // The primary buffer is the sound card's own; nothing in this system writes to it.
    if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_UNSUPPORTED;
    if ((desc.dwFlags & DSBCAPS_LOCHARDWARE) && (desc.dwFlags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
    if (desc.lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    return CheckFormat(*desc.lpwfxFormat, info);
}

std::vector<BYTE> CopyFormat(const WAVEFORMATEX& format) {
    const std::size_t extra = format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? EXTENSIBLE_EXTRA : 0;
    std::vector<BYTE> copy(sizeof(WAVEFORMATEX) + extra);
    std::memcpy(copy.data(), &format, copy.size());
    const WORD cbSize = static_cast<WORD>(extra);
    std::memcpy(copy.data() + offsetof(WAVEFORMATEX, cbSize), &cbSize, sizeof cbSize);
    return copy;
}

} // namespace sgds
