// The simulator as the bench models it, the lowest of the bench's gauge layers: units of measure as
// the simulator's scripts name them (units.h), the simulation variables and clock that a scenario
// sets and a gauge reads (sim_vars.h), and the aircraft that key events move (aircraft_model.h).
// Everything outside simmodel/ includes this header only.
#pragma once

#include "gaugebench/simmodel/aircraft_model.h"
#include "gaugebench/simmodel/sim_vars.h"
#include "gaugebench/simmodel/units.h"
