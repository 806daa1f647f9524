// The lint's report for a person (a summary, the slot table, then the warnings) and for tools (JSON).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gaugebench/lint/lint.h"

namespace gaugebench::lint {

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string IndexText(int index) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", index);
    return text;
}

// ", -18.2 LUFS, -1.0 dBTP": the file's loudness where it has one.
std::string LoudnessText(const sound::SoundAnalysis& a) {
    if (!a.measured) return "";
    char text[64];
    std::string out;
    if (std::isfinite(a.loudness)) {
        std::snprintf(text, sizeof text, ", %.1f LUFS", a.loudness);
        out += text;
    }
    if (std::isfinite(a.truePeak)) {
        std::snprintf(text, sizeof text, ", %.1f dBTP", a.truePeak);
        out += text;
    }
    return out;
}

} // namespace

std::string FormatText(const LintReport& report) {
    std::string out;
    out +=
        "INI " + report.iniRead + (report.iniRead != report.iniPath ? " (given as " + report.iniPath + ")" : "");
    out += "\n";
    if (report.iniFound) {
        out += "  " + std::to_string(report.SlotCount()) + " slot" + (report.SlotCount() == 1 ? "" : "s") +
               " (MaxSounds read as '" + report.config->module.maxSoundsText + "'), ErrorFlag " +
               std::to_string(report.config->module.errorFlag) + ", ResetVolumeVar " +
               std::to_string(report.config->module.resetVolumeVar) + "\n";
        out +=
            "  volume variable " + report.VolumeVariable() + ", stop-all variable " + report.StopVariable() + "\n";
        std::size_t width = 8;
        for (const SlotReport& slot : report.slots) width = std::max(width, slot.variable.size());
        if (!report.slots.empty()) out += "\n  slot  " + Pad("variable", width) + "  volume  WAV file\n";
        for (const SlotReport& slot : report.slots) {
            const std::string volume = Number(slot.volumePercent);
            out += "  " + IndexText(slot.index) + "    " + Pad(slot.variable, width) + "  " +
                   std::string(volume.size() < 6 ? 6 - volume.size() : 0, ' ') + volume + "  " + slot.wavePath;
            out += slot.wav.verdict == WavVerdict::Plays
                       ? "  (" + slot.wav.detail + LoudnessText(slot.wav.sound) + ")"
                       : std::string("  ") + WavVerdictName(slot.wav.verdict);
            out += "\n";
        }
    }
    for (const GaugeReport& gauge : report.gauges) {
        if (!gauge.loaded) continue;
        out += "\nGauge " + gauge.file + ": " + (gauge.name.empty() ? "(no name)" : gauge.name) + ", " +
               std::to_string(gauge.scripts) + " update script" + (gauge.scripts == 1 ? "" : "s") + ", " +
               std::to_string(gauge.areas) + " mouse area" + (gauge.areas == 1 ? "" : "s") + "\n";
    }
    // Where the gauges command each slot: the writes of its variable that a run can get to.
    if (!report.gauges.empty() && !report.slots.empty()) {
        out += "\nSlots commanded by the gauges:\n";
        for (const SlotReport& slot : report.slots) {
            std::string places;
            for (const std::string& place : slot.commandedAt) places += (places.empty() ? "" : ", ") + place;
            out += "  " + IndexText(slot.index) + "    " + slot.variable + ": " +
                   (places.empty() ? "none" : places) + "\n";
        }
    }
    if (!report.warnings.empty()) {
        out += "\nWarnings (" + std::to_string(report.warnings.size()) + "):\n";
        for (const Finding& w : report.warnings) out += "  " + w.where + ": " + w.message + " [" + w.code + "]\n";
    }
    if (!report.errors.empty()) {
        out += "\nUnreadable input:\n";
        for (const std::string& e : report.errors) out += "  " + e + "\n";
    }
    const int code = ExitCode(report);
    out += code == 0   ? "\nClean.\n"
           : code == 1 ? "\n" + std::to_string(report.warnings.size()) + " warning" +
                             (report.warnings.size() == 1 ? "" : "s") + ".\n"
                       : "\nInput could not be read.\n";
    return out;
}

} // namespace gaugebench::lint
