// gaugebench lint: what the sound gauge module will silently do with an INI file (and the XML
// gauges that drive it). The INI is read by the module's own configuration loader and the WAV
// files by its own WAV reader, over the same profile and mmio functions the module uses; the lint
// adds what the module never says: keys it never reads, files it cannot play, values it cuts or
// clamps, and gauge writes that reach no slot.
#pragma once

#include <string>
#include <vector>

#include "gaugebench/inputs/inputs.h"
#include "gaugebench/lint/wav_check.h"

namespace gaugebench::lint {

struct Finding {
    std::string code;  // "wav-missing", "ini-unknown-key", ...
    std::string where; // "Gauges/x.ini:12", "panel/logic.xml:4:7", "slot 03"
    std::string message;
};

struct SlotReport {
    int index = 0;
    std::string wavePath;
    std::string variable;
    double volumePercent = 100.0; // the starting volume as the module holds it, in percent
    bool wavePathDefault = false;
    bool variableDefault = false;
    WavCheck wav;
    // With gauges: the places (file:line:column) of the writes of its variable that a run can get to,
    // each once, in the order of the gauges.
    std::vector<std::string> commandedAt;
    // How the gauges play it: looped (command 2), once (command 1); a word not known before a run
    // counts as both. Without gauges (or with one that did not load) every slot counts as looped for
    // its seam, and neither gaps nor late starts are told (LintReport::playKnown).
    bool loops = false;
    bool playsOnce = false;
    std::string soundKeyAt; // where its Sound key stands, for the findings of its WAV file
};

struct GaugeReport {
    std::string file;
    std::string name;
    bool loaded = false;
    int scripts = 0;
    int areas = 0;
};

struct LintReport {
    // The module's reading of the file the lint read: its slot count, texts and switches.
    std::shared_ptr<const ModuleConfig> config = std::make_shared<const ModuleConfig>();
    std::string iniPath; // the parameter string as the module takes it
    std::string iniRead; // the file the lint read (differs for a bare file name)
    bool iniFound = false;
    std::vector<SlotReport> slots;
    std::vector<GaugeReport> gauges;
    std::vector<Finding> warnings;
    bool playKnown = false;          // the gauges say how each slot is played (all of them loaded)
    std::vector<std::string> errors; // input that could not be read: nothing can be said about it

    std::int32_t SlotCount() const { return config->SlotCount(); }
    std::string VolumeVariable() const { return config->module.volumeVarName; }
    std::string StopVariable() const { return config->StopVariable(); }
};

struct LintOptions {
    std::string parameters; // the gauge's parameter string: the INI path ("" for the default)
    // The module's configuration of `parameters`, as the front door read it; null: the lint reads it.
    std::shared_ptr<const ModuleConfig> config;
    std::vector<GaugeFileOption> gauges; // XML gauges by absolute path, or read already (from a CAB)
};

// Lints in the current folder, which must be the simulator's, where the module runs.
LintReport Lint(const LintOptions& options);

// 0 clean, 1 warnings, 2 unreadable input.
int ExitCode(const LintReport& report);

// The variables the module reads or writes itself: the slots', the volume and stop-all variables and
// the status variables it writes, as the report's INI names them.
std::vector<std::string> ModuleVariables(const LintReport& report);

std::string FormatText(const LintReport& report);
std::string FormatJson(const LintReport& report);

// The findings of what a listener hears in the slots' WAV files (sound_findings.cpp): seams of looped
// slots, clipping, offsets, late starts, gaps at a loop's wrap, formats that differ from the others.
void AddSoundFindings(LintReport& report);

// An aircraft's lint: the panel's listing, then one report per sound gauge line's INI (each distinct
// parameter string once) against every XML gauge of the panel.
struct AircraftLint {
    std::string aircraft; // the folder as given
    std::string panelCfgPath;
    std::vector<std::string> listing;
    std::vector<std::string> soundLines; // per report: the sound gauge line, or "given on the command line"
    std::vector<LintReport> reports;
};

// Lints each sound gauge line's INI of the resolved aircraft (or the INI given) against the panel's
// gauges, in the simulator's folder; the panel's lines that do not run are findings of each report.
AircraftLint LintAircraft(const Inputs& inputs, const std::string& aircraftAsGiven);
int ExitCode(const AircraftLint& lint);
std::string FormatText(const AircraftLint& lint);
std::string FormatJson(const AircraftLint& lint);

} // namespace gaugebench::lint
