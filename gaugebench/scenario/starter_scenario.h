// The starter scenario that `gaugebench init` writes for an INI file: every slot played once, looped
// and stopped, with the expectations of what the module does, so that an author's first scenario
// passes; then, with the panel's XML gauges, each variable they compare with a constant stepped
// through values on both sides of its thresholds (threshold_sweep.h), and each mouse area clicked with
// each kind it takes. Its inputs are plain data: the slots as the module's own readers found them (the
// lint's report gives them), the panel's gauges parsed, and the paths its head names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/gaugefile/gauge_file.h"

namespace gaugebench {

// What the module does with a slot's WAV file.
enum class StarterSound { Plays, Missing, Truncated, Unplayable };

struct StarterSlot {
    std::int32_t index = 0;
    std::string variable;
    std::string wavePath;
    std::string detail; // the file as the WAV reader describes it, or what is wrong with it
    StarterSound sound = StarterSound::Plays;
    double seconds = 0;           // its length
    double volumePercent = 100.0; // its starting volume
};

// A gauge of the panel, parsed, each file once.
struct StarterGauge {
    xmlgauge::Gauge gauge;
    std::string label;     // how messages name it
    std::string clickName; // how a click line names it after 'in'
};

// What the scenario's head names, by absolute paths; the scenario names them from its own folder.
struct StarterHead {
    std::string folder; // the scenario's folder
    std::string root;
    std::string parameters; // the INI path: the gauge's parameter string
    bool namesIni = true;   // an aircraft's sound gauge line gives it unless the author gave it
    bool aircraft = false;
    std::string aircraftFolder;
    std::string panel; // the panel.NAME folder, or empty
    struct Gauge {
        std::string path;
        std::string label;
        bool afterModule = false;
    };
    std::vector<Gauge> gauges; // given without an aircraft
};

struct StarterInput {
    std::string iniPath; // as the module takes it, for the scenario's first comment
    StarterHead head;
    std::vector<StarterSlot> slots;
    std::int32_t errorFlag = 0;
    std::string volumeVariable;
    std::string stopVariable;
    std::vector<std::string> moduleVariables; // the module's own: the sweeps leave them alone
    std::vector<StarterGauge> gauges;
    bool flight = false; // the shipped whole flight (flight.scn, beside the starter) in place of the slots
};

struct StarterScenario {
    bool written = false; // false: a name in the head cannot be written (said in `notes`)
    std::string text;
    std::string summary;            // one line for the author
    std::vector<std::string> notes; // "warning: ...", "note: ...", in order, for stderr
};

// The shipped flight's length in seconds.
constexpr std::int32_t FLIGHT_SECONDS = 405;

StarterScenario WriteStarterScenario(const StarterInput& input);

} // namespace gaugebench
