// What the module will make of one slot's WAV file: whether its WAV reader (WaveFile, the module's
// own) accepts the file and delivers all of its sample data, and whether DirectSound would create a
// buffer of its format and size. Files are opened through the same mmio functions the module uses.
#pragma once

#include <cstdint>
#include <string>

#include "gaugebench/sound/analysis.h"

namespace gaugebench::lint {

enum class WavVerdict {
    Plays,         // accepted all the way
    Missing,       // cannot be opened
    NotWave,       // not a RIFF file of form WAVE
    NoFormat,      // no "fmt " chunk, or one too short
    NoData,        // no "data" chunk
    ReaderRefuses, // the reader refuses it for another reason
    Truncated,     // the data chunk declares more bytes than the file holds
    FormatRefused, // DirectSound refuses the format
    SizeRefused,   // DirectSound refuses a buffer of this size
};

struct WavCheck {
    WavVerdict verdict = WavVerdict::Missing;
    std::string detail; // what exactly: "16-bit stereo PCM at 22050 Hz, 1.20 s", or what is wrong
    std::uint32_t declaredBytes = 0;
    std::uint32_t presentBytes = 0;
    double seconds = 0; // how long the slot's sound plays, where its format is known
    // What a listener hears in it, for a file that plays (not measured otherwise).
    sound::SoundAnalysis sound;
};

WavCheck CheckWavFile(const std::string& path);

// "plays", "missing", ...: the verdict's name in the JSON output.
const char* WavVerdictName(WavVerdict verdict);

} // namespace gaugebench::lint
