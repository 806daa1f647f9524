// Simulation variables, the clock and the conversions of their reads (see sim_vars.h).
#include "gaugebench/simmodel/sim_vars.h"

#include <cmath>
#include <cstdio>

namespace xmlgauge {

namespace {

std::string FormatValue(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The native units of common simulation variables, from the simulator SDK's variable table.
const std::map<std::string, std::string>& NativeUnits() {
    static const std::map<std::string, std::string> table = {
        {"ADF ACTIVE FREQUENCY", "frequency adf bcd32"},
        {"AILERON POSITION", "position"},
        {"AILERON TRIM PCT", "percent over 100"},
        {"AIRSPEED INDICATED", "knots"},
        {"AIRSPEED MACH", "mach"},
        {"AIRSPEED TRUE", "knots"},
        {"AMBIENT PRESSURE", "inches of mercury"},
        {"AMBIENT TEMPERATURE", "celsius"},
        {"AMBIENT WIND DIRECTION", "degrees"},
        {"AMBIENT WIND VELOCITY", "knots"},
        {"APU PCT RPM", "percent over 100"},
        {"ATTITUDE INDICATOR BANK DEGREES", "radians"},
        {"ATTITUDE INDICATOR PITCH DEGREES", "radians"},
        {"AUTOPILOT AIRSPEED HOLD", "bool"},
        {"AUTOPILOT AIRSPEED HOLD VAR", "knots"},
        {"AUTOPILOT ALTITUDE LOCK", "bool"},
        {"AUTOPILOT ALTITUDE LOCK VAR", "feet"},
        {"AUTOPILOT APPROACH HOLD", "bool"},
        {"AUTOPILOT ATTITUDE HOLD", "bool"},
        {"AUTOPILOT BACKCOURSE HOLD", "bool"},
        {"AUTOPILOT HEADING LOCK", "bool"},
        {"AUTOPILOT HEADING LOCK DIR", "degrees"},
        {"AUTOPILOT MASTER", "bool"},
        {"AUTOPILOT NAV1 LOCK", "bool"},
        {"AUTOPILOT VERTICAL HOLD", "bool"},
        {"AUTOPILOT VERTICAL HOLD VAR", "feet per minute"},
        {"AUTOPILOT YAW DAMPER", "bool"},
        {"AVIONICS MASTER SWITCH", "bool"},
        {"BAROMETER PRESSURE", "millibars"},
        {"BRAKE PARKING INDICATOR", "bool"},
        {"BRAKE PARKING POSITION", "position"},
        {"CANOPY OPEN", "percent over 100"},
        {"CIRCUIT GENERAL PANEL ON", "bool"},
        {"COM ACTIVE FREQUENCY", "frequency bcd16"},
        {"COM STANDBY FREQUENCY", "frequency bcd16"},
        {"ELECTRICAL AVIONICS BUS VOLTAGE", "volts"},
        {"ELECTRICAL MAIN BUS VOLTAGE", "volts"},
        {"ELECTRICAL MASTER BATTERY", "bool"},
        {"ELEVATOR POSITION", "position"},
        {"ELEVATOR TRIM PCT", "percent over 100"},
        {"ENG COMBUSTION", "bool"},
        {"ENG EXHAUST GAS TEMPERATURE", "rankine"},
        {"ENG N1 RPM", "rpm"},
        {"ENG N2 RPM", "rpm"},
        {"ENG ON FIRE", "bool"},
        {"ENG RPM ANIMATION PERCENT", "percent"},
        {"EXIT OPEN", "percent over 100"},
        {"FLAPS HANDLE INDEX", "number"},
        {"FLAPS HANDLE PERCENT", "percent over 100"},
        {"FUEL TOTAL QUANTITY", "gallons"},
        {"FUEL TOTAL QUANTITY WEIGHT", "pounds"},
        {"G FORCE", "gforce"},
        {"GEAR CENTER POSITION", "percent over 100"},
        {"GEAR HANDLE POSITION", "bool"},
        {"GEAR LEFT POSITION", "percent over 100"},
        {"GEAR POSITION", "enum"},
        {"GEAR RIGHT POSITION", "percent over 100"},
        {"GEAR TOTAL PCT EXTENDED", "percentage"},
        {"GENERAL ENG COMBUSTION", "bool"},
        {"GENERAL ENG FAILED", "bool"},
        {"GENERAL ENG FUEL PUMP SWITCH", "bool"},
        {"GENERAL ENG MASTER ALTERNATOR", "bool"},
        {"GENERAL ENG MIXTURE LEVER POSITION", "percent"},
        {"GENERAL ENG OIL PRESSURE", "psf"},
        {"GENERAL ENG OIL TEMPERATURE", "rankine"},
        {"GENERAL ENG PCT MAX RPM", "percent"},
        {"GENERAL ENG PROPELLER LEVER POSITION", "percent"},
        {"GENERAL ENG RPM", "rpm"},
        {"GENERAL ENG STARTER", "bool"},
        {"GENERAL ENG THROTTLE LEVER POSITION", "percent"},
        {"GROUND VELOCITY", "knots"},
        {"HEADING INDICATOR", "radians"},
        {"INDICATED ALTITUDE", "feet"},
        {"KOHLSMAN SETTING HG", "inches of mercury"},
        {"KOHLSMAN SETTING MB", "millibars"},
        {"LIGHT BEACON", "bool"},
        {"LIGHT CABIN", "bool"},
        {"LIGHT LANDING", "bool"},
        {"LIGHT LOGO", "bool"},
        {"LIGHT NAV", "bool"},
        {"LIGHT PANEL", "bool"},
        {"LIGHT RECOGNITION", "bool"},
        {"LIGHT STROBE", "bool"},
        {"LIGHT TAXI", "bool"},
        {"LIGHT WING", "bool"},
        {"NAV ACTIVE FREQUENCY", "mhz"},
        {"NAV STANDBY FREQUENCY", "mhz"},
        {"OVERSPEED WARNING", "bool"},
        {"PITOT HEAT", "bool"},
        {"PLANE ALTITUDE", "feet"},
        {"PLANE BANK DEGREES", "radians"},
        {"PLANE HEADING DEGREES MAGNETIC", "radians"},
        {"PLANE HEADING DEGREES TRUE", "radians"},
        {"PLANE LATITUDE", "radians"},
        {"PLANE LONGITUDE", "radians"},
        {"PLANE PITCH DEGREES", "radians"},
        {"PROP RPM", "rpm"},
        {"RADIO HEIGHT", "feet"},
        {"RECIP ENG LEFT MAGNETO", "bool"},
        {"RECIP ENG MANIFOLD PRESSURE", "psi"},
        {"RECIP ENG RIGHT MAGNETO", "bool"},
        {"RUDDER POSITION", "position"},
        {"RUDDER TRIM PCT", "percent over 100"},
        {"SIM ON GROUND", "bool"},
        {"SPOILERS ARMED", "bool"},
        {"SPOILERS HANDLE POSITION", "percent over 100"},
        {"STALL WARNING", "bool"},
        {"SURFACE TYPE", "enum"},
        {"TOTAL AIR TEMPERATURE", "celsius"},
        {"TOTAL WEIGHT", "pounds"},
        {"TRAILING EDGE FLAPS LEFT PERCENT", "percent over 100"},
        {"TRAILING EDGE FLAPS RIGHT PERCENT", "percent over 100"},
        {"TRANSPONDER CODE", "bco16"},
        {"TURB ENG N1", "percent"},
        {"TURB ENG N2", "percent"},
        {"VERTICAL SPEED", "feet per second"},
        {"WARNING FUEL", "bool"},
        {"WARNING LOW HEIGHT", "bool"},
        {"WARNING OIL PRESSURE", "bool"},
        {"WARNING VACUUM", "bool"},
        {"WARNING VOLTAGE", "bool"},
        {"WHEEL RPM", "rpm"},
    };
    return table;
}

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Dates far outside any flight are clamped, so that no arithmetic overflows.
constexpr double MAX_CLOCK_SECONDS = 1e13;

double Clamp(double v, double limit) {
    if (std::isnan(v)) return 0;
    return v > limit ? limit : v < -limit ? -limit : v;
}

struct ClockParts {
    double timeOfDay;
    std::int64_t year;
    unsigned month, day;
    std::int64_t days; // since 1970-01-01
};

ClockParts Split(double total) {
    ClockParts parts{};
    total = Clamp(total, MAX_CLOCK_SECONDS);
    parts.days = static_cast<std::int64_t>(std::floor(total / 86400));
    parts.timeOfDay = total - static_cast<double>(parts.days) * 86400;
    CivilFromDays(parts.days, parts.year, parts.month, parts.day);
    return parts;
}

double LocalNow(const SimState& s) { return s.localAtStart + s.simulationSeconds; }

// What the clock answers: the value and the unit it is in.
bool ClockValue(const SimState& s, const std::string& key, double& value, const UnitInfo*& unit) {
    const UnitInfo* seconds = FindUnit("seconds");
    const UnitInfo* number = FindUnit("number");
    unit = seconds;
    if (key == "ABSOLUTE TIME") {
        value = s.absoluteSeconds;
        return true;
    }
    if (key == "SIMULATION TIME") {
        value = s.simulationSeconds;
        return true;
    }
    if (key == "TIME ZONE OFFSET") {
        value = s.zoneOffset;
        return true;
    }
    if (key == "UNITS OF MEASURE") {
        value = s.unitsOfMeasure;
        unit = FindUnit("enum");
        return true;
    }
    const bool zulu = key.rfind("ZULU ", 0) == 0;
    const bool local = key.rfind("LOCAL ", 0) == 0;
    const ClockParts parts = Split(LocalNow(s) + (zulu ? s.zoneOffset : 0));
    if (key == "TIME OF DAY") {
        // 0 dawn, 1 day, 2 dusk, 3 night, from the local hour.
        const double hour = parts.timeOfDay / 3600;
        value = hour >= 5 && hour < 7 ? 0 : hour >= 7 && hour < 17 ? 1 : hour >= 17 && hour < 19 ? 2 : 3;
        unit = FindUnit("enum");
        return true;
    }
    if (!zulu && !local) return false;
    const std::string part = key.substr(zulu ? 5 : 6);
    unit = number;
    if (part == "TIME") {
        value = parts.timeOfDay;
        unit = seconds;
    } else if (part == "DAY OF MONTH") {
        value = parts.day;
    } else if (part == "MONTH OF YEAR") {
        value = parts.month;
    } else if (part == "YEAR") {
        value = static_cast<double>(parts.year);
    } else if (part == "DAY OF WEEK") {
        value = static_cast<double>(((parts.days % 7) + 11) % 7); // 0 Sunday; 1970-01-01 was a Thursday
    } else if (part == "DAY OF YEAR") {
        value = static_cast<double>(parts.days - DaysFromCivil(parts.year, 1, 1) + 1);
    } else {
        return false;
    }
    return true;
}

bool Convert(const std::string& shown, const UnitInfo* variableUnit, double base, const std::string& unitName,
             double& value, std::string& error) {
    if (unitName.empty()) {
        // The simulator gives 0 for a read without a unit; the lint warns of it (gauge-no-unit).
        value = 0;
        return true;
    }
    if (unitName == OWN_UNIT) {
        value = variableUnit != nullptr ? FromBaseUnit(*variableUnit, base) : base;
        return true;
    }
    const UnitInfo* asked = FindUnit(unitName);
    if (asked == nullptr) {
        error = "unknown unit '" + unitName + "' (nearest known: " + JoinNames(NearestUnits(unitName)) + ")";
        return false;
    }
    const bool plain = asked->dimension == Dimension::None || asked->dimension == Dimension::Text;
    value = FromBaseUnit(*asked, base);
    if (variableUnit != nullptr && !plain && asked->dimension != variableUnit->dimension) {
        // Real gauges read bool and enum variables in percent ((A:GEAR HANDLE POSITION, percent) 51 <),
        // which works in the simulator only if it converts the stored number as it stands: 1 reads 100.
        // The bench does so for every unit of another dimension, and says so with the read's answer.
        error = shown + " is in " + variableUnit->name + " (" + DimensionName(variableUnit->dimension) + "); '" +
                unitName + "' is a unit of " + DimensionName(asked->dimension) +
                ": its number is converted as if in " + BaseUnit(asked->dimension).name + " (" +
                FormatValue(base) + " reads " + FormatValue(value) + "); read it in " +
                JoinNames(UnitsOf(variableUnit->dimension)) + ", or set it in " + asked->name +
                " in the scenario if that is what it holds";
    }
    return true;
}

void NoteOnce(SimState& state, const std::string& key, const std::string& text) {
    if (state.noted.insert(key).second) state.notes.push_back(text);
}

} // namespace

SimState::SimState()
    : localAtStart(static_cast<double>(DaysFromCivil(DEFAULT_YEAR, DEFAULT_MONTH, DEFAULT_DAY)) * 86400 +
                   DEFAULT_LOCAL_TIME) {}

std::string VariableKey(const std::string& name) {
    std::string key = NormaliseUnitName(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::string WithoutIndex(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 >= name.size()) return name;
    for (std::size_t i = colon + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return name;
    return name.substr(0, colon);
}

const UnitInfo* NativeUnit(const std::string& name) {
    const auto found = NativeUnits().find(WithoutIndex(VariableKey(name)));
    return found == NativeUnits().end() ? nullptr : FindUnit(found->second);
}

bool CheckSimUnit(char kind, const std::string& key, const std::string& unitName, std::string& error) {
    if (unitName.empty()) return true;
    const UnitInfo* unit = FindUnit(unitName);
    if (unit == nullptr) {
        error = "unknown unit '" + unitName + "' (nearest known: " + JoinNames(NearestUnits(unitName)) + ")";
        return false;
    }
    const UnitInfo* native = kind == 'A' ? NativeUnit(key) : nullptr;
    // A bool or enum variable may be set in any unit: a gauge that reads it in percent is best served
    // by a scenario that sets it in percent.
    if (native != nullptr && unit->dimension != native->dimension && unit->dimension != Dimension::None &&
        native->dimension != Dimension::None) {
        error = std::string(1, kind) + ":" + key + " is in " + native->name + " (" +
                DimensionName(native->dimension) + "); '" + unitName + "' is a unit of " +
                DimensionName(unit->dimension) + " (units of " + DimensionName(native->dimension) + ": " +
                JoinNames(UnitsOf(native->dimension)) + ")";
        return false;
    }
    return true;
}

bool SetSimValue(SimState& state, char kind, const std::string& key, double value, const std::string& unitName,
                 std::string& error) {
    if (!CheckSimUnit(kind, key, unitName, error)) return false;
    const std::string full = std::string(1, kind) + ":" + key;
    SimValue& slot = state.values[full];
    const UnitInfo* native = kind == 'A' ? NativeUnit(key) : nullptr;
    const UnitInfo* unit = !unitName.empty() ? FindUnit(unitName) : native;
    // A plain-number unit on a variable with a dimension keeps the dimension: the value is taken
    // as the base unit's number, as the simulator stores it.
    if (unit != nullptr && native != nullptr && unit->dimension == Dimension::None) {
        slot.base = ToBaseUnit(*unit, value);
        slot.unit = native;
        return true;
    }
    slot.unit = unit;
    slot.base = unit != nullptr ? ToBaseUnit(*unit, value) : value;
    return true;
}

const std::vector<std::string>& ClockVariableNames() {
    static const std::vector<std::string> names = {
        "ABSOLUTE TIME",       "SIMULATION TIME", "LOCAL TIME",        "ZULU TIME",         "LOCAL DAY OF MONTH",
        "LOCAL MONTH OF YEAR", "LOCAL YEAR",      "LOCAL DAY OF WEEK", "LOCAL DAY OF YEAR", "ZULU DAY OF MONTH",
        "ZULU MONTH OF YEAR",  "ZULU YEAR",       "ZULU DAY OF WEEK",  "ZULU DAY OF YEAR",  "TIME ZONE OFFSET",
        "TIME OF DAY",         "UNITS OF MEASURE"};
    return names;
}

bool IsSettableClockVariable(const std::string& key) {
    if (key == "ABSOLUTE TIME" || key == "SIMULATION TIME" || key == "TIME OF DAY") return false;
    for (const std::string& name : ClockVariableNames())
        if (name == key) return true;
    return false;
}

bool SetClockValue(SimState& state, const std::string& key, double value, const std::string& unitName,
                   std::string& error) {
    if (!IsSettableClockVariable(key)) {
        error = "the clock has no settable " + key + " (it has LOCAL TIME, ZULU TIME, LOCAL YEAR, ...)";
        return false;
    }
    double v = Clamp(value, MAX_CLOCK_SECONDS);
    if (!unitName.empty()) {
        const UnitInfo* unit = FindUnit(unitName);
        if (unit == nullptr || (unit->dimension != Dimension::Time && unit->dimension != Dimension::None)) {
            error = "'" + unitName + "' is no unit of time (seconds, minutes, hours)";
            return false;
        }
        v = Clamp(ToBaseUnit(*unit, v), MAX_CLOCK_SECONDS);
    }
    if (key == "UNITS OF MEASURE") {
        state.unitsOfMeasure = v;
        return true;
    }
    if (key == "TIME ZONE OFFSET") {
        state.zoneOffset = v;
        return true;
    }
    const bool zulu = key.rfind("ZULU ", 0) == 0;
    const double shift = zulu ? state.zoneOffset : 0;
    ClockParts now = Split(LocalNow(state) + shift);
    const std::string part = key.substr(zulu ? 5 : 6);
    const auto whole = [&](double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); };
    double timeOfDay = now.timeOfDay;
    if (part == "TIME") {
        timeOfDay = v;
    } else if (part == "DAY OF MONTH" && whole(1, 31)) {
        now.day = static_cast<unsigned>(v);
    } else if (part == "MONTH OF YEAR" && whole(1, 12)) {
        now.month = static_cast<unsigned>(v);
    } else if (part == "YEAR" && whole(1, 9999)) {
        now.year = static_cast<std::int64_t>(v);
    } else if (part == "DAY OF YEAR" && whole(1, 366)) {
        now.month = 1;
        now.day = 1;
        timeOfDay += (v - 1) * 86400;
    } else {
        error = key + " cannot be set to " + std::to_string(v);
        return false;
    }
    const double total = static_cast<double>(DaysFromCivil(now.year, now.month, now.day)) * 86400 + timeOfDay;
    state.localAtStart = total - shift - state.simulationSeconds;
    return true;
}

bool ReadSimVariable(SimState& state, char kind, const std::string& name, const std::string& unitName,
                     double& value, std::string& error) {
    const std::string key = VariableKey(name);
    if (kind == 'E' || kind == 'P') {
        double v = 0;
        const UnitInfo* unit = nullptr;
        if (!ClockValue(state, key, v, unit)) {
            error = std::string("the bench has no ") + kind + ":" + name + " (it has " +
                    JoinNames(ClockVariableNames()) + ")";
            return false;
        }
        return Convert(std::string(1, kind) + ":" + key, unit, ToBaseUnit(*unit, v), unitName, value, error);
    }
    const std::string full = std::string(1, kind) + ":" + key;
    const auto found = state.values.find(full);
    if (found == state.values.end()) {
        // Reported after the run: the scenario sets these, and this one it never set.
        state.unsetRead.insert(full);
        value = 0;
        return true;
    }
    SimValue& slot = found->second;
    if (kind == 'C' && unitName.empty()) {
        // Another module's variable read without a unit: the number as the scenario set it.
        value = slot.unit != nullptr ? FromBaseUnit(*slot.unit, slot.base) : slot.base;
        return true;
    }
    if (slot.unit == nullptr && !unitName.empty()) {
        // Set without a unit and not in the table: the first read's unit is the one it holds.
        slot.unit = FindUnit(unitName);
        if (slot.unit != nullptr) {
            slot.base = ToBaseUnit(*slot.unit, slot.base);
            NoteOnce(state, full,
                     full +
                         " is not in the bench's table of simulation variables and the scenario set it "
                         "without a unit: its value was taken in " +
                         slot.unit->name + ", the unit of its first read");
        }
    }
    return Convert(full, slot.unit, slot.base, unitName, value, error);
}

} // namespace xmlgauge
