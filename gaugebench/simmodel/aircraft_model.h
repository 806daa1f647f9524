// The aircraft beneath the panel: the key events that move its simulation variables (key_events.cpp),
// and a model stepped once per update that makes things take their time (the gear follows its handle,
// the flaps theirs, exits open, the engine cranks, catches and spools, the bus has a voltage). Its
// constants are one table (model_settings.cpp), each with its value and why, settable per run.
//
// A part of the aircraft (electrical, engine, gear, flaps, exits) moves only once a key event has
// reached it; until then its variables hold what the scenario sets, as a scenario without events
// expects. The scenario's ramps and holds drive a variable over the model: a ramp for its duration,
// a hold for the rest of the run (or until released).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gaugebench/simmodel/sim_vars.h"

namespace xmlgauge {

enum class AircraftPart : std::uint8_t { None, Electrical, Engine, Gear, Flaps, Exits };
constexpr std::size_t AIRCRAFT_PART_COUNT = 6;

// The model's constants; the defaults are those of a light piston single.
struct ModelSettings {
    double gearTransit = 6;      // s, handle to gear fully down or up
    double flapsTravel = 10;     // s, flaps from up to full
    double flapsNotches = 3;     // handle positions beyond up
    double exitTransit = 4;      // s, a door or canopy from shut to open
    double crankRpm = 250;       // rpm the starter turns the engine at
    double starterSpinUp = 0.5;  // s, time constant of the starter's spin-up
    double catchSeconds = 1.5;   // s of cranking with ignition and fuel before combustion
    double idleRpm = 700;        // rpm at closed throttle
    double maxRpm = 2700;        // rpm at full throttle
    double spoolUp = 1.5;        // s, time constant of a running engine towards its target
    double spoolDown = 2.5;      // s, time constant of the run-down
    double mixtureCutoff = 5;    // percent of mixture below which the engine starves
    double batteryVolts = 24;    // V on the bus from the battery alone
    double alternatorVolts = 28; // V on the bus with the alternator charging
    double alternatorRpm = 500;  // rpm above which the alternator charges
    double starterVolts = 18;    // V the starter needs to turn
};

struct ModelSetting {
    const char* name; // as a scenario's `model NAME VALUE` names it
    double ModelSettings::*field;
    double min, max;
    const char* unit;
    const char* why;
};
const std::vector<ModelSetting>& ModelSettingTable();
const ModelSetting* FindModelSetting(const std::string& name);

// How a scenario drives a variable over the model: a ramp from its value when the ramp starts to its
// end value, one step per update; a hold keeps the value the scenario last gave it.
struct Drive {
    bool ramp = false;
    double from = 0, to = 0;
    std::int32_t start = 0, end = 0;
    bool hold = false;
    double held = 0;
};

struct AircraftModel {
    ModelSettings settings;
    std::array<bool, AIRCRAFT_PART_COUNT> moving{};
    std::map<std::int32_t, double> exitTargets; // exit index: 0 shut, 1 open
    double cranked = 0;                         // s the starter has cranked with ignition and fuel
    bool autoStarting = false;                  // the starter lets go once the engine runs
    std::map<std::string, Drive> drives;        // by "A:NAME"
};

// The events the bench models, by name as gauges write them (upper case, without "KEY_").
struct KeyEventInfo {
    const char* name;
    AircraftPart part;
    const char* variable; // the variable it moves ("A:NAME"), or the first of several
    const char* argument; // what its argument is, for the reference
    const char* family;   // the family whose public source the reference cites
};
std::vector<KeyEventInfo> KeyEventTable();
// Whether the bench models the event ("toggle_master_battery" and "KEY_..." too).
bool IsModelledKeyEvent(const std::string& name);
// "TOGGLE_MASTER_BATTERY" from "key_toggle_master_battery".
std::string KeyEventKey(const std::string& name);

// Applies an event to the state: false for an event the bench does not model (nothing changes).
bool ApplyKeyEvent(SimState& state, AircraftModel& model, const std::string& name, double argument);

// One update of the model: `seconds` of simulated time (0 while paused), then the scenario's drives.
void StepAircraft(SimState& state, AircraftModel& model, std::int32_t update, double seconds);

// The scenario's hand on a variable ("A:NAME" or "C:..."): a ramp to `toBase` (in the variable's base
// unit) over `updates` updates from `update`; a hold of its present value; a release of the hold.
void StartRamp(SimState& state, AircraftModel& model, const std::string& full, double toBase, std::int32_t update,
               std::int32_t updates);
void HoldVariable(SimState& state, AircraftModel& model, const std::string& full, bool hold);
// A `set` of a held variable: the hold keeps the new value.
void NoteScenarioSet(const SimState& state, AircraftModel& model, const std::string& full);

} // namespace xmlgauge
