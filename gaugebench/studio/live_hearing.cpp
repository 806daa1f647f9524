// The studio's live figures of loudness and clipping (see live_hearing.h).
#include "gaugebench/studio/live_hearing.h"

#include "gaugebench/sound/analysis.h"
#include "gaugebench/sound/samples.h"

namespace gaugebench {

FileHearing HearFile(const std::string& path) {
    FileHearing file;
    file.measured = true;
    sound::Samples samples;
    std::string error;
    if (!sound::ReadSamples(path, samples, error)) return file;
    const sound::SoundAnalysis a = sound::AnalyseSound(samples);
    file.loudness = a.loudness;
    file.clipped = !a.clipRuns.empty();
    return file;
}

MixHearing HearMix(const MixMeasures& mix, std::int32_t update) {
    MixHearing heard;
    if (update >= 0 && static_cast<std::size_t>(update) < mix.momentary.size())
        heard.momentary = mix.momentary[static_cast<std::size_t>(update)];
    heard.clipped = !mix.clips.empty() && mix.clips.back().first <= update && update < mix.clips.back().end;
    heard.clips = mix.clips.size();
    return heard;
}

SlotHearing HearSlot(const FileHearing& file, bool audible, std::int32_t volume, const MixHearing& mix) {
    SlotHearing slot;
    slot.fileClipped = file.clipped;
    if (!audible) return slot;
    slot.mixClipped = mix.clipped;
    // A volume in hundredths of a decibel lowers the loudness by as many decibels (LU).
    if (std::isfinite(file.loudness)) slot.loudness = file.loudness + volume / 100.0;
    return slot;
}

} // namespace gaugebench
