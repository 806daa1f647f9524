// The aircraft beneath the panel: one row per key event (the variable before and after it), then the
// model over time (the gear half way at half its transit, an auto start reaching idle, a run-down,
// the bus), the scenario's ramps and holds over the model, and events with wild arguments.
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "gaugebench/simmodel/sim_model.h"

namespace {

using namespace xmlgauge;

constexpr double DT = 1.0 / 18; // one update

double Read(SimState& state, const std::string& name, const char* unit) {
    double value = 0;
    std::string error;
    EXPECT_TRUE(ReadSimVariable(state, 'A', name, unit, value, error)) << error;
    return value;
}

void Set(SimState& state, const std::string& name, double value, const char* unit) {
    std::string error;
    ASSERT_TRUE(SetSimValue(state, 'A', VariableKey(name), value, unit, error)) << error;
}

struct EventRow {
    const char* event;
    double argument;
    const char* variable;
    const char* unit;
    double before; // NaN: the variable is not set before the event
    double after;
};

const double UNSET = std::nan("");

const EventRow EVENTS[] = {
    // Electrical: switches toggle, set and follow their argument.
    {"TOGGLE_MASTER_BATTERY", 0, "ELECTRICAL MASTER BATTERY", "bool", UNSET, 1},
    {"toggle_master_battery", 0, "ELECTRICAL MASTER BATTERY", "bool", 1, 0},
    {"KEY_MASTER_BATTERY_ON", 0, "ELECTRICAL MASTER BATTERY", "bool", 0, 1},
    {"TOGGLE_ALTERNATOR1", 0, "GENERAL ENG MASTER ALTERNATOR:1", "bool", 0, 1},
    {"TOGGLE_AVIONICS_MASTER", 0, "AVIONICS MASTER SWITCH", "bool", 0, 1},
    {"AVIONICS_MASTER_SET", 0, "AVIONICS MASTER SWITCH", "bool", 1, 0},
    {"STROBES_SET", 1, "LIGHT STROBE", "bool", 0, 1},
    {"TOGGLE_BEACON_LIGHTS", 0, "LIGHT BEACON", "bool", 0, 1},
    {"LANDING_LIGHTS_OFF", 0, "LIGHT LANDING", "bool", 1, 0},
    {"ALL_LIGHTS_TOGGLE", 0, "LIGHT CABIN", "bool", 0, 1},
    {"PITOT_HEAT_TOGGLE", 0, "PITOT HEAT", "bool", 0, 1},
    {"FUEL_PUMP", 0, "GENERAL ENG FUEL PUMP SWITCH:1", "bool", 0, 1},
    // Engine controls: levers in percent from 0-16383, full, cut and steps; the key.
    {"THROTTLE_SET", 16383, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 0, 100},
    {"THROTTLE1_SET", 8191.5, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 0, 50},
    {"THROTTLE_CUT", 0, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 60, 0},
    {"THROTTLE_INCR", 0, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 98, 100},
    {"AXIS_THROTTLE_SET", 0, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 0, 50},
    {"MIXTURE_RICH", 0, "GENERAL ENG MIXTURE LEVER POSITION:1", "percent", 0, 100},
    {"MIXTURE_DECR", 0, "GENERAL ENG MIXTURE LEVER POSITION:1", "percent", 2, 0},
    {"PROP_PITCH_HI", 0, "GENERAL ENG PROPELLER LEVER POSITION:1", "percent", 0, 100},
    {"MAGNETO_BOTH", 0, "RECIP ENG LEFT MAGNETO:1", "bool", 0, 1},
    {"MAGNETO_RIGHT", 0, "RECIP ENG LEFT MAGNETO:1", "bool", 1, 0},
    {"MAGNETO_START", 0, "GENERAL ENG STARTER:1", "bool", 0, 1},
    {"MAGNETO_SET", 2, "RECIP ENG LEFT MAGNETO:1", "bool", 0, 1},
    {"TOGGLE_STARTER1", 0, "GENERAL ENG STARTER:1", "bool", 0, 1},
    {"ENGINE_AUTO_SHUTDOWN", 0, "GENERAL ENG MIXTURE LEVER POSITION:1", "percent", 100, 0},
    // Flight controls: the flaps handle in notches, spoilers, parking brake, trims.
    {"FLAPS_DOWN", 0, "FLAPS HANDLE INDEX", "number", 0, 3},
    {"FLAPS_INCR", 0, "FLAPS HANDLE PERCENT", "percent", 0, 100.0 / 3},
    {"FLAPS_DECR", 0, "FLAPS HANDLE PERCENT", "percent", 0, 0},
    {"FLAPS_SET", 16383, "FLAPS HANDLE PERCENT", "percent", 0, 100},
    {"FLAPS_2", 0, "FLAPS HANDLE INDEX", "number", 0, 2},
    {"SPOILERS_TOGGLE", 0, "SPOILERS HANDLE POSITION", "percent", 0, 100},
    {"PARKING_BRAKES", 0, "BRAKE PARKING INDICATOR", "bool", 0, 1},
    {"ELEV_TRIM_UP", 0, "ELEVATOR TRIM PCT", "percent", 0, 1},
    {"ELEVATOR_TRIM_SET", -16383, "ELEVATOR TRIM PCT", "percent", 0, -100},
    // Gear: the handle.
    {"GEAR_TOGGLE", 0, "GEAR HANDLE POSITION", "bool", 1, 0},
    {"GEAR_DOWN", 0, "GEAR HANDLE POSITION", "bool", 0, 1},
    {"GEAR_SET", 0, "GEAR HANDLE POSITION", "bool", 1, 0},
    // Autopilot: master and modes, the bug and the selected altitude.
    {"AP_MASTER", 0, "AUTOPILOT MASTER", "bool", 0, 1},
    {"AP_HDG_HOLD_ON", 0, "AUTOPILOT HEADING LOCK", "bool", 0, 1},
    {"AP_ALT_HOLD", 0, "AUTOPILOT ALTITUDE LOCK", "bool", 1, 0},
    {"HEADING_BUG_SET", 270, "AUTOPILOT HEADING LOCK DIR", "degrees", 0, 270},
    {"AP_ALT_VAR_INC", 0, "AUTOPILOT ALTITUDE LOCK VAR", "feet", 3000, 3100},
    // Radios: packed arguments, whole and fraction steps of the standby frequency, digits.
    {"COM_RADIO_SET", 0x2345, "COM ACTIVE FREQUENCY:1", "mhz", 118, 123.45},
    {"COM_STBY_RADIO_SET", 0x1870, "COM STANDBY FREQUENCY:1", "mhz", 118, 118.7},
    {"COM_RADIO_WHOLE_INC", 0, "COM STANDBY FREQUENCY:1", "mhz", 136.5, 118.5},
    {"COM_RADIO_FRACT_INC", 0, "COM STANDBY FREQUENCY:1", "mhz", 121.975, 121.0},
    {"COM_RADIO_FRACT_DEC", 0, "COM STANDBY FREQUENCY:1", "mhz", 121.5, 121.475},
    {"NAV1_RADIO_WHOLE_DEC", 0, "NAV STANDBY FREQUENCY:1", "mhz", 108.5, 117.5},
    {"NAV2_RADIO_SET", 0x1030, "NAV ACTIVE FREQUENCY:2", "mhz", 108, 110.3},
    {"ADF_COMPLETE_SET", 0x00345500, "ADF ACTIVE FREQUENCY:1", "khz", 0, 345.5},
    {"ADF_100_INC", 0, "ADF ACTIVE FREQUENCY:1", "khz", 350, 450},
    {"ADF_1_DEC", 0, "ADF ACTIVE FREQUENCY:1", "khz", 350, 359},
    {"XPNDR_SET", 0x7000, "TRANSPONDER CODE:1", "number", 1200, 7000},
    {"XPNDR_1000_INC", 0, "TRANSPONDER CODE:1", "number", 7700, 700},
    {"XPNDR_1_DEC", 0, "TRANSPONDER CODE:1", "number", 1200, 1207},
    // Wild arguments: held within the variable's range, NaN as 0.
    {"THROTTLE_SET", 1e300, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 0, 100},
    {"THROTTLE_SET", -5, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 50, 0},
    {"FLAPS_SET", std::nan(""), "FLAPS HANDLE PERCENT", "percent", 50, 0},
    {"MAGNETO_SET", 1e9, "GENERAL ENG STARTER:1", "bool", 0, 1},
};

class KeyEvents : public testing::TestWithParam<EventRow> {};

TEST_P(KeyEvents, MoveTheirVariable) {
    const EventRow& row = GetParam();
    SimState state;
    AircraftModel model;
    if (!std::isnan(row.before)) Set(state, row.variable, row.before, row.unit);
    ASSERT_TRUE(ApplyKeyEvent(state, model, row.event, row.argument));
    EXPECT_NEAR(Read(state, row.variable, row.unit), row.after, 1e-6) << row.event << " " << row.argument;
}

std::string EventName(const testing::TestParamInfo<EventRow>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char* c = info.param.event; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyEvents, testing::ValuesIn(EVENTS), EventName);

TEST(KeyEventTable, NamesAreUniqueAndKnownOnesOnly) {
    std::set<std::string> names;
    for (const KeyEventInfo& info : KeyEventTable()) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_TRUE(IsModelledKeyEvent(info.name));
        EXPECT_EQ(std::string(info.variable).rfind("A:", 0), 0u) << info.name;
    }
    SimState state;
    AircraftModel model;
    EXPECT_FALSE(ApplyKeyEvent(state, model, "TOGGLE_FLIGHT_DIRECTOR_OF_NOTHING", 0));
    EXPECT_FALSE(ApplyKeyEvent(state, model, "", 0));
    EXPECT_TRUE(state.values.empty());
}

// Steps the model for `seconds` from update `from`; the update reached.
std::int32_t Fly(SimState& state, AircraftModel& model, double seconds, std::int32_t from = 0) {
    const auto updates = static_cast<std::int32_t>(std::lround(seconds * 18));
    for (std::int32_t u = from; u < from + updates; ++u) StepAircraft(state, model, u, DT);
    return from + updates;
}

TEST(AircraftModel, GearIsHalfWayAtHalfItsTransit) {
    SimState state;
    AircraftModel model;
    Set(state, "GEAR HANDLE POSITION", 1, "bool");
    Set(state, "GEAR TOTAL PCT EXTENDED", 100, "percent");
    ASSERT_TRUE(ApplyKeyEvent(state, model, "GEAR_UP", 0));
    Fly(state, model, model.settings.gearTransit / 2);
    EXPECT_NEAR(Read(state, "GEAR TOTAL PCT EXTENDED", "percent"), 50, 1e-6);
    EXPECT_NEAR(Read(state, "GEAR LEFT POSITION", "percent over 100"), 0.5, 1e-6);
    Fly(state, model, model.settings.gearTransit);
    EXPECT_EQ(Read(state, "GEAR TOTAL PCT EXTENDED", "percent"), 0);
}

TEST(AircraftModel, FlapsAndExitsTakeTheirTime) {
    SimState state;
    AircraftModel model;
    model.settings.flapsTravel = 9;
    ASSERT_TRUE(ApplyKeyEvent(state, model, "FLAPS_DOWN", 0));
    ASSERT_TRUE(ApplyKeyEvent(state, model, "TOGGLE_AIRCRAFT_EXIT", 1));
    Fly(state, model, 3);
    EXPECT_NEAR(Read(state, "TRAILING EDGE FLAPS LEFT PERCENT", "percent"), 100.0 / 3, 1e-6);
    EXPECT_NEAR(Read(state, "EXIT OPEN:0", "percent"), 75, 1e-6);
    EXPECT_NEAR(Read(state, "CANOPY OPEN", "percent"), 75, 1e-6);
    // Shut again halfway: it turns back from where it is.
    ASSERT_TRUE(ApplyKeyEvent(state, model, "TOGGLE_AIRCRAFT_EXIT", 0));
    Fly(state, model, 1, 54);
    EXPECT_NEAR(Read(state, "EXIT OPEN:0", "percent"), 50, 1e-6);
}

TEST(AircraftModel, AutoStartReachesIdleAndShutdownRunsDown) {
    SimState state;
    AircraftModel model;
    ASSERT_TRUE(ApplyKeyEvent(state, model, "ENGINE_AUTO_START", 0));
    Fly(state, model, 0.5);
    EXPECT_EQ(Read(state, "GENERAL ENG COMBUSTION:1", "bool"), 0); // cranking
    EXPECT_GT(Read(state, "GENERAL ENG RPM:1", "rpm"), 100);
    std::int32_t u = Fly(state, model, 10, 9);
    EXPECT_EQ(Read(state, "GENERAL ENG COMBUSTION:1", "bool"), 1);
    EXPECT_EQ(Read(state, "GENERAL ENG STARTER:1", "bool"), 0); // the key back to BOTH
    EXPECT_NEAR(Read(state, "GENERAL ENG RPM:1", "rpm"), model.settings.idleRpm, 5);
    EXPECT_NEAR(Read(state, "ELECTRICAL MAIN BUS VOLTAGE", "volts"), model.settings.alternatorVolts, 1e-9);
    // Full throttle: towards the maximum.
    ASSERT_TRUE(ApplyKeyEvent(state, model, "THROTTLE_FULL", 0));
    u = Fly(state, model, 10, u);
    EXPECT_NEAR(Read(state, "PROP RPM:1", "rpm"), model.settings.maxRpm, 5);
    ASSERT_TRUE(ApplyKeyEvent(state, model, "ENGINE_AUTO_SHUTDOWN", 0));
    Fly(state, model, 1, u);
    EXPECT_EQ(Read(state, "GENERAL ENG COMBUSTION:1", "bool"), 0);
    const double runningDown = Read(state, "GENERAL ENG RPM:1", "rpm");
    EXPECT_GT(runningDown, 100);
    EXPECT_LT(runningDown, model.settings.maxRpm);
    Fly(state, model, 30, u + 18);
    EXPECT_EQ(Read(state, "GENERAL ENG RPM:1", "rpm"), 0);
    EXPECT_NEAR(Read(state, "ELECTRICAL MAIN BUS VOLTAGE", "volts"), model.settings.batteryVolts, 1e-9);
}

TEST(AircraftModel, NoStartWithoutBatteryMixtureOrFuel) {
    struct Case {
        const char* name;
        const char* variable;
        const char* unit;
    };
    for (const Case& c : {Case{"battery", "ELECTRICAL MASTER BATTERY", "bool"},
                          Case{"mixture", "GENERAL ENG MIXTURE LEVER POSITION:1", "percent"},
                          Case{"fuel", "FUEL TOTAL QUANTITY", "gallons"}}) {
        SimState state;
        AircraftModel model;
        ASSERT_TRUE(ApplyKeyEvent(state, model, "ENGINE_AUTO_START", 0));
        Set(state, c.variable, 0, c.unit);
        Fly(state, model, 10);
        EXPECT_EQ(Read(state, "GENERAL ENG COMBUSTION:1", "bool"), 0) << c.name;
    }
}

TEST(AircraftModel, PartsNoEventReachedStandStill) {
    SimState state;
    AircraftModel model;
    Set(state, "GEAR HANDLE POSITION", 1, "bool");
    Set(state, "GEAR TOTAL PCT EXTENDED", 30, "percent");
    Set(state, "GENERAL ENG COMBUSTION:1", 1, "bool");
    ASSERT_TRUE(ApplyKeyEvent(state, model, "COM_RADIO_SET", 0x2000));
    Fly(state, model, 5);
    EXPECT_EQ(Read(state, "GEAR TOTAL PCT EXTENDED", "percent"), 30);
    EXPECT_EQ(Read(state, "GENERAL ENG COMBUSTION:1", "bool"), 1);
}

TEST(Drives, RampStepsEveryUpdateThenTheModelGoesOn) {
    SimState state;
    AircraftModel model;
    ASSERT_TRUE(ApplyKeyEvent(state, model, "GEAR_UP", 0));
    Set(state, "GEAR TOTAL PCT EXTENDED", 0, "percent");
    StartRamp(state, model, "A:GEAR TOTAL PCT EXTENDED", 1.0, 10, 18);
    for (std::int32_t u = 10; u <= 28; ++u) {
        StepAircraft(state, model, u, DT);
        EXPECT_NEAR(Read(state, "GEAR TOTAL PCT EXTENDED", "percent"), 100.0 * (u - 10) / 18, 1e-9) << u;
    }
    // The handle is up: the model takes the gear back from the ramp's end.
    StepAircraft(state, model, 29, DT);
    EXPECT_NEAR(Read(state, "GEAR TOTAL PCT EXTENDED", "percent"), 100 - 100 * DT / model.settings.gearTransit,
                1e-9);
}

TEST(Drives, HoldKeepsTheScenariosValueUntilReleased) {
    SimState state;
    AircraftModel model;
    ASSERT_TRUE(ApplyKeyEvent(state, model, "ENGINE_AUTO_SHUTDOWN", 0));
    Set(state, "GENERAL ENG RPM:1", 2400, "rpm");
    HoldVariable(state, model, "A:GENERAL ENG RPM:1", true);
    std::int32_t u = Fly(state, model, 2);
    EXPECT_EQ(Read(state, "GENERAL ENG RPM:1", "rpm"), 2400);
    // A set while held: the hold keeps the new value; a ramp drives it, then the hold keeps its end.
    Set(state, "GENERAL ENG RPM:1", 1000, "rpm");
    NoteScenarioSet(state, model, "A:GENERAL ENG RPM:1");
    u = Fly(state, model, 1, u);
    EXPECT_NEAR(Read(state, "GENERAL ENG RPM:1", "rpm"), 1000, 1e-9);
    StartRamp(state, model, "A:GENERAL ENG RPM:1", ToBaseUnit(*FindUnit("rpm"), 2000), u, 9);
    u = Fly(state, model, 2, u);
    EXPECT_NEAR(Read(state, "GENERAL ENG RPM:1", "rpm"), 2000, 1e-9);
    HoldVariable(state, model, "A:GENERAL ENG RPM:1", false);
    Fly(state, model, 1, u);
    EXPECT_LT(Read(state, "GENERAL ENG RPM:1", "rpm"), 2000);
}

TEST(ModelSettings, EveryEntryHasItsFieldAndReason) {
    const ModelSettings defaults;
    for (const ModelSetting& s : ModelSettingTable()) {
        EXPECT_EQ(FindModelSetting(s.name), &s);
        EXPECT_GE(defaults.*s.field, s.min) << s.name;
        EXPECT_LE(defaults.*s.field, s.max) << s.name;
        EXPECT_GT(std::string(s.why).size(), 10u) << s.name;
    }
    EXPECT_EQ(FindModelSetting("warp_drive"), nullptr);
}

} // namespace
