// The simulator's side of a gauge's variables as the bench plays it: A: and C: variables that a
// scenario sets (each holding one value in the base unit of its dimension, read in any unit of that
// dimension), the native units of the common simulation variables, and the clock and settings
// read as E: and P: variables (local and zulu time, the date, the units of measure).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gaugebench/simmodel/units.h"

namespace xmlgauge {

// The native unit of a simulation variable of the SDK's variable table (the name without its
// ":index", upper case, single blanks), or null for one the table does not hold.
const UnitInfo* NativeUnit(const std::string& name);
// "GENERAL ENG COMBUSTION:1" gives "GENERAL ENG COMBUSTION".
std::string WithoutIndex(const std::string& name);
// A variable's name as the bench keeps it: upper case, single blanks.
std::string VariableKey(const std::string& name);

struct SimValue {
    double base = 0;                // in the base unit of its dimension
    const UnitInfo* unit = nullptr; // the unit it was set in, or its native unit; null: not yet known
};

struct SimState {
    std::map<std::string, SimValue, std::less<>> values; // "A:NAME", "C:MODULE:NAME"
    std::set<std::string> unsetRead;                     // read before the scenario set them
    std::vector<std::string> notes;                      // said once each, after the run
    std::set<std::string> noted;
    // The clock: local date and time in seconds since 1970-01-01 at simulation time 0, and the
    // zone offset (zulu = local + offset).
    double localAtStart = 0;
    double zoneOffset = 0;
    double unitsOfMeasure = 0; // P:UNITS OF MEASURE: 0 English, 1 metric with feet, 2 metric
    // Time: the run's (absolute) and the simulation's (which stands still while paused), in seconds.
    double absoluteSeconds = 0;
    double simulationSeconds = 0;

    SimState();
};

// The clock's defaults: 2006-10-13 12:00:00 local, zone offset 0, English units.
constexpr std::int32_t DEFAULT_YEAR = 2006, DEFAULT_MONTH = 10, DEFAULT_DAY = 13;
constexpr double DEFAULT_LOCAL_TIME = 12 * 3600.0;

// `set A:NAME VALUE [UNIT]` and `set C:...`: the value in `unitName` (empty: the variable's native
// unit; for a variable outside the table the unit of its first read). False with a message naming
// both sides for a unit of another dimension than the variable's.
bool CheckSimUnit(char kind, const std::string& key, const std::string& unitName, std::string& error);
bool SetSimValue(SimState& state, char kind, const std::string& key, double value, const std::string& unitName,
                 std::string& error);
// `set E:LOCAL TIME 14:30`, `set P:UNITS OF MEASURE 2`: false for a name the clock does not have.
bool IsSettableClockVariable(const std::string& key);
bool SetClockValue(SimState& state, const std::string& key, double value, const std::string& unitName,
                   std::string& error);

// The unit name that reads a variable in its own unit (a script's unknown unit is read so).
inline constexpr const char* OWN_UNIT = "*";

// A read of an A:, C:, E: or P: variable (`kind`, and its name as written) in the unit a script asks
// for. A read without a unit gives 0, as in the simulator. A unit of another dimension than the
// variable's reads its number converted as it stands: true, with `error` saying so.
bool ReadSimVariable(SimState& state, char kind, const std::string& name, const std::string& unitName,
                     double& value, std::string& error);

// The E:/P: names the clock answers, for messages and the documentation.
const std::vector<std::string>& ClockVariableNames();

} // namespace xmlgauge
