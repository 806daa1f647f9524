// The mix's meter: loudness by libebur128, full scale counted here.
#include "gaugebench/sound/mix_meter.h"

#include "gaugebench/sound/thresholds.h"

namespace gaugebench::sound {

MixMeasure MixMeter::Add(const std::int16_t* frames, std::size_t count) {
    MixMeasure measure;
    for (std::size_t i = 0; i < 2 * count; ++i)
        if (frames[i] >= MIX_FULL_SCALE || frames[i] <= -MIX_FULL_SCALE) ++measure.fullScaleSamples;
    meter.Add(frames, count);
    measure.momentary = meter.Momentary();
    return measure;
}

} // namespace gaugebench::sound
