// The key events the bench models: one table, each row an event, what it does and the simulation
// variable it moves, with its argument as the simulators' event lists document it. Steps of the
// increments that the lists leave unsaid are chosen and marked so in the reference.
#include <algorithm>
#include <cmath>

#include "gaugebench/simmodel/aircraft_model.h"
#include "gaugebench/simmodel/model_vars.h"

namespace xmlgauge {

namespace {

// Each row's act chooses the branch ApplyKeyEvent takes, and that branch decides what the row's
// amount, lo, hi and also mean. For Digit, amount is the place, lo is the step and hi is the base.
enum class Act : std::uint8_t {
    Toggle,       // the variable's truth flips
    Put,          // the variable takes `amount`
    PutArg,       // the variable takes the argument times `amount`, held within [lo, hi]
    PutAxis,      // an axis' argument, -16383 to 16383, across [lo, hi]
    Add,          // the variable moves by `amount`, held within [lo, hi]
    Swap,         // the variable and `also` trade values
    Whole,        // a frequency's whole MHz by `amount`, wrapping within [lo, hi]
    Fraction,     // a frequency's kHz by `amount`, wrapping within its MHz
    Digit,        // one digit (place `amount`, base `hi`) by `lo`, wrapping
    AllLights,    // every light on, or every light off if any is on
    Magneto,      // the key to position `amount` (0 off, 1 right, 2 left, 3 both, 4 start)
    MagnetoArg,   // the key to the argument's position
    MagnetoStep,  // the key one position by `amount`
    FlapsTo,      // the flaps handle to `amount` of full
    FlapsArg,     // the flaps handle to the argument over 16383 of full
    FlapsAxis,    // the flaps handle from an axis' argument
    FlapsNotch,   // the flaps handle to notch `amount`
    FlapsStep,    // the flaps handle one notch by `amount`
    Exit,         // the exit the argument chooses opens, or shuts if open
    AutoStart,    // battery, alternator, pump, mixture rich, key to start; released when it runs
    AutoShutdown, // mixture cut, key off, pump off
};

// FamilyName turns a family into the text that KeyEventTable hands out for each row.
enum class Family : std::uint8_t { Electrical, Engine, Controls, Gear, Exits, Autopilot, Radios };

// A row's name may be null while Build runs. Build fills it from Table::names at the end, in the
// order the rows were added. For radio rows, variable and also point into Table::variables rather
// than at literals.
struct Row {
    const char* name;
    AircraftPart part;
    Act act;
    const char* variable;
    double amount = 0, lo = 0, hi = 0;
    const char* unit = "bool";
    const char* also = nullptr; // a second variable that takes the same value (or the other of a swap)
    const char* argument = "none";
    Family family = Family::Electrical;
};

// An argument of 16383 with an amount of 1/FULL gives 1. With 100/FULL it gives 100 percent.
constexpr double FULL = 16383; // the event argument's full scale
constexpr double STEP = 5;     // percent of a lever per INCR/DECR (chosen)
constexpr double SMALL = 1;    // percent of a lever per INCR_SMALL/DECR_SMALL (chosen)
constexpr double TRIM = 0.01;  // of full trim per step (chosen)

// These are the same ten lights the loop in Build gives toggle and set rows. AllLights reads and
// writes these and no other variables.
const char* const LIGHTS[] = {"A:LIGHT NAV",    "A:LIGHT BEACON", "A:LIGHT LANDING",     "A:LIGHT TAXI",
                              "A:LIGHT STROBE", "A:LIGHT PANEL",  "A:LIGHT RECOGNITION", "A:LIGHT WING",
                              "A:LIGHT LOGO",   "A:LIGHT CABIN"};

using P = AircraftPart;

// The range is always 0 to 1 in "bool". PutArg clamps arg × amount into it, so an argument of 5
// gives 1 and -2 gives 0. Only PutArg rows get the "0 off, 1 on" argument text. GEAR_SET
// overwrites that text after the call.
Row Switch(const char* name, const char* variable, Act act, double amount, P part, Family family,
           const char* also = nullptr) {
    return {name,  part, act, variable, amount, 0, 1, "bool", also, act == Act::PutArg ? "0 off, 1 on" : "none",
            family};
}

// A lever in percent: set (0 to 16383), full, cut, steps, axis.
void Lever(std::vector<Row>& rows, const std::string& prefix, const char* variable, const char* full,
           const char* cut, std::vector<std::string>& names) {
    // Rows get a null name and their name goes into names. The final pass in Build pairs them up
    // by order, so every push here must stay matched with its row.
    auto add = [&](const std::string& suffix, Act act, double amount, const char* argument) {
        names.push_back(prefix + suffix);
        rows.push_back(
            {nullptr, P::Engine, act, variable, amount, 0, 100, "percent", nullptr, argument, Family::Engine});
    };
    // An argument of 16383 gives 100 percent and 8192 gives about 50.003. Anything beyond the
    // range is clamped to 0 to 100.
    add("_SET", Act::PutArg, 100 / FULL, "0 to 16383");
    add(full, Act::Put, 100, "none");
    add(cut, Act::Put, 0, "none");
    // Steps are clamped, not wrapped: a lever at 98 percent after _INCR reads 100, and _DECR at 3
    // reads 0.
    add("_INCR", Act::Add, STEP, "none");
    add("_DECR", Act::Add, -STEP, "none");
    add("_INCR_SMALL", Act::Add, SMALL, "none");
    add("_DECR_SMALL", Act::Add, -SMALL, "none");
}

// COM, NAV: set, standby set, swap, whole and fraction steps (the standby frequency).
void Radio(std::vector<Row>& rows, const std::string& set, const std::string& standbySet, const std::string& swap,
           const std::string& steps, const std::string& variable, double lo, double hi, double kHz,
           std::vector<std::string>& names, std::vector<std::string>& variables) {
    // Each call adds exactly two variables, active then standby, and exactly seven rows. The index
    // arithmetic at the end of Build relies on both counts.
    variables.push_back("A:" + variable + " ACTIVE FREQUENCY");
    variables.push_back("A:" + variable + " STANDBY FREQUENCY");
    // The variables are marks ("0" active, "1" standby) until Build puts the radio's names in.
    auto add = [&](const std::string& name, Act act, bool standby, double amount, const char* unit,
                   const char* argument) {
        names.push_back(name);
        // The set rows write the raw BCD16 code, so their range is the full 16-bit span. The step
        // rows keep the MHz range that Whole and Fraction wrap within.
        const bool code = act == Act::PutArg;
        rows.push_back({nullptr, P::None, act, standby ? "1" : "0", amount, code ? 0 : lo, code ? 0xFFFF : hi,
                        unit, nullptr, argument, Family::Radios});
    };
    // The set row is marked "0", so it writes the active frequency. Every other row is marked "1"
    // except the swap row, which is marked "0" and gets its standby partner as also at the end of
    // Build.
    add(set, Act::PutArg, false, 1, "frequency bcd16", "frequency, BCD16 (0x2345 is 123.45 MHz)");
    add(standbySet, Act::PutArg, true, 1, "frequency bcd16", "frequency, BCD16");
    add(swap, Act::Swap, false, 0, "mhz", "none");
    add(steps + "_WHOLE_INC", Act::Whole, true, 1, "mhz", "none");
    add(steps + "_WHOLE_DEC", Act::Whole, true, -1, "mhz", "none");
    // The kHz step is 25 for COM and 50 for NAV, as the calls below pass.
    add(steps + "_FRACT_INC", Act::Fraction, true, kHz, "mhz", "none");
    add(steps + "_FRACT_DEC", Act::Fraction, true, -kHz, "mhz", "none");
}

// Rows keep c_str pointers into names and variables. Build therefore takes those pointers only
// after the last push to each vector, because growing a vector can move its strings.
struct Table {
    std::vector<Row> rows;
    std::vector<std::string> names;     // for the rows built with generated names
    std::vector<std::string> variables; // for the radios' rows
};

// Rows are appended in a fixed order. Generated names are consumed in that same order, and the
// radio rows must be contiguous for the index fix-up to work.
Table Build() {
    Table t;
    std::vector<Row>& r = t.rows;
    // These short aliases only shorten the row lists below.
    const Family E = Family::Electrical, G = Family::Gear, C = Family::Controls, A = Family::Autopilot;
    // Electrical.
    r.push_back(Switch("TOGGLE_MASTER_BATTERY", "A:ELECTRICAL MASTER BATTERY", Act::Toggle, 0, P::Electrical, E));
    r.push_back(Switch("MASTER_BATTERY_ON", "A:ELECTRICAL MASTER BATTERY", Act::Put, 1, P::Electrical, E));
    r.push_back(Switch("MASTER_BATTERY_OFF", "A:ELECTRICAL MASTER BATTERY", Act::Put, 0, P::Electrical, E));
    r.push_back(Switch("MASTER_BATTERY_SET", "A:ELECTRICAL MASTER BATTERY", Act::PutArg, 1, P::Electrical, E));
    r.push_back(
        Switch("TOGGLE_MASTER_ALTERNATOR", "A:GENERAL ENG MASTER ALTERNATOR:1", Act::Toggle, 0, P::Electrical, E));
    r.push_back(
        Switch("TOGGLE_ALTERNATOR1", "A:GENERAL ENG MASTER ALTERNATOR:1", Act::Toggle, 0, P::Electrical, E));
    r.push_back(Switch("ALTERNATOR_ON", "A:GENERAL ENG MASTER ALTERNATOR:1", Act::Put, 1, P::Electrical, E));
    r.push_back(Switch("ALTERNATOR_OFF", "A:GENERAL ENG MASTER ALTERNATOR:1", Act::Put, 0, P::Electrical, E));
    // The toggle decides from the battery alone and writes the result to the alternator too. For
    // example, battery 1 and alternator 0 both become 0.
    r.push_back(Switch("TOGGLE_MASTER_BATTERY_ALTERNATOR", "A:ELECTRICAL MASTER BATTERY", Act::Toggle, 0,
                       P::Electrical, E, "A:GENERAL ENG MASTER ALTERNATOR:1"));
    r.push_back(Switch("TOGGLE_AVIONICS_MASTER", "A:AVIONICS MASTER SWITCH", Act::Toggle, 0, P::Electrical, E));
    r.push_back(Switch("AVIONICS_MASTER_SET", "A:AVIONICS MASTER SWITCH", Act::PutArg, 1, P::Electrical, E));
    r.push_back(Switch("PITOT_HEAT_TOGGLE", "A:PITOT HEAT", Act::Toggle, 0, P::None, E));
    r.push_back(Switch("PITOT_HEAT_ON", "A:PITOT HEAT", Act::Put, 1, P::None, E));
    r.push_back(Switch("PITOT_HEAT_OFF", "A:PITOT HEAT", Act::Put, 0, P::None, E));
    r.push_back(Switch("PITOT_HEAT_SET", "A:PITOT HEAT", Act::PutArg, 1, P::None, E));
    // Three event names flip the same pump switch, so any of them finds a row.
    r.push_back(Switch("FUEL_PUMP", "A:GENERAL ENG FUEL PUMP SWITCH:1", Act::Toggle, 0, P::None, E));
    r.push_back(Switch("TOGGLE_ELECT_FUEL_PUMP", "A:GENERAL ENG FUEL PUMP SWITCH:1", Act::Toggle, 0, P::None, E));
    r.push_back(Switch("TOGGLE_ELECT_FUEL_PUMP1", "A:GENERAL ENG FUEL PUMP SWITCH:1", Act::Toggle, 0, P::None, E));
    struct Light {
        const char* toggle;
        const char* set;
        const char* variable;
    };
    // Each light gets a toggle row and a set row that share one variable.
    for (const Light& l : {Light{"TOGGLE_NAV_LIGHTS", "NAV_LIGHTS_SET", "A:LIGHT NAV"},
                           Light{"TOGGLE_BEACON_LIGHTS", "BEACON_LIGHTS_SET", "A:LIGHT BEACON"},
                           Light{"LANDING_LIGHTS_TOGGLE", "LANDING_LIGHTS_SET", "A:LIGHT LANDING"},
                           Light{"TOGGLE_TAXI_LIGHTS", "TAXI_LIGHTS_SET", "A:LIGHT TAXI"},
                           Light{"STROBES_TOGGLE", "STROBES_SET", "A:LIGHT STROBE"},
                           Light{"PANEL_LIGHTS_TOGGLE", "PANEL_LIGHTS_SET", "A:LIGHT PANEL"},
                           Light{"TOGGLE_RECOGNITION_LIGHTS", "RECOGNITION_LIGHTS_SET", "A:LIGHT RECOGNITION"},
                           Light{"TOGGLE_WING_LIGHTS", "WING_LIGHTS_SET", "A:LIGHT WING"},
                           Light{"TOGGLE_LOGO_LIGHTS", "LOGO_LIGHTS_SET", "A:LIGHT LOGO"},
                           Light{"TOGGLE_CABIN_LIGHTS", "CABIN_LIGHTS_SET", "A:LIGHT CABIN"}}) {
        r.push_back(Switch(l.toggle, l.variable, Act::Toggle, 0, P::None, E));
        r.push_back(Switch(l.set, l.variable, Act::PutArg, 1, P::None, E));
    }
    r.push_back(Switch("LANDING_LIGHTS_ON", "A:LIGHT LANDING", Act::Put, 1, P::None, E));
    r.push_back(Switch("LANDING_LIGHTS_OFF", "A:LIGHT LANDING", Act::Put, 0, P::None, E));
    r.push_back(Switch("STROBES_ON", "A:LIGHT STROBE", Act::Put, 1, P::None, E));
    r.push_back(Switch("STROBES_OFF", "A:LIGHT STROBE", Act::Put, 0, P::None, E));
    r.push_back(Switch("PANEL_LIGHTS_ON", "A:LIGHT PANEL", Act::Put, 1, P::None, E));
    r.push_back(Switch("PANEL_LIGHTS_OFF", "A:LIGHT PANEL", Act::Put, 0, P::None, E));
    // The named variable is only read as `now` and listed in the table. The AllLights branch works
    // over LIGHTS.
    r.push_back(Switch("ALL_LIGHTS_TOGGLE", "A:LIGHT NAV", Act::AllLights, 0, P::None, E));

    // Engine controls.
    const Family N = Family::Engine;
    const char* magneto = "position: 0 off, 1 right, 2 left, 3 both, 4 start";
    // Both prefixes produce the same eight rows: five positions, _INCR, _DECR and _SET, all bound
    // to one key.
    for (const char* prefix : {"MAGNETO", "MAGNETO1"}) {
        const std::string p = prefix;
        const char* const positions[] = {"_OFF", "_RIGHT", "_LEFT", "_BOTH", "_START"};
        for (int i = 0; i < 5; ++i) {
            t.names.push_back(p + positions[i]);
            // The amount i is the key position that SetMagneto receives. The listed variable is
            // the left magneto, but the branch writes the left magneto, the right magneto and the
            // starter.
            r.push_back({nullptr, P::Engine, Act::Magneto, "A:RECIP ENG LEFT MAGNETO:1", static_cast<double>(i), 0,
                         4, "bool", nullptr, "none", N});
        }
        t.names.push_back(p + "_INCR");
        r.push_back({nullptr, P::Engine, Act::MagnetoStep, "A:RECIP ENG LEFT MAGNETO:1", 1, 0, 4, "bool", nullptr,
                     "none", N});
        t.names.push_back(p + "_DECR");
        r.push_back({nullptr, P::Engine, Act::MagnetoStep, "A:RECIP ENG LEFT MAGNETO:1", -1, 0, 4, "bool", nullptr,
                     "none", N});
        t.names.push_back(p + "_SET");
        // This row writes nothing itself: the argument goes to SetMagneto, which clamps it to 0 to
        // 4 and truncates it.
        r.push_back({nullptr, P::Engine, Act::MagnetoArg, "A:RECIP ENG LEFT MAGNETO:1", 0, 0, 4, "bool", nullptr,
                     magneto, N});
    }
    r.push_back(Switch("TOGGLE_STARTER1", "A:GENERAL ENG STARTER:1", Act::Toggle, 0, P::Engine, N));
    r.push_back(Switch("SET_STARTER1_HELD", "A:GENERAL ENG STARTER:1", Act::PutArg, 1, P::Engine, N));
    // Each Lever call adds seven rows, for example THROTTLE_SET, THROTTLE_FULL, THROTTLE_CUT and
    // the four steps. Both prefixes share one variable.
    for (const char* prefix : {"THROTTLE", "THROTTLE1"})
        Lever(r, prefix, "A:GENERAL ENG THROTTLE LEVER POSITION:1", "_FULL", "_CUT", t.names);
    for (const char* prefix : {"MIXTURE", "MIXTURE1"})
        Lever(r, prefix, "A:GENERAL ENG MIXTURE LEVER POSITION:1", "_RICH", "_LEAN", t.names);
    for (const char* prefix : {"PROP_PITCH", "PROP_PITCH1"})
        Lever(r, prefix, "A:GENERAL ENG PROPELLER LEVER POSITION:1", "_HI", "_LO", t.names);
    // The axis maps -16383 to 0, 0 to 50 and 16383 to 100 percent.
    for (const auto& [name, variable] :
         {std::pair{"AXIS_THROTTLE_SET", "A:GENERAL ENG THROTTLE LEVER POSITION:1"},
          std::pair{"AXIS_MIXTURE_SET", "A:GENERAL ENG MIXTURE LEVER POSITION:1"},
          std::pair{"AXIS_PROPELLER_SET", "A:GENERAL ENG PROPELLER LEVER POSITION:1"}})
        r.push_back(
            {name, P::Engine, Act::PutAxis, variable, 0, 0, 100, "percent", nullptr, "-16383 to 16383", N});
    // These two rows set several variables in their branches. The variable listed is the one
    // KeyEventTable reports and the one read as `now`.
    r.push_back({"ENGINE_AUTO_START", P::Engine, Act::AutoStart, "A:GENERAL ENG STARTER:1", 0, 0, 0, "bool",
                 nullptr, "none", N});
    r.push_back({"ENGINE_AUTO_SHUTDOWN", P::Engine, Act::AutoShutdown, "A:GENERAL ENG MIXTURE LEVER POSITION:1", 0,
                 0, 0, "bool", nullptr, "none", N});

    // Flight controls.
    const char* flaps = "A:FLAPS HANDLE PERCENT";
    // Flaps are kept as a fraction 0 to 1. For FlapsStep the amount counts notches, and SetFlaps
    // converts notches to a fraction using the model's notch count.
    r.push_back({"FLAPS_UP", P::Flaps, Act::FlapsTo, flaps, 0, 0, 1, "percent over 100", nullptr, "none", C});
    r.push_back({"FLAPS_DOWN", P::Flaps, Act::FlapsTo, flaps, 1, 0, 1, "percent over 100", nullptr, "none", C});
    r.push_back({"FLAPS_INCR", P::Flaps, Act::FlapsStep, flaps, 1, 0, 1, "percent over 100", nullptr, "none", C});
    r.push_back({"FLAPS_DECR", P::Flaps, Act::FlapsStep, flaps, -1, 0, 1, "percent over 100", nullptr, "none", C});
    r.push_back(
        {"FLAPS_SET", P::Flaps, Act::FlapsArg, flaps, 0, 0, 1, "percent over 100", nullptr, "0 to 16383", C});
    r.push_back({"AXIS_FLAPS_SET", P::Flaps, Act::FlapsAxis, flaps, 0, 0, 1, "percent over 100", nullptr,
                 "-16383 to 16383", C});
    // FLAPS_1 to FLAPS_3 take the notch number as amount. With three notches FLAPS_2 gives 2/3;
    // with two notches FLAPS_3 clamps to full.
    for (int notch = 1; notch <= 3; ++notch) {
        t.names.push_back("FLAPS_" + std::to_string(notch));
        r.push_back({nullptr, P::Flaps, Act::FlapsNotch, flaps, static_cast<double>(notch), 0, 1,
                     "percent over 100", nullptr, "none", C});
    }
    const char* spoilers = "A:SPOILERS HANDLE POSITION";
    r.push_back({"SPOILERS_ON", P::None, Act::Put, spoilers, 1, 0, 1, "percent over 100", nullptr, "none", C});
    r.push_back({"SPOILERS_OFF", P::None, Act::Put, spoilers, 0, 0, 1, "percent over 100", nullptr, "none", C});
    // Any nonzero handle position reads as on in "bool", so the toggle goes to 0. A zero position
    // goes to 1, which is full.
    r.push_back({"SPOILERS_TOGGLE", P::None, Act::Toggle, spoilers, 0, 0, 1, "bool", nullptr, "none", C});
    r.push_back({"SPOILERS_SET", P::None, Act::PutArg, spoilers, 1 / FULL, 0, 1, "percent over 100", nullptr,
                 "0 to 16383", C});
    r.push_back(Switch("SPOILERS_ARM_TOGGLE", "A:SPOILERS ARMED", Act::Toggle, 0, P::None, C));
    r.push_back(Switch("SPOILERS_ARM_ON", "A:SPOILERS ARMED", Act::Put, 1, P::None, C));
    r.push_back(Switch("SPOILERS_ARM_OFF", "A:SPOILERS ARMED", Act::Put, 0, P::None, C));
    r.push_back(Switch("SPOILERS_ARM_SET", "A:SPOILERS ARMED", Act::PutArg, 1, P::None, C));
    // The indicator takes the same value as the handle through also.
    r.push_back(Switch("PARKING_BRAKES", "A:BRAKE PARKING POSITION", Act::Toggle, 0, P::None, C,
                       "A:BRAKE PARKING INDICATOR"));
    r.push_back(Switch("PARKING_BRAKE_SET", "A:BRAKE PARKING POSITION", Act::PutArg, 1, P::None, C,
                       "A:BRAKE PARKING INDICATOR"));
    // Each trim gets a step of ±0.01 and a set row, all within -1 to 1. The set row maps -16383 to
    // -1 and 16383 to 1.
    for (const auto& [dn, up, set, variable] :
         {std::tuple{"ELEV_TRIM_DN", "ELEV_TRIM_UP", "ELEVATOR_TRIM_SET", "A:ELEVATOR TRIM PCT"},
          std::tuple{"AILERON_TRIM_LEFT", "AILERON_TRIM_RIGHT", "AILERON_TRIM_SET", "A:AILERON TRIM PCT"},
          std::tuple{"RUDDER_TRIM_LEFT", "RUDDER_TRIM_RIGHT", "RUDDER_TRIM_SET", "A:RUDDER TRIM PCT"}}) {
        r.push_back({dn, P::None, Act::Add, variable, -TRIM, -1, 1, "percent over 100", nullptr, "none", C});
        r.push_back({up, P::None, Act::Add, variable, TRIM, -1, 1, "percent over 100", nullptr, "none", C});
        r.push_back({set, P::None, Act::PutArg, variable, 1 / FULL, -1, 1, "percent over 100", nullptr,
                     "-16383 to 16383", C});
    }

    // Gear.
    r.push_back(Switch("GEAR_TOGGLE", "A:GEAR HANDLE POSITION", Act::Toggle, 0, P::Gear, G));
    // Up is 0 and down is 1, which is why GEAR_SET's argument text is rewritten.
    r.push_back(Switch("GEAR_UP", "A:GEAR HANDLE POSITION", Act::Put, 0, P::Gear, G));
    r.push_back(Switch("GEAR_DOWN", "A:GEAR HANDLE POSITION", Act::Put, 1, P::Gear, G));
    Row gearSet = Switch("GEAR_SET", "A:GEAR HANDLE POSITION", Act::PutArg, 1, P::Gear, G);
    gearSet.argument = "0 up, 1 down";
    r.push_back(gearSet);

    // Exits.
    r.push_back({"TOGGLE_AIRCRAFT_EXIT", P::Exits, Act::Exit, "A:EXIT OPEN:0", 0, 0, 1, "percent over 100",
                 "A:CANOPY OPEN", "the exit: 0 or 1 the first (EXIT OPEN:0), N the Nth", Family::Exits});

    // Autopilot.
    struct Mode {
        const char* toggle;
        const char* on;
        const char* off;
        const char* variable;
    };
    // Each mode gets a toggle row, an on row and an off row on one variable.
    for (const Mode& m :
         {Mode{"AP_MASTER", "AUTOPILOT_ON", "AUTOPILOT_OFF", "A:AUTOPILOT MASTER"},
          Mode{"AP_HDG_HOLD", "AP_HDG_HOLD_ON", "AP_HDG_HOLD_OFF", "A:AUTOPILOT HEADING LOCK"},
          Mode{"AP_ALT_HOLD", "AP_ALT_HOLD_ON", "AP_ALT_HOLD_OFF", "A:AUTOPILOT ALTITUDE LOCK"},
          Mode{"AP_NAV1_HOLD", "AP_NAV1_HOLD_ON", "AP_NAV1_HOLD_OFF", "A:AUTOPILOT NAV1 LOCK"},
          Mode{"AP_APR_HOLD", "AP_APR_HOLD_ON", "AP_APR_HOLD_OFF", "A:AUTOPILOT APPROACH HOLD"},
          Mode{"AP_BC_HOLD", "AP_BC_HOLD_ON", "AP_BC_HOLD_OFF", "A:AUTOPILOT BACKCOURSE HOLD"},
          Mode{"AP_VS_HOLD", "AP_VS_ON", "AP_VS_OFF", "A:AUTOPILOT VERTICAL HOLD"},
          Mode{"AP_ATT_HOLD", "AP_ATT_HOLD_ON", "AP_ATT_HOLD_OFF", "A:AUTOPILOT ATTITUDE HOLD"},
          Mode{"AP_AIRSPEED_HOLD", "AP_AIRSPEED_ON", "AP_AIRSPEED_OFF", "A:AUTOPILOT AIRSPEED HOLD"},
          Mode{"YAW_DAMPER_TOGGLE", "YAW_DAMPER_ON", "YAW_DAMPER_OFF", "A:AUTOPILOT YAW DAMPER"}}) {
        r.push_back(Switch(m.toggle, m.variable, Act::Toggle, 0, P::None, A));
        r.push_back(Switch(m.on, m.variable, Act::Put, 1, P::None, A));
        r.push_back(Switch(m.off, m.variable, Act::Put, 0, P::None, A));
    }
    const char* heading = "A:AUTOPILOT HEADING LOCK DIR";
    // Steps are clamped: HEADING_BUG_INC at 359 stays 359 and HEADING_BUG_DEC at 0 stays 0.
    r.push_back({"HEADING_BUG_SET", P::None, Act::PutArg, heading, 1, 0, 359, "degrees", nullptr, "degrees", A});
    r.push_back({"HEADING_BUG_INC", P::None, Act::Add, heading, 1, 0, 359, "degrees", nullptr, "none", A});
    r.push_back({"HEADING_BUG_DEC", P::None, Act::Add, heading, -1, 0, 359, "degrees", nullptr, "none", A});
    const char* altitude = "A:AUTOPILOT ALTITUDE LOCK VAR";
    // The set row writes the argument in feet, clamped to -2000 to 100000. The step rows move it
    // by 100 within the same range.
    r.push_back(
        {"AP_ALT_VAR_SET_ENGLISH", P::None, Act::PutArg, altitude, 1, -2000, 100000, "feet", nullptr, "feet", A});
    r.push_back({"AP_ALT_VAR_INC", P::None, Act::Add, altitude, 100, -2000, 100000, "feet", nullptr, "none", A});
    r.push_back({"AP_ALT_VAR_DEC", P::None, Act::Add, altitude, -100, -2000, 100000, "feet", nullptr, "none", A});
    const char* vs = "A:AUTOPILOT VERTICAL HOLD VAR";
    r.push_back({"AP_VS_VAR_SET_ENGLISH", P::None, Act::PutArg, vs, 1, -10000, 10000, "feet per minute", nullptr,
                 "feet per minute", A});
    r.push_back(
        {"AP_VS_VAR_INC", P::None, Act::Add, vs, 100, -10000, 10000, "feet per minute", nullptr, "none", A});
    r.push_back(
        {"AP_VS_VAR_DEC", P::None, Act::Add, vs, -100, -10000, 10000, "feet per minute", nullptr, "none", A});
    r.push_back({"AP_SPD_VAR_SET", P::None, Act::PutArg, "A:AUTOPILOT AIRSPEED HOLD VAR", 1, 0, 1000, "knots",
                 nullptr, "knots", A});

    // Radios: the rows' variables are indices into t.variables until the end of Build.
    const std::size_t radiosFrom = r.size();
    // The call order makes the variables COM, COM, NAV, NAV pairs, each pair being active then
    // standby. The suffix loop below turns these into :1, :2, :1, :2.
    Radio(r, "COM_RADIO_SET", "COM_STBY_RADIO_SET", "COM_STBY_RADIO_SWAP", "COM_RADIO", "COM", 118, 136, 25,
          t.names, t.variables);
    Radio(r, "COM2_RADIO_SET", "COM2_STBY_RADIO_SET", "COM2_RADIO_SWAP", "COM2_RADIO", "COM", 118, 136, 25,
          t.names, t.variables);
    Radio(r, "NAV1_RADIO_SET", "NAV1_STBY_SET", "NAV1_RADIO_SWAP", "NAV1_RADIO", "NAV", 108, 117, 50, t.names,
          t.variables);
    Radio(r, "NAV2_RADIO_SET", "NAV2_STBY_SET", "NAV2_RADIO_SWAP", "NAV2_RADIO", "NAV", 108, 117, 50, t.names,
          t.variables);
    // Each radio's two variables with its index (1 for the first of a kind, 2 for the second).
    for (std::size_t i = 0; i < t.variables.size(); ++i) t.variables[i] += (i / 2) % 2 == 0 ? ":1" : ":2";
    // Each radio owns seven rows, so the row at offset 9 belongs to radio 1 (COM2). The mark must
    // be read before it is overwritten, since the real name starts with 'A'. The swap row's also
    // becomes the same radio's standby.
    for (std::size_t i = radiosFrom; i < r.size(); ++i) {
        const std::size_t radio = (i - radiosFrom) / 7;
        const bool standby = r[i].variable[0] == '1';
        r[i].variable = t.variables[radio * 2 + (standby ? 1 : 0)].c_str();
        if (r[i].act == Act::Swap) r[i].also = t.variables[radio * 2 + 1].c_str();
    }
    const char* adf = "A:ADF ACTIVE FREQUENCY:1";
    const Family R = Family::Radios;
    // The set row writes the whole BCD32 argument unchanged, within the 32-bit unsigned range.
    r.push_back({"ADF_COMPLETE_SET", P::None, Act::PutArg, adf, 1, 0, 4294967295.0, "frequency adf bcd32", nullptr,
                 "frequency, BCD32 in Hz (0x00345500 is 345.5 kHz)", R});
    // Each row moves one decimal digit of the value in hertz, by ±1 with base 10, wrapping within
    // that digit.
    for (const auto& [name, place, by] :
         {std::tuple{"ADF_100_INC", 100e3, 1.0}, std::tuple{"ADF_100_DEC", 100e3, -1.0},
          std::tuple{"ADF_10_INC", 10e3, 1.0}, std::tuple{"ADF_10_DEC", 10e3, -1.0},
          std::tuple{"ADF_1_INC", 1e3, 1.0}, std::tuple{"ADF_1_DEC", 1e3, -1.0}})
        r.push_back({name, P::None, Act::Digit, adf, place, by, 10, "hertz", nullptr, "none", R});
    const char* code = "A:TRANSPONDER CODE:1";
    r.push_back({"XPNDR_SET", P::None, Act::PutArg, code, 1, 0, 0xFFFF, "bco16", nullptr,
                 "code, BCO16 (0x1200 is 1200)", R});
    // The place, step and base 8 are used by the Digit branch in ApplyKeyEvent.
    for (const auto& [name, place, by] :
         {std::tuple{"XPNDR_1000_INC", 1000.0, 1.0}, std::tuple{"XPNDR_1000_DEC", 1000.0, -1.0},
          std::tuple{"XPNDR_100_INC", 100.0, 1.0}, std::tuple{"XPNDR_100_DEC", 100.0, -1.0},
          std::tuple{"XPNDR_10_INC", 10.0, 1.0}, std::tuple{"XPNDR_10_DEC", 10.0, -1.0},
          std::tuple{"XPNDR_1_INC", 1.0, 1.0}, std::tuple{"XPNDR_1_DEC", 1.0, -1.0}})
        r.push_back({name, P::None, Act::Digit, code, place, by, 8, "number", nullptr, "none", R});

    // The generated names, in the order their rows were added.
    std::size_t next = 0;
    // Only rows added with a null name take a generated name. Switch rows and literal rows already
    // have one, so the counts match only if every null-named row pushed a name.
    for (Row& row : r)
        if (row.name == nullptr) row.name = t.names[next++].c_str();
    return t;
}

const Table& TheTable() {
    // The table is built on the first call and kept for the life of the program. Every name and
    // variable pointer handed out refers into it.
    static const Table table = Build();
    return table;
}

// This is an exact, case-sensitive linear search, and the first matching row wins. Callers pass
// the name through KeyEventKey first.
const Row* FindRow(const std::string& key) {
    for (const Row& row : TheTable().rows)
        if (key == row.name) return &row;
    return nullptr;
}

const char* FamilyName(Family family) {
    switch (family) {
    case Family::Electrical:
        return "electrical";
    case Family::Engine:
        return "engine";
    case Family::Controls:
        return "flight controls";
    case Family::Gear:
        return "gear";
    case Family::Exits:
        return "exits";
    case Family::Autopilot:
        return "autopilot";
    case Family::Radios:
        return "radios";
    }
    // This return is reached only for a value outside the enumerators.
    return "";
}

// The second variable takes the same value except for Swap, where also is the partner to trade
// with.
void Write(SimState& state, const Row& row, double value) {
    ModelWrite(state, row.variable, value, row.unit);
    if (row.also != nullptr && row.act != Act::Swap) ModelWrite(state, row.also, value, row.unit);
}

// The key's position from its three switches.
int MagnetoPosition(const SimState& state) {
    const bool left = ModelRead(state, "A:RECIP ENG LEFT MAGNETO:1", "bool") != 0;
    const bool right = ModelRead(state, "A:RECIP ENG RIGHT MAGNETO:1", "bool") != 0;
    if (left && right) return ModelRead(state, "A:GENERAL ENG STARTER:1", "bool") != 0 ? 4 : 3;
    return left ? 2 : right ? 1 : 0;
}

void SetMagneto(SimState& state, double position) {
    // NaN or infinity gives 0. Otherwise the value is clamped to 0 to 4 and truncated, so 2.7
    // gives 2 (left), 5 gives 4 and -1 gives 0.
    const int p = std::isfinite(position) ? static_cast<int>(std::clamp(position, 0.0, 4.0)) : 0;
    // Position 3 sets both magnetos and clears the starter. Position 4 also sets the starter.
    ModelWrite(state, "A:RECIP ENG LEFT MAGNETO:1", p == 2 || p >= 3 ? 1 : 0, "bool");
    ModelWrite(state, "A:RECIP ENG RIGHT MAGNETO:1", p == 1 || p >= 3 ? 1 : 0, "bool");
    ModelWrite(state, "A:GENERAL ENG STARTER:1", p == 4 ? 1 : 0, "bool");
}

void SetFlaps(SimState& state, const AircraftModel& model, double fraction) {
    // Rounding and the floor of 1 keep the index and notch arithmetic from dividing by zero or by
    // a fraction.
    const double notches = std::max(1.0, std::round(model.settings.flapsNotches));
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
    ModelWrite(state, "A:FLAPS HANDLE PERCENT", fraction, "percent over 100");
    // With three notches, a fraction of 0.5 gives round(1.5), which is index 2.
    ModelWrite(state, "A:FLAPS HANDLE INDEX", std::round(fraction * notches), "number");
}

// This wraps into the inclusive integer range lo to hi. The outer fmod after adding span turns
// negative remainders positive. Wrap(137,118,136) gives 118 and Wrap(117,118,136) gives 136.
double Wrap(double value, double lo, double hi) {
    const double span = hi - lo + 1;
    return lo + std::fmod(std::fmod(value - lo, span) + span, span);
}

} // namespace

// ASCII letters are uppercased before the check, so "key_gear_up" becomes "GEAR_UP". Only one
// leading "KEY_" is removed.
std::string KeyEventKey(const std::string& name) {
    std::string key;
    for (const char c : name) key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (key.rfind("KEY_", 0) == 0) key = key.substr(4);
    return key;
}

bool IsModelledKeyEvent(const std::string& name) { return FindRow(KeyEventKey(name)) != nullptr; }

// Each call builds a fresh vector. Its name and variable pointers refer into the static table.
std::vector<KeyEventInfo> KeyEventTable() {
    std::vector<KeyEventInfo> table;
    for (const Row& row : TheTable().rows)
        table.push_back({row.name, row.part, row.variable, row.argument, FamilyName(row.family)});
    return table;
}

// An unknown name returns false and changes nothing. Otherwise the row's branch runs and the
// result is true, even if the written value equals the old one.
bool ApplyKeyEvent(SimState& state, AircraftModel& model, const std::string& name, double argument) {
    const Row* found = FindRow(KeyEventKey(name));
    if (found == nullptr) return false;
    const Row& row = *found;
    // A NaN or infinite argument is treated as 0 by every branch that reads it.
    const double arg = std::isfinite(argument) ? argument : 0;
    // model.moving is indexed by the part's enum value. Rows with the None part mark nothing.
    if (row.part != AircraftPart::None) model.moving[static_cast<std::size_t>(row.part)] = true;
    // The starter turns from the bus.
    if (row.part == AircraftPart::Engine) model.moving[static_cast<std::size_t>(AircraftPart::Electrical)] = true;
    // The value is read before any write, because Toggle, Add, Swap, Whole, Fraction, Digit and
    // FlapsStep compute from it.
    const double now = ModelRead(state, row.variable, row.unit);
    switch (row.act) {
    case Act::Toggle:
        Write(state, row, now != 0 ? 0 : 1);
        break;
    case Act::Put:
        Write(state, row, row.amount);
        break;
    case Act::PutArg:
        // SPOILERS_SET with 16383 gives 1, and HEADING_BUG_SET with 400 is clamped to 359.
        Write(state, row, std::clamp(arg * row.amount, row.lo, row.hi));
        break;
    case Act::PutAxis:
        // An argument of 0 gives lo + 16383/32766 × (hi − lo), which is 50 for a 0 to 100 lever.
        // An argument of -16383 gives lo.
        Write(state, row, row.lo + (std::clamp(arg, -FULL, FULL) + FULL) / (2 * FULL) * (row.hi - row.lo));
        break;
    case Act::Add:
        Write(state, row, std::clamp(now + row.amount, row.lo, row.hi));
        break;
    case Act::Swap: {
        // The partner is read before either write so neither value is lost. Both writes go direct
        // rather than through Write.
        const double other = ModelRead(state, row.also, row.unit);
        ModelWrite(state, row.also, now, row.unit);
        ModelWrite(state, row.variable, other, row.unit);
        break;
    }
    case Act::Whole: {
        // Rounding to whole kHz first keeps floor from losing a MHz when a value such as 119.0 is
        // stored as a hair under it.
        const double kHz = std::round(now * 1000);
        const double whole = std::floor(kHz / 1000);
        // 118.275 becomes 119.275 with the kHz kept. At 136.275, _WHOLE_INC wraps to 118.275.
        Write(state, row, (Wrap(whole + row.amount, row.lo, row.hi) * 1000 + (kHz - whole * 1000)) / 1000);
        break;
    }
    case Act::Fraction: {
        const double kHz = std::round(now * 1000);
        const double whole = std::floor(kHz / 1000);
        // The kHz part wraps without carrying into the MHz: 118.975 + 25 gives 118.000. The MHz is
        // also brought back into lo to hi, so 117 becomes 136.
        const double fraction = Wrap(kHz - whole * 1000 + row.amount, 0, 999);
        Write(state, row, (Wrap(whole, row.lo, row.hi) * 1000 + fraction) / 1000);
        break;
    }
    case Act::Digit: {
        const double value = std::round(now);
        // For ADF_100_INC on 345500 Hz, the digit is floor(345500/100000) mod 10 = 3, next is 4,
        // and the result is 445500. From 945500 the digit wraps to 0, giving 45500.
        const double digit = std::fmod(std::floor(value / row.amount), row.hi);
        const double next = Wrap(digit + row.lo, 0, row.hi - 1);
        Write(state, row, value + (next - digit) * row.amount);
        break;
    }
    case Act::AllLights: {
        bool any = false;
        // If any light is on, all ten go off. Only when all are off do they all go on.
        for (const char* light : LIGHTS) any = any || ModelRead(state, light, "bool") != 0;
        for (const char* light : LIGHTS) ModelWrite(state, light, any ? 0 : 1, "bool");
        break;
    }
    case Act::Magneto:
        SetMagneto(state, row.amount);
        break;
    case Act::MagnetoArg:
        SetMagneto(state, arg);
        break;
    case Act::MagnetoStep:
        // The step starts from the position derived from the switches. Both (3) + 1 gives start
        // (4), a further + 1 stays at 4, and off − 1 stays at 0.
        SetMagneto(state, MagnetoPosition(state) + row.amount);
        break;
    case Act::FlapsTo:
        SetFlaps(state, model, row.amount);
        break;
    case Act::FlapsArg:
        // Negative arguments reach SetFlaps below 0 and are clamped to up.
        SetFlaps(state, model, arg / FULL);
        break;
    case Act::FlapsAxis:
        // -16383 gives up, 0 gives half and 16383 gives full.
        SetFlaps(state, model, (std::clamp(arg, -FULL, FULL) + FULL) / (2 * FULL));
        break;
    case Act::FlapsNotch:
    case Act::FlapsStep: {
        const double notches = std::max(1.0, std::round(model.settings.flapsNotches));
        // FlapsStep rounds the current handle to a notch before stepping. With three notches,
        // 0.333 rounds to notch 1, plus 1 gives notch 2, which writes 0.667.
        const double index = row.act == Act::FlapsNotch ? row.amount : std::round(now * notches) + row.amount;
        SetFlaps(state, model, std::clamp(index, 0.0, notches) / notches);
        break;
    }
    case Act::Exit: {
        // The argument is truncated and clamped to 1 to 16, then made zero-based. Both 0 and 1
        // select exit 0, and 3 selects exit 2.
        const auto exit = static_cast<std::int32_t>(std::clamp(std::trunc(arg), 1.0, 16.0)) - 1;
        const auto target = model.exitTargets.find(exit);
        // A pending target is used before the variable, so a second press before the exit arrives
        // reverses the target rather than reading the half-moved exit.
        const double open = target != model.exitTargets.end()
                                ? target->second
                                : ModelRead(state, "A:EXIT OPEN:" + std::to_string(exit), "percent over 100");
        model.exitTargets[exit] = open >= 0.5 ? 0 : 1;
        break;
    }
    case Act::AutoStart:
        ModelWrite(state, "A:ELECTRICAL MASTER BATTERY", 1, "bool");
        ModelWrite(state, "A:GENERAL ENG MASTER ALTERNATOR:1", 1, "bool");
        ModelWrite(state, "A:GENERAL ENG FUEL PUMP SWITCH:1", 1, "bool");
        ModelWrite(state, "A:GENERAL ENG MIXTURE LEVER POSITION:1", 100, "percent");
        SetMagneto(state, 4);
        // The flag is kept on the model; this branch only sets it, and AutoShutdown clears it.
        model.autoStarting = true;
        break;
    case Act::AutoShutdown:
        // Shutdown cuts fuel and the key but leaves the battery and alternator as they were.
        ModelWrite(state, "A:GENERAL ENG MIXTURE LEVER POSITION:1", 0, "percent");
        ModelWrite(state, "A:GENERAL ENG FUEL PUMP SWITCH:1", 0, "bool");
        SetMagneto(state, 0);
        model.autoStarting = false;
        break;
    }
    return true;
}

} // namespace xmlgauge
