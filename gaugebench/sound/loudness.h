// Loudness after EBU R128 and ITU-R BS.1770, by libebur128: a whole sound's integrated loudness and
// true peak, and a meter that follows a stream (the mix) for its momentary loudness.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gaugebench::sound {

struct Loudness {
    double integrated = 0; // LUFS; -inf when too short or too quiet to gate
    double truePeak = 0;   // dBTP, the largest over the channels; -inf for silence
};

Loudness MeasureLoudness(const float* interleaved, std::size_t frames, std::uint32_t channels, std::uint32_t rate);

// Momentary loudness (the last 400 ms), integrated loudness and true peak of a stream of 16-bit frames.
class LoudnessMeter {
public:
    LoudnessMeter(std::uint32_t channels, std::uint32_t rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void Add(const std::int16_t* interleaved, std::size_t frames);
    double Momentary() const; // LUFS; -inf in silence
    double Integrated() const;
    double TruePeak() const; // dBTP

private:
    struct State;
    State* state;
};

} // namespace gaugebench::sound
