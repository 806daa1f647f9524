// The lint's findings of what a listener hears in the slots' WAV files, from the measures the WAV
// check took (gaugebench/sound). The thresholds and their reasons: gaugebench/sound/thresholds.h and
// docs/reference/lint-codes.md.
#include <cmath>
#include <cstdio>
#include <map>

#include "gaugebench/lint/lint.h"
#include "gaugebench/sound/thresholds.h"

namespace gaugebench::lint {

namespace {

std::string Figure(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string SlotName(const SlotReport& slot) {
    return "slot " + Figure("%02.0f", slot.index) + " (" + slot.wavePath + ")";
}

std::string Level(double level) {
    return Figure("%.3f", level) + " (" + Figure("%.1f", sound::Decibels(level)) + " dBFS)";
}

void Warn(LintReport& report, const SlotReport& slot, const char* code, const std::string& message) {
    report.warnings.push_back({code,
                               slot.soundKeyAt.empty() ? "slot " + Figure("%02.0f", slot.index) : slot.soundKeyAt,
                               SlotName(slot) + message});
}

std::string ClipTimes(const sound::SoundAnalysis& a) {
    std::string times;
    const std::size_t shown = std::min<std::size_t>(a.clipRuns.size(), 3);
    for (std::size_t i = 0; i < shown; ++i)
        times += (i == 0 ? "" : ", ") + Figure("%.3f s", static_cast<double>(a.clipRuns[i].frame) / a.rate);
    return times + (a.clipRuns.size() > shown ? ", ..." : "");
}

bool Measured(const SlotReport& slot) { return slot.wav.verdict == WavVerdict::Plays && slot.wav.sound.measured; }

std::pair<std::uint32_t, std::uint32_t> Shape(const SlotReport& slot) {
    return {slot.wav.sound.rate, slot.wav.sound.bits};
}

void CheckSlot(LintReport& report, const SlotReport& slot) {
    const sound::SoundAnalysis& a = slot.wav.sound;
    if (slot.wav.verdict != WavVerdict::Plays || !a.measured) return;
    if (slot.loops && a.SeamClicks())
        Warn(report, slot, "wav-loop-seam",
             " is looped: at its wrap it jumps by " + Level(a.seamJump) + " in channel " +
                 std::to_string(a.seamChannel + 1) + ", " + Figure("%.1f", a.SeamRatio()) +
                 " times the 99th percentile of its own steps (" + Figure("%.4f", a.stepP99) +
                 "): a click at every wrap");
    if (!a.clipRuns.empty())
        Warn(report, slot, "wav-clipped",
             ": " + std::to_string(a.clipRuns.size()) + " run" + (a.clipRuns.size() == 1 ? "" : "s") +
                 " of samples at full scale (" + std::to_string(a.clippedSamples) + " samples), at " +
                 ClipTimes(a) + ": a flattened wave, heard as crackle");
    if (a.Offset())
        Warn(report, slot, "wav-dc-offset",
             ": channel " + std::to_string(a.dcChannel + 1) + " is offset from zero by " +
                 Level(std::fabs(a.dcOffset)) +
                 " on average: a thump where it starts and stops, and less room before it clips");
    if (report.playKnown && slot.playsOnce && a.StartsLate())
        Warn(report, slot, "wav-lead-silence",
             " is played once and starts " + Figure("%.3f", a.leadSilence) + " s late: its first " +
                 Figure("%.3f", a.leadSilence) + " s are silent");
    if (report.playKnown && slot.loops && a.LoopGaps())
        Warn(report, slot, "wav-loop-gap",
             " is looped: " + Figure("%.3f", a.tailSilence) + " s of silence at its end and " +
                 Figure("%.3f", a.leadSilence) + " s at its start leave a gap of " +
                 Figure("%.3f", a.tailSilence + a.leadSilence) + " s at every wrap");
}

// Slots of a lower sample rate or fewer bits than most slots have: a better one is no fault.
void CheckFormats(LintReport& report) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> counts; // by rate and bits
    int measured = 0;
    for (const SlotReport& slot : report.slots)
        if (Measured(slot)) ++counts[Shape(slot)], ++measured;
    if (counts.size() < 2) return;
    auto common = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > common->second) common = it;
    // Without a format that most slots share, no slot is the odd one.
    if (2 * common->second <= measured) return;
    const auto [rate, bits] = common->first;
    for (const SlotReport& slot : report.slots) {
        if (!Measured(slot)) continue;
        const auto [slotRate, slotBits] = Shape(slot);
        if (slotRate >= rate && slotBits >= bits) continue;
        Warn(report, slot, "wav-format-differs",
             " is " + std::to_string(slotBits) + "-bit at " + std::to_string(slotRate) + " Hz where " +
                 std::to_string(common->second) + " of " + std::to_string(measured) + " slots are " +
                 std::to_string(bits) + "-bit at " + std::to_string(rate) + " Hz: beside them it sounds " +
                 (slotRate < rate ? "duller, its highs cut above " + std::to_string(slotRate / 2) + " Hz" : "") +
                 (slotRate < rate && slotBits < bits ? ", and " : "") + (slotBits < bits ? "hissier" : ""));
    }
}

} // namespace

void AddSoundFindings(LintReport& report) {
    for (const SlotReport& slot : report.slots) CheckSlot(report, slot);
    CheckFormats(report);
}

} // namespace gaugebench::lint
