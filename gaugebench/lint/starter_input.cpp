// The starter's input (see starter_input.h).
#include "gaugebench/lint/starter_input.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace gaugebench::lint {
namespace {

StarterSound SoundOf(WavVerdict verdict) {
    switch (verdict) {
    case WavVerdict::Plays:
        return StarterSound::Plays;
    case WavVerdict::Missing:
        return StarterSound::Missing;
    case WavVerdict::Truncated:
        return StarterSound::Truncated;
    default:
        return StarterSound::Unplayable;
    }
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The panel's gauges parsed, each file once (the 2D panel and the virtual cockpit may both show one).
std::vector<StarterGauge> ParsePanelGauges(const Inputs& inputs, std::vector<std::string>& notes) {
    std::vector<StarterGauge> gauges;
    std::set<std::string> said, files;
    for (const GaugeFileOption& g : inputs.gauges) {
        StarterGauge parsed;
        xmlgauge::ScriptError problem;
        std::string text;
        if (!g.hasText && !ReadWholeFile(g.path, text)) {
            notes.push_back("warning: " + g.path + ": cannot read the file (" + g.label + " cannot run)");
            continue;
        }
        if (!xmlgauge::ParseGauge(g.hasText ? g.text : text, g.source.empty() ? g.label : g.source, parsed.gauge,
                                  problem)) {
            if (said.insert(problem.Describe()).second)
                notes.push_back("warning: " + problem.Describe() + " (" + g.label + " cannot run)");
            continue;
        }
        if (!files.insert(g.path + "|" + g.source).second) continue;
        parsed.label = g.label;
        // An aircraft's gauge by its COLLECTION!GAUGE, a gauge file by its name.
        parsed.clickName = inputs.aircraft.used ? g.label : std::filesystem::path(g.label).filename().string();
        gauges.push_back(std::move(parsed));
    }
    return gauges;
}

} // namespace

StarterInput StarterInputOf(const Inputs& inputs, const LintReport& report, const StarterChoices& choices,
                            std::vector<std::string>& notes) {
    StarterInput input;
    input.iniPath = report.iniPath;
    input.flight = choices.flight;
    StarterHead& head = input.head;
    head.folder = choices.folder;
    head.root = inputs.root;
    head.parameters = inputs.parameters;
    head.aircraft = inputs.aircraft.used;
    head.aircraftFolder = inputs.aircraft.folder;
    head.panel = choices.panel;
    // The sound gauge line's parameters are the INI: the scenario names it only when told to.
    head.namesIni = !inputs.aircraft.used || choices.iniGiven;
    for (const GaugeFileOption& g : inputs.gauges) head.gauges.push_back({g.path, g.label, g.afterModule});
    input.gauges = ParsePanelGauges(inputs, notes);
    for (const SlotReport& slot : report.slots)
        input.slots.push_back({slot.index, slot.variable, slot.wavePath, slot.wav.detail,
                               SoundOf(slot.wav.verdict), slot.wav.seconds, slot.volumePercent});
    input.errorFlag = report.config->module.errorFlag;
    input.volumeVariable = report.VolumeVariable();
    input.stopVariable = report.StopVariable();
    input.moduleVariables = ModuleVariables(report);
    return input;
}

} // namespace gaugebench::lint
