// The model's step (see aircraft_model.h): each part that events have reached moves over the
// update's seconds, then the scenario's ramps and holds put their variables where they say.
#include "gaugebench/simmodel/aircraft_model.h"

#include <algorithm>
#include <cmath>

#include "gaugebench/simmodel/model_vars.h"

namespace xmlgauge {

double ModelRead(const SimState& state, std::string_view full, const UnitInfo* unit) {
    const auto found = state.values.find(full);
    if (found == state.values.end()) return 0;
    const SimValue& value = found->second;
    const double v = value.unit == nullptr || unit == nullptr ? value.base : FromBaseUnit(*unit, value.base);
    return std::isfinite(v) ? v : 0;
}

bool ModelKnows(const SimState& state, std::string_view full) {
    return state.values.find(full) != state.values.end();
}

void ModelWrite(SimState& state, std::string_view full, double value, const UnitInfo* unit) {
    auto found = state.values.find(full);
    if (found == state.values.end()) found = state.values.emplace(std::string(full), SimValue{}).first;
    SimValue& slot = found->second;
    if (slot.unit == nullptr) {
        const UnitInfo* native = full.substr(0, 2) == "A:" ? NativeUnit(std::string(full.substr(2))) : nullptr;
        slot.unit = native != nullptr ? native : unit;
    }
    slot.base = unit != nullptr ? ToBaseUnit(*unit, value) : value;
}

namespace {

const char* const BUS = "A:ELECTRICAL MAIN BUS VOLTAGE";
const char* const RPM = "A:GENERAL ENG RPM:1";

// The units the step reads and writes in, found once.
struct StepUnits {
    const UnitInfo* boolean = FindUnit("bool");
    const UnitInfo* percent = FindUnit("percent");
    const UnitInfo* fraction = FindUnit("percent over 100");
    const UnitInfo* rpm = FindUnit("rpm");
    const UnitInfo* volts = FindUnit("volts");
    const UnitInfo* gallons = FindUnit("gallons");
};
const StepUnits& Units() {
    static const StepUnits units;
    return units;
}

// Moves `value` towards `target` by at most `step`.
double Towards(double value, double target, double step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

bool Moving(const AircraftModel& model, AircraftPart part) { return model.moving[static_cast<std::size_t>(part)]; }

void StepElectrical(SimState& state, const AircraftModel& model) {
    const StepUnits& u = Units();
    const ModelSettings& s = model.settings;
    const bool battery = ModelRead(state, "A:ELECTRICAL MASTER BATTERY", u.boolean) != 0;
    const bool charging = ModelRead(state, "A:GENERAL ENG MASTER ALTERNATOR:1", u.boolean) != 0 &&
                          ModelRead(state, RPM, u.rpm) >= s.alternatorRpm;
    // The alternator's field comes from the battery: no battery, no bus.
    const double bus = !battery ? 0 : charging ? s.alternatorVolts : s.batteryVolts;
    ModelWrite(state, BUS, bus, u.volts);
    const bool avionics = ModelRead(state, "A:AVIONICS MASTER SWITCH", u.boolean) != 0;
    ModelWrite(state, "A:ELECTRICAL AVIONICS BUS VOLTAGE", avionics ? bus : 0, u.volts);
}

void StepEngine(SimState& state, AircraftModel& model, double seconds) {
    const StepUnits& u = Units();
    const ModelSettings& s = model.settings;
    const double rpm = ModelRead(state, RPM, u.rpm);
    const bool starter = ModelRead(state, "A:GENERAL ENG STARTER:1", u.boolean) != 0 &&
                         ModelRead(state, BUS, u.volts) >= s.starterVolts;
    const bool ignition = ModelRead(state, "A:RECIP ENG LEFT MAGNETO:1", u.boolean) != 0 ||
                          ModelRead(state, "A:RECIP ENG RIGHT MAGNETO:1", u.boolean) != 0;
    // Fuel is there unless the scenario says the tanks are empty.
    const bool fuel =
        !ModelKnows(state, "A:FUEL TOTAL QUANTITY") || ModelRead(state, "A:FUEL TOTAL QUANTITY", u.gallons) > 0;
    const bool feeds = ignition && fuel &&
                       ModelRead(state, "A:GENERAL ENG MIXTURE LEVER POSITION:1", u.percent) > s.mixtureCutoff;
    bool running = ModelRead(state, "A:GENERAL ENG COMBUSTION:1", u.boolean) != 0 && feeds;
    if (!running && starter && feeds && rpm >= 0.8 * s.crankRpm) {
        model.cranked += seconds;
        running = model.cranked >= s.catchSeconds;
    } else if (!starter || !feeds) {
        model.cranked = 0;
    }
    if (running) model.cranked = 0;
    if (running && model.autoStarting) {
        // The auto start lets the key back from START to BOTH once the engine runs.
        ModelWrite(state, "A:GENERAL ENG STARTER:1", 0, u.boolean);
        model.autoStarting = false;
    }
    const double throttle =
        std::clamp(ModelRead(state, "A:GENERAL ENG THROTTLE LEVER POSITION:1", u.percent), 0.0, 100.0);
    const double target = running ? s.idleRpm + (s.maxRpm - s.idleRpm) * throttle / 100 : starter ? s.crankRpm : 0;
    const double tau = target < rpm ? s.spoolDown : running ? s.spoolUp : s.starterSpinUp;
    double next = rpm + (target - rpm) * (1 - std::exp(-seconds / tau));
    if (target == 0 && next < 1) next = 0;
    ModelWrite(state, RPM, next, u.rpm);
    ModelWrite(state, "A:PROP RPM:1", next, u.rpm);
    ModelWrite(state, "A:GENERAL ENG PCT MAX RPM:1", next / s.maxRpm * 100, u.percent);
    ModelWrite(state, "A:GENERAL ENG COMBUSTION:1", running ? 1 : 0, u.boolean);
    ModelWrite(state, "A:ENG COMBUSTION:1", running ? 1 : 0, u.boolean);
}

void StepGear(SimState& state, const AircraftModel& model, double seconds) {
    const StepUnits& u = Units();
    const double handle = ModelRead(state, "A:GEAR HANDLE POSITION", u.boolean);
    const double at = std::clamp(ModelRead(state, "A:GEAR TOTAL PCT EXTENDED", u.fraction), 0.0, 1.0);
    const double next = Towards(at, handle, seconds / model.settings.gearTransit);
    ModelWrite(state, "A:GEAR TOTAL PCT EXTENDED", next, u.fraction);
    for (const char* leg : {"A:GEAR LEFT POSITION", "A:GEAR RIGHT POSITION", "A:GEAR CENTER POSITION"})
        ModelWrite(state, leg, next, u.fraction);
}

void StepFlaps(SimState& state, const AircraftModel& model, double seconds) {
    const StepUnits& u = Units();
    const double handle = std::clamp(ModelRead(state, "A:FLAPS HANDLE PERCENT", u.fraction), 0.0, 1.0);
    const double step = seconds / model.settings.flapsTravel;
    for (const char* side : {"A:TRAILING EDGE FLAPS LEFT PERCENT", "A:TRAILING EDGE FLAPS RIGHT PERCENT"}) {
        const double at = std::clamp(ModelRead(state, side, u.fraction), 0.0, 1.0);
        ModelWrite(state, side, Towards(at, handle, step), u.fraction);
    }
}

void StepExits(SimState& state, const AircraftModel& model, double seconds) {
    const StepUnits& u = Units();
    for (const auto& [exit, target] : model.exitTargets) {
        const std::string name = "A:EXIT OPEN:" + std::to_string(exit);
        const double at = std::clamp(ModelRead(state, name, u.fraction), 0.0, 1.0);
        const double next = Towards(at, target, seconds / model.settings.exitTransit);
        ModelWrite(state, name, next, u.fraction);
        // A canopy is the aircraft's first exit.
        if (exit == 0) ModelWrite(state, "A:CANOPY OPEN", next, u.fraction);
    }
}

void ApplyDrives(SimState& state, AircraftModel& model, std::int32_t update) {
    for (auto it = model.drives.begin(); it != model.drives.end();) {
        Drive& d = it->second;
        SimValue& value = state.values[it->first];
        if (d.ramp) {
            const std::int32_t span = std::max(1, d.end - d.start);
            const std::int32_t done = std::clamp(update - d.start, 0, span);
            value.base = d.from + (d.to - d.from) * done / span;
            if (done == span) {
                d.ramp = false;
                d.held = d.to;
            }
        } else if (d.hold) {
            value.base = d.held;
        }
        it = d.ramp || d.hold ? std::next(it) : model.drives.erase(it);
    }
}

} // namespace

void StepAircraft(SimState& state, AircraftModel& model, std::int32_t update, double seconds) {
    if (seconds > 0) {
        // The engine before the bus: the alternator charges from this update's rpm.
        if (Moving(model, AircraftPart::Engine)) StepEngine(state, model, seconds);
        if (Moving(model, AircraftPart::Electrical)) StepElectrical(state, model);
        if (Moving(model, AircraftPart::Gear)) StepGear(state, model, seconds);
        if (Moving(model, AircraftPart::Flaps)) StepFlaps(state, model, seconds);
        if (Moving(model, AircraftPart::Exits)) StepExits(state, model, seconds);
    }
    if (!model.drives.empty()) ApplyDrives(state, model, update);
}

void StartRamp(SimState& state, AircraftModel& model, const std::string& full, double toBase, std::int32_t update,
               std::int32_t updates) {
    Drive& d = model.drives[full];
    const auto found = state.values.find(full);
    d.ramp = true;
    d.from = found != state.values.end() && std::isfinite(found->second.base) ? found->second.base : 0;
    d.to = std::isfinite(toBase) ? toBase : d.from;
    d.start = update;
    d.end = update + std::max<std::int32_t>(updates, 1);
}

void HoldVariable(SimState& state, AircraftModel& model, const std::string& full, bool hold) {
    if (!hold) {
        const auto found = model.drives.find(full);
        if (found != model.drives.end()) found->second.hold = false;
        return;
    }
    Drive& d = model.drives[full];
    d.hold = true;
    const auto found = state.values.find(full);
    d.held = found != state.values.end() ? found->second.base : 0;
    state.values[full].base = d.held;
}

void NoteScenarioSet(const SimState& state, AircraftModel& model, const std::string& full) {
    const auto drive = model.drives.find(full);
    const auto value = state.values.find(full);
    if (drive == model.drives.end() || value == state.values.end()) return;
    // A set ends a ramp of the variable and gives a hold its value.
    drive->second.ramp = false;
    drive->second.held = value->second.base;
}

} // namespace xmlgauge
