// The WAV check: the module's WaveFile decides whether the file is accepted and its data delivered,
// and the module's ADPCM rules what an ADPCM file decodes to; a walk over the RIFF chunks with the
// same mmio functions says why a file is refused. DirectSound's rules for formats and buffer sizes
// are the software DirectSound's own (standin/dsound_rules.h).
#include "gaugebench/lint/wav_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/adpcm.h"
#include "audio/wave_file.h"
#include "platform/mmio.h"
#include "standin/dsound_rules.h"

namespace gaugebench::lint {

namespace {

constexpr FOURCC ID_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC ID_WAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC ID_FMT = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC ID_DATA = mmioFOURCC('d', 'a', 't', 'a');

struct Walk {
    bool opened = false;
    bool riff = false;
    bool format = false;
    bool formatShort = false;
    bool data = false;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t fileSize = 0;
};

// The chunks of the file, found the way the reader looks for them.
Walk WalkChunks(const std::string& path) {
    Walk walk;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    HMMIO file = mmioOpenA(name.data(), nullptr, MMIO_READ);
    if (file == nullptr) return walk;
    walk.opened = true;
    const LONG end = mmioSeek(file, 0, SEEK_END);
    walk.fileSize = end > 0 ? static_cast<std::uint32_t>(end) : 0;
    mmioSeek(file, 0, SEEK_SET);
    MMCKINFO riff{};
    if (mmioDescend(file, &riff, nullptr, 0) == 0 && riff.ckid == ID_RIFF && riff.fccType == ID_WAVE) {
        walk.riff = true;
        MMCKINFO chunk{};
        chunk.ckid = ID_FMT;
        if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == 0) {
            walk.format = true;
            walk.formatShort = chunk.cksize < 16;
        }
        mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
        chunk = MMCKINFO{};
        chunk.ckid = ID_DATA;
        if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == 0) {
            walk.data = true;
            walk.dataOffset = chunk.dwDataOffset;
            walk.dataSize = chunk.cksize;
        }
    }
    mmioClose(file, 0);
    return walk;
}

std::string Describe(const WAVEFORMATEX& f, std::uint32_t bytes) {
    const char* kind = f.wFormatTag == WAVE_FORMAT_PCM          ? "PCM"
                       : f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? "float"
                       : f.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? "extensible"
                                                                : "format";
    char text[160];
    if (f.wFormatTag != WAVE_FORMAT_PCM && f.wFormatTag != WAVE_FORMAT_IEEE_FLOAT &&
        f.wFormatTag != WAVE_FORMAT_EXTENSIBLE) {
        std::snprintf(text, sizeof text, "format tag %u, %u channel(s) at %lu Hz", f.wFormatTag, f.nChannels,
                      static_cast<unsigned long>(f.nSamplesPerSec));
        return text;
    }
    const double seconds = f.nAvgBytesPerSec > 0 ? static_cast<double>(bytes) / f.nAvgBytesPerSec : 0.0;
    std::snprintf(text, sizeof text, "%u-bit %s %s at %lu Hz, %.2f s", f.wBitsPerSample,
                  f.nChannels == 1   ? "mono"
                  : f.nChannels == 2 ? "stereo"
                                     : (std::to_string(f.nChannels) + "-channel").c_str(),
                  kind, static_cast<unsigned long>(f.nSamplesPerSec), seconds);
    return text;
}

// An ADPCM file as the module loads it: decoded at load into a 16-bit PCM buffer of this size.
std::string DescribeDecoded(const WAVEFORMATEX& file, const WAVEFORMATEX& pcm, std::uint32_t bytes) {
    char memory[32];
    if (bytes < 1000000)
        std::snprintf(memory, sizeof memory, "%.1f kB", bytes / 1e3);
    else
        std::snprintf(memory, sizeof memory, "%.1f MB", bytes / 1e6);
    return std::string(file.wFormatTag == FORMAT_TAG_MS_ADPCM ? "MS" : "IMA") + " ADPCM decoded at load to " +
           Describe(pcm, bytes) + ", " + memory + " in memory";
}

// Whether DirectSound creates a buffer of this format: empty when it does, else why not.
std::string FormatProblem(const WAVEFORMATEX& f) {
    const WORD bits = f.wBitsPerSample;
    switch (dsrules::CheckWaveFormat(f).fault) {
    case dsrules::FormatFault::None:
        return "";
    case dsrules::FormatFault::UnknownTag:
        return "format tag " + std::to_string(f.wFormatTag) +
               " (compressed): only PCM and float play, and ADPCM, which the module decodes at load";
    case dsrules::FormatFault::ExtensibleShort:
        return "an extensible format without its sub-format";
    case dsrules::FormatFault::ExtensibleSubformat:
        return "an extensible format whose sub-format is neither PCM nor float";
    case dsrules::FormatFault::Channels:
        return std::to_string(f.nChannels) + " channels";
    case dsrules::FormatFault::Rate:
        return "a sample rate of " + std::to_string(f.nSamplesPerSec) + " Hz (100 to 200000 Hz play)";
    case dsrules::FormatFault::NoByteRate:
        return "0 bytes per second in the header";
    case dsrules::FormatFault::Bits:
        return std::to_string(bits) + "-bit samples";
    case dsrules::FormatFault::BlockAlign:
        return "a block alignment of " + std::to_string(f.nBlockAlign) + " (channels x bytes per sample is " +
               std::to_string(f.nChannels * (bits / 8)) + ")";
    }
    return "";
}

} // namespace

const char* WavVerdictName(WavVerdict verdict) {
    switch (verdict) {
    case WavVerdict::Plays:
        return "plays";
    case WavVerdict::Missing:
        return "missing";
    case WavVerdict::NotWave:
        return "not-wave";
    case WavVerdict::NoFormat:
        return "no-format";
    case WavVerdict::NoData:
        return "no-data";
    case WavVerdict::ReaderRefuses:
        return "reader-refuses";
    case WavVerdict::Truncated:
        return "truncated";
    case WavVerdict::FormatRefused:
        return "format-refused";
    case WavVerdict::SizeRefused:
        return "size-refused";
    }
    return "unknown";
}

WavCheck CheckWavFile(const std::string& path) {
    WavCheck check;
    const Walk walk = WalkChunks(path);
    if (!walk.opened) {
        check.verdict = WavVerdict::Missing;
        check.detail = "cannot be opened";
        return check;
    }
    WaveFile wave;
    if (wave.Open(path.c_str()) != 0) {
        if (!walk.riff) {
            check.verdict = WavVerdict::NotWave;
            check.detail = "not a RIFF WAVE file";
        } else if (!walk.format || walk.formatShort) {
            check.verdict = WavVerdict::NoFormat;
            check.detail = walk.format ? "its 'fmt ' chunk is shorter than 16 bytes" : "no 'fmt ' chunk";
        } else if (!walk.data) {
            check.verdict = WavVerdict::NoData;
            check.detail = "no 'data' chunk";
        } else {
            check.verdict = WavVerdict::ReaderRefuses;
            check.detail = "its header cannot be read";
        }
        return check;
    }
    // The size the data chunk declares, and what the file holds of it; the reader decides what it
    // hands to the slot's buffer.
    check.declaredBytes = walk.dataSize;
    check.presentBytes =
        walk.fileSize > walk.dataOffset ? std::min(walk.fileSize - walk.dataOffset, walk.dataSize) : 0;
    // The buffer the module makes: the file's own format, or for ADPCM, which the module decodes at
    // load, 16-bit PCM of the decoded length (the module's own rule).
    WAVEFORMATEX decoded{};
    DWORD bufferBytes = wave.RemainingBytes();
    const bool adpcm = IsAdpcmTag(wave.Format()->wFormatTag);
    if (adpcm &&
        !AdpcmBufferShape(*wave.Format(), wave.RemainingBytes(), wave.FactFrames(), &decoded, &bufferBytes)) {
        check.verdict = WavVerdict::FormatRefused;
        check.detail = Describe(*wave.Format(), bufferBytes) +
                       ": the module cannot decode this ADPCM format record (channels, block alignment, samples "
                       "per block, coefficients or a decoded size past 256 MB)";
        return check;
    }
    const WAVEFORMATEX& format = adpcm ? decoded : *wave.Format();
    check.detail = adpcm ? DescribeDecoded(*wave.Format(), decoded, bufferBytes) : Describe(format, bufferBytes);
    if (format.nAvgBytesPerSec > 0) check.seconds = static_cast<double>(bufferBytes) / format.nAvgBytesPerSec;

    // DirectSound creates the slot's buffer first: its format and size are checked before any data
    // is read.
    const std::string problem = FormatProblem(format);
    if (!problem.empty()) {
        check.verdict = WavVerdict::FormatRefused;
        check.detail = check.detail + ": DirectSound refuses " + problem;
        return check;
    }
    if (!dsrules::BufferSizeAccepted(bufferBytes)) {
        check.verdict = WavVerdict::SizeRefused;
        check.detail =
            "DirectSound refuses a buffer of " + std::to_string(bufferBytes) + " bytes (4 bytes to 256 MB)";
        return check;
    }
    // The slot's buffer is filled with one read of the whole data, as the module does; the read is
    // made in pieces here so that a huge declared size allocates nothing.
    const std::string cut = "its data chunk declares " + std::to_string(check.declaredBytes) +
                            " bytes, the file holds " + std::to_string(check.presentBytes);
    // The pieces are kept for the measures of the sound: the file is read once.
    std::vector<BYTE> piece(65536);
    std::vector<std::uint8_t> data;
    for (DWORD left = wave.RemainingBytes(); left > 0; left = wave.RemainingBytes()) {
        DWORD delivered = 0;
        const DWORD want = left < piece.size() ? left : static_cast<DWORD>(piece.size());
        const HRESULT read = wave.ReadData(want, piece.data(), &delivered);
        data.insert(data.end(), piece.begin(), piece.begin() + delivered);
        if (read != 0) {
            check.verdict = WavVerdict::Truncated;
            check.detail = cut + "; the data cannot be read to its end: the slot plays nothing";
            return check;
        }
    }
    if (check.declaredBytes > check.presentBytes) {
        check.verdict = WavVerdict::Truncated;
        check.detail = cut + "; the slot plays only what the file holds (" + check.detail + ")";
        return check;
    }
    check.verdict = WavVerdict::Plays;
    sound::Samples samples;
    if (sound::DecodeSamples(*wave.Format(), data.data(), data.size(), samples))
        check.sound = sound::AnalyseSound(samples);
    return check;
}

} // namespace gaugebench::lint
