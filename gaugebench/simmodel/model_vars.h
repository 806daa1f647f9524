// The model's reads and writes of simulation variables, by full name ("A:GEAR HANDLE POSITION") in a
// unit of the units table; shared by the key events and the model's step.
#pragma once

#include <string>
#include <string_view>

#include "gaugebench/simmodel/sim_vars.h"

namespace xmlgauge {

// The value in `unit`; 0 for a variable nothing has set, or NaN ones.
double ModelRead(const SimState& state, std::string_view full, const UnitInfo* unit);
// Whether anything has given the variable a value.
bool ModelKnows(const SimState& state, std::string_view full);
// Writes the value given in `unit`; a variable new to the state takes its native unit (or `unit`).
void ModelWrite(SimState& state, std::string_view full, double value, const UnitInfo* unit);

// The same by the unit's name, for the key events (the model's step keeps its units at hand).
inline double ModelRead(const SimState& state, std::string_view full, const char* unit) {
    return ModelRead(state, full, FindUnit(unit));
}
inline void ModelWrite(SimState& state, std::string_view full, double value, const char* unit) {
    ModelWrite(state, full, value, FindUnit(unit));
}

} // namespace xmlgauge
