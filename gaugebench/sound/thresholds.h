// Where a measure of a sound becomes a finding. Each is in the reference (docs/reference/lint-codes.md,
// findings.md) with what a listener hears at it.
#pragma once

namespace gaugebench::sound {

// A wrap's jump, against the 99th percentile of the sound's own sample-to-sample steps: a clean wrap
// is one more step of the sound (the largest step of seconds of noise is under twice that percentile);
// a jump of two and a half times it stands out of the sound as a click.
constexpr double SEAM_RATIO = 2.5;
// ... and never below this, in full-scale units (-54 dBFS): under it no click is heard over a cockpit.
constexpr double SEAM_FLOOR = 0.002;
// Samples at full scale in a row, in one channel, that make a clipped run: a flattened wave crest.
constexpr int CLIP_RUN = 3;
// The mean of a channel, in full-scale units (-40 dBFS): the speaker jumps by it when the sound starts
// and stops.
constexpr double DC_OFFSET = 0.01;
// A sample is silent at or below this (-54 dBFS), or one step of the file's format, whichever is more.
constexpr double SILENCE_LEVEL = 0.002;
// A one-shot whose sound starts this late (seconds) is heard after its cause.
constexpr double LEAD_SILENCE = 0.1;
// Silence at a loop's end and start together (seconds) heard as a gap at every wrap; a gap of more
// than LOOP_GAP_SHARE of the sound is taken as its rhythm (a beep that repeats), not a fault.
constexpr double LOOP_GAP = 0.02;
constexpr double LOOP_GAP_SHARE = 0.25;
// The rendered mix: a 16-bit sample at either end of its range.
constexpr int MIX_FULL_SCALE = 32767;

} // namespace gaugebench::sound
