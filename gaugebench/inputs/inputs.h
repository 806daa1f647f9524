// The bench's front door: what a command is given, resolved once into what it runs. The module, the
// simulator's folder, the sound gauge's parameter string, the panel's XML gauges (from an aircraft's
// panel.cfg by one rule, from a scenario, from the command line) and the module's configuration, read
// by the module's own reader in the simulator's folder. Every command (run, watch, check, init, lint)
// goes through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_loader.h"
#include "gaugebench/aircraft/aircraft_panel.h"
#include "gaugebench/scenario/scenario.h"

namespace gaugebench {

// An XML gauge of the panel, run at every update before the module or after it.
struct GaugeFileOption {
    std::string path;
    std::string label;
    bool afterModule = false;
    std::string listedAt = {}; // "file:line:column" of the line that names it, or empty
    // A gauge read out of a CAB file: its text, and `path` names the CAB.
    bool hasText = false;
    std::string text = {};
    // The file as messages place their lines in it, "Things.CAB:clock.xml" for a gauge of a CAB file;
    // empty: the label.
    std::string source = {};
};

// The module's configuration as the bench holds it: the module's own reading of the INI file, and
// whether the module finds that file at all (a bare file name it looks up in the Windows directory).
struct ModuleConfig {
    Configuration module;
    bool iniFound = false;

    // The sound slots that exist (none when the module could not make its table).
    std::int32_t SlotCount() const { return module.slots ? module.soundCount : 0; }
    const SoundSlot& Slot(std::int32_t index) const { return module.slots[static_cast<std::size_t>(index)]; }
    std::string StopVariable() const { return module.slots ? Slot(module.soundCount).varName : ""; }
};

// A slot's starting volume in percent, from the hundredths of a decibel the module holds.
inline double VolumePercent(const SoundSlot& slot) { return static_cast<double>(slot.volume) / 100.0 + 100.0; }

// Reads the configuration the placement's parameter string names, in the current folder, which must
// be the simulator's: the module's own reader over the same profile functions the module uses.
std::shared_ptr<const ModuleConfig> ReadModuleConfig(const std::string& parameters);

// A file name without a folder: Windows looks an INI of that name up in the Windows directory, not in
// the simulator's folder.
bool IsBareName(const std::string& path);
// The whole file through mmio, which opens paths the way Windows does (on Linux: the stand-in's
// case-insensitive lookup with either slash).
bool ReadThroughMmio(const std::string& path, std::string& bytes);

// The simulator's folder as the current folder, for as long as the object lives: the module opens
// its INI and WAV files relative to it.
class SimulatorFolder {
public:
    SimulatorFolder() = default;
    SimulatorFolder(const SimulatorFolder&) = delete;
    SimulatorFolder& operator=(const SimulatorFolder&) = delete;
    ~SimulatorFolder();
    // Enters `folder` (empty: stays where it is). False with the reason when it cannot.
    bool Enter(const std::string& folder, std::string& error);
    // Goes back to the folder it was entered from, before the object's end.
    void Leave();

private:
    std::string previous;
};

// What a command was given. Paths on the command line are relative to the current folder; the
// scenario's relative to the scenario file's folder.
struct InputRequest {
    std::string scenarioPath; // run, watch, check: the scenario file
    const Scenario* scenario = nullptr;
    std::string module;             // --module; empty: the one beside the program
    std::optional<std::string> ini; // the parameter string given on the command line
    std::optional<std::string> root;
    std::string aircraft;                // --aircraft
    std::string panel;                   // --panel
    std::vector<GaugeFileOption> gauges; // --gauge, --gauge-after
};

// A sound gauge line of the aircraft's panel: its parameter string, and the line as a person reads it.
struct SoundGaugeLine {
    std::string parameters;
    std::string name; // "[Window00] gauge03=SoundGauge!sound (panel.cfg:12:1)"
};

// A gauge line of the panel that the bench does not run: where it stands and why.
struct NotRunLine {
    std::string place; // "panel.cfg:LINE:COLUMN"
    std::string message;
};

// A 2D window of the panel as its picture shows it: the window (bitmap, units) and its gauge lines'
// places, each with the XML gauge that runs there, if one does.
struct WindowPicture {
    PanelWindow window;
    struct Gauge {
        std::string name; // COLLECTION!GAUGE
        PanelGaugeLine line;
        std::int32_t runs = -1; // its index in Inputs::gauges; -1: the module, or a gauge the bench does not run
        bool sound = false;     // the sound gauge's line
    };
    std::vector<Gauge> gauges;
};

// The aircraft's panel, when one is used.
struct AircraftInputs {
    bool used = false;
    std::string folder;                     // absolute
    std::string panelCfgPath;               // as messages name it: below the aircraft's folder as given
    std::string panelCfgFile;               // absolute
    std::vector<std::string> listing;       // for a person: what runs, from where, and what not
    std::vector<SoundGaugeLine> soundLines; // every distinct parameter string once, in panel order
    std::vector<NotRunLine> notRun;         // gauge lines that do not run, and why
    std::vector<std::string> panelProblems; // panel.cfg lines the simulator skips
    std::vector<WindowPicture> windows;     // the 2D windows with their gauges' places
};

struct Inputs {
    std::string modulePath;
    std::string root;                    // the simulator's folder, absolute
    std::string parameters;              // the sound gauge's parameter string (the INI path)
    bool parametersGiven = false;        // by the command line or the scenario, not by the aircraft's panel
    std::vector<GaugeFileOption> gauges; // in panel order: the aircraft's, the scenario's, the command line's
    AircraftInputs aircraft;
    // The module's configuration, read once by EnterSimulator.
    std::shared_ptr<const ModuleConfig> config;
};

// Resolves the request. False with a message when an input cannot be had (no panel.cfg, a panel
// name without an aircraft).
bool ResolveInputs(const InputRequest& request, Inputs& inputs, std::string& error);

// Enters the simulator's folder, for as long as `folder` lives, and reads the module's configuration
// there, once: everything after it (the run, the lint) works in that folder with that configuration.
bool EnterSimulator(Inputs& inputs, SimulatorFolder& folder, std::string& error);

} // namespace gaugebench
