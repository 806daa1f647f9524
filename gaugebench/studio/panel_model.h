// What the studio's page offers of a panel: every mouse area of its gauges with its tooltip and click
// kinds and what a click does, and every A:, C: and E: variable the gauges' scripts read, and every L:
// variable they read that none of them writes (a switch's state the author sets), with the unit they
// read it in, a range from the numbers the scripts set beside it (the constants they compare it with)
// and the gauges that read it.
#pragma once

#include <string>
#include <vector>

#include "gaugebench/run/xml_panel.h"

namespace gaugebench {

struct PanelVariable {
    std::string name; // "A:GEAR TOTAL PCT EXTENDED", as the page shows it and sends it back
    std::string unit; // as the scripts read it; empty for E: variables and reads without one
    double low = 0.0;
    double high = 1.0;
    std::vector<std::size_t> gauges; // the panel's gauges that read it, by index, in panel order
};

// The variables the panel's scripts read, each once (the first unit a script reads it in), by name.
std::vector<PanelVariable> PanelVariables(const XmlPanel& panel);

// What a click of the area does, for an area without a tooltip: the first key event it sends
// ("K:TOGGLE_MASTER_BATTERY") or else the first variable it writes ("L:FUEL_PUMP"); empty when neither.
std::string ClickEffect(const xmlgauge::MouseArea& area);

} // namespace gaugebench
