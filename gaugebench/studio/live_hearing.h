// What the studio's page shows of loudness and clipping as the run goes: each slot's loudness as heard
// now (its file's integrated loudness after the volume its buffer plays at) and whether its file clips
// or the mix clipped while it sounded; the mix's momentary loudness and whether it reached full scale
// in this update. The run measures the mix (gaugebench/sound); the files are measured once each, when
// their slot first sounds.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/run/run_record.h"

namespace gaugebench {

// A slot's file as measured once in the session.
struct FileHearing {
    bool measured = false;
    double loudness = -HUGE_VAL; // LUFS; not finite when too short, silent or unreadable
    bool clipped = false;        // it holds runs of samples at full scale (the lint's wav-clipped)
};

struct SlotHearing {
    double loudness = -HUGE_VAL; // LUFS as heard now; not finite when silent or unmeasured
    bool fileClipped = false;
    bool mixClipped = false; // the mix reached full scale in this update while the slot sounded
};

struct MixHearing {
    double momentary = -HUGE_VAL; // LUFS over the 400 ms up to the update's end
    bool clipped = false;         // full scale in this update
    std::size_t clips = 0;        // stretches of full scale so far
};

// Reads and measures a WAV file (its path as the module reads it, from the simulator's folder).
FileHearing HearFile(const std::string& path);

// The mix at `update`, from what the run measured so far.
MixHearing HearMix(const MixMeasures& mix, std::int32_t update);

// A slot now: `volume` in hundredths of a decibel (its buffer's, the master volume included).
SlotHearing HearSlot(const FileHearing& file, bool audible, std::int32_t volume, const MixHearing& mix);

} // namespace gaugebench
