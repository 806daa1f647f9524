// The libebur128 calls: the one place that knows the library.
#include "gaugebench/sound/loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <ebur128.h>

namespace gaugebench::sound {

namespace {

constexpr int MODES = EBUR128_MODE_M | EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK;

double Integrated(ebur128_state* state) {
    double value = -std::numeric_limits<double>::infinity();
    if (state == nullptr || ebur128_loudness_global(state, &value) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return value;
}

double TruePeakOf(ebur128_state* state) {
    double peak = 0;
    for (unsigned c = 0; state != nullptr && c < state->channels; ++c) {
        double channel = 0;
        if (ebur128_true_peak(state, c, &channel) == EBUR128_SUCCESS) peak = std::max(peak, channel);
    }
    return peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

} // namespace

Loudness MeasureLoudness(const float* interleaved, std::size_t frames, std::uint32_t channels,
                         std::uint32_t rate) {
    Loudness result{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    ebur128_state* state = ebur128_init(channels, rate, MODES);
    if (state == nullptr) return result;
    // In pieces of a second: the library takes a frame count of its own size type.
    for (std::size_t at = 0; at < frames; at += rate) {
        const std::size_t count = std::min<std::size_t>(rate, frames - at);
        ebur128_add_frames_float(state, interleaved + at * channels, count);
    }
    result.integrated = Integrated(state);
    result.truePeak = TruePeakOf(state);
    ebur128_destroy(&state);
    return result;
}

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
};

LoudnessMeter::LoudnessMeter(std::uint32_t channels, std::uint32_t rate)
    : state(new State{ebur128_init(channels, rate, MODES)}) {}

LoudnessMeter::~LoudnessMeter() {
    if (state->meter != nullptr) ebur128_destroy(&state->meter);
    delete state;
}

void LoudnessMeter::Add(const std::int16_t* interleaved, std::size_t frames) {
    if (state->meter != nullptr && frames > 0) ebur128_add_frames_short(state->meter, interleaved, frames);
}

double LoudnessMeter::Momentary() const {
    double value = -std::numeric_limits<double>::infinity();
    if (state->meter == nullptr || ebur128_loudness_momentary(state->meter, &value) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return value;
}

double LoudnessMeter::Integrated() const { return sound::Integrated(state->meter); }

double LoudnessMeter::TruePeak() const { return TruePeakOf(state->meter); }

} // namespace gaugebench::sound
