// The lint's report for tools (see lint_json.h); FormatText says the same for a person.
#include "gaugebench/lint/lint_json.h"

namespace gaugebench::lint {

using text::Json;
using text::JsonNumber;

namespace {

// The measures of a slot's WAV file, with how the gauges play it.
Json SoundJson(const SlotReport& slot) {
    const sound::SoundAnalysis& a = slot.wav.sound;
    Json clips = Json::array();
    for (const sound::ClipRun& run : a.clipRuns)
        clips.push_back({{"seconds", JsonNumber(static_cast<double>(run.frame) / a.rate)},
                         {"channel", run.channel + 1},
                         {"samples", run.length}});
    return {{"rate", a.rate},
            {"channels", a.channels},
            {"bits", a.bits},
            {"seconds", JsonNumber(a.seconds)},
            {"loops", slot.loops},
            {"playsOnce", slot.playsOnce},
            {"loudnessLufs", JsonNumber(a.loudness)},
            {"truePeakDbtp", JsonNumber(a.truePeak)},
            {"peakDbfs", JsonNumber(sound::Decibels(a.peak))},
            {"seam",
             {{"jump", JsonNumber(a.seamJump)},
              {"stepP99", JsonNumber(a.stepP99)},
              {"ratio", JsonNumber(a.SeamRatio())},
              {"channel", a.seamChannel + 1}}},
            {"clippedSamples", a.clippedSamples},
            {"clipRuns", std::move(clips)},
            {"dcOffset", JsonNumber(a.dcOffset)},
            {"dcChannel", a.dcChannel + 1},
            {"leadSilenceSeconds", JsonNumber(a.leadSilence)},
            {"tailSilenceSeconds", JsonNumber(a.tailSilence)}};
}

} // namespace

Json ReportJson(const LintReport& report) {
    Json doc;
    doc["ini"] = {{"path", report.iniPath}, {"read", report.iniRead}, {"found", report.iniFound}};
    doc["maxSounds"] = report.config->module.maxSoundsText;
    doc["slotCount"] = report.SlotCount();
    doc["errorFlag"] = report.config->module.errorFlag;
    doc["resetVolumeVar"] = report.config->module.resetVolumeVar;
    doc["volumeVariable"] = report.VolumeVariable();
    doc["stopVariable"] = report.StopVariable();
    Json slots = Json::array();
    for (const SlotReport& s : report.slots) {
        slots.push_back({{"index", s.index},
                         {"wav", s.wavePath},
                         {"wavDefault", s.wavePathDefault},
                         {"variable", s.variable},
                         {"variableDefault", s.variableDefault},
                         {"volume", text::JsonNumber(s.volumePercent)},
                         {"wavStatus", WavVerdictName(s.wav.verdict)},
                         {"wavDetail", s.wav.detail}});
        if (s.wav.sound.measured) slots.back()["sound"] = SoundJson(s);
        // With gauges: where they command the slot.
        if (!report.gauges.empty()) slots.back()["commandedAt"] = s.commandedAt;
    }
    doc["slots"] = std::move(slots);
    Json gauges = Json::array();
    for (const GaugeReport& g : report.gauges) {
        gauges.push_back({{"file", g.file},
                          {"name", g.name},
                          {"loaded", g.loaded},
                          {"scripts", g.scripts},
                          {"areas", g.areas}});
    }
    doc["gauges"] = std::move(gauges);
    Json warnings = Json::array();
    for (const Finding& w : report.warnings)
        warnings.push_back({{"code", w.code}, {"where", w.where}, {"message", w.message}});
    doc["warnings"] = std::move(warnings);
    doc["errors"] = report.errors;
    doc["exitCode"] = ExitCode(report);
    return doc;
}

std::string FormatJson(const LintReport& report) { return text::JsonText(ReportJson(report)); }

} // namespace gaugebench::lint
