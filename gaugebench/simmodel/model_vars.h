// The model's reads and writes of simulation variables, by full name ("A:GEAR HANDLE POSITION") in a
// unit of the units table; shared by the key events and the model's step.
#pragma once

#include <string>

#include "gaugebench/simmodel/sim_vars.h"

namespace xmlgauge {

// The value in `unit`; 0 for a variable nothing has set, or NaN ones.
double ModelRead(const SimState& state, const std::string& full, const char* unit);
// Whether anything has given the variable a value.
bool ModelKnows(const SimState& state, const std::string& full);
// Writes the value given in `unit`; a variable new to the state takes its native unit (or `unit`).
void ModelWrite(SimState& state, const std::string& full, double value, const char* unit);

} // namespace xmlgauge
