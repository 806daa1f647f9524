// The one module-wide GaugeState, holding its initial values from the moment the library loads.
#include "config/gauge_state.h"

GaugeState gaugeState;
