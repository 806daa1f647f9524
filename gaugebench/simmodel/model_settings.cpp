// The model's constants, each with its range and why its default was chosen (see aircraft_model.h).
#include "gaugebench/simmodel/aircraft_model.h"

namespace xmlgauge {

// Each entry binds a name to a ModelSettings member through a pointer to member, so a single table
// can read or set any of those fields by name. The two numbers are the range the file's header
// refers to, and they come before the unit and the reason. The table is built on the first call
// and kept. The flaps_notches minimum of 1 matches the floor that SetFlaps and the flaps notch
// branch in ApplyKeyEvent place on the notch count.
const std::vector<ModelSetting>& ModelSettingTable() {
    static const std::vector<ModelSetting> table = {
        {"gear_transit", &ModelSettings::gearTransit, 0.1, 120, "s",
         "a light single's electric gear takes some seconds to travel; long enough to hear a gear motor"},
        {"flaps_travel", &ModelSettings::flapsTravel, 0.1, 120, "s",
         "electric flaps of a light single run from up to full in about ten seconds"},
        {"flaps_notches", &ModelSettings::flapsNotches, 1, 10, "notches",
         "up, then 10, 20 and 30 degrees: three notches beyond up"},
        {"exit_transit", &ModelSettings::exitTransit, 0.1, 120, "s", "a door swung open by hand"},
        {"crank_rpm", &ModelSettings::crankRpm, 10, 2000, "rpm", "a starter turns a piston engine slowly"},
        {"starter_spin_up", &ModelSettings::starterSpinUp, 0.05, 30, "s",
         "the starter brings the engine to cranking speed within a second"},
        {"catch_seconds", &ModelSettings::catchSeconds, 0, 60, "s",
         "a warm engine catches after a second or two of cranking"},
        {"idle_rpm", &ModelSettings::idleRpm, 100, 20000, "rpm", "a light single idles near 700 rpm"},
        {"max_rpm", &ModelSettings::maxRpm, 200, 50000, "rpm", "a light single's red line is near 2700 rpm"},
        {"spool_up", &ModelSettings::spoolUp, 0.05, 60, "s",
         "a running engine answers the throttle within a couple of seconds"},
        {"spool_down", &ModelSettings::spoolDown, 0.05, 60, "s",
         "a piston engine runs down in a few seconds once it stops firing"},
        {"mixture_cutoff", &ModelSettings::mixtureCutoff, 0, 100, "%",
         "at idle cut-off the engine starves; a little mixture still runs it"},
        {"battery_volts", &ModelSettings::batteryVolts, 0, 1000, "V", "a 24 V battery"},
        {"alternator_volts", &ModelSettings::alternatorVolts, 0, 1000, "V",
         "the alternator holds the bus above the battery's voltage to charge it"},
        {"alternator_rpm", &ModelSettings::alternatorRpm, 0, 50000, "rpm",
         "the alternator charges from a little below idle"},
        {"starter_volts", &ModelSettings::starterVolts, 0, 1000, "V", "a flat battery does not turn the starter"},
    };
    return table;
}

// This is an exact, case-sensitive linear search over the table. It returns a pointer into the
// static table, or null for an unknown name.
const ModelSetting* FindModelSetting(const std::string& name) {
    for (const ModelSetting& setting : ModelSettingTable())
        if (name == setting.name) return &setting;
    return nullptr;
}

} // namespace xmlgauge
