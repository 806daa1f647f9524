// The starter scenario's parts (see starter_scenario.h), shared by its two files.
#pragma once

#include <map>
#include <string>

#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/scenario/starter_scenario.h"

namespace gaugebench::starter {

// Times are whole half seconds (9 updates), which every update count writes exactly.
constexpr std::int32_t HALF_SECOND = UPDATES_PER_SECOND / 2;

// A gauge that writes an L: variable at every update of its own: always, or inside an if{ (or an
// element that is not always visible, a case of a select).
struct PanelWriter {
    std::string gauge;
    bool always = false;
};

// Every slot's section, then stop-all, from the first half second. Returns the update after the last.
std::int32_t WriteSlots(ScenarioText& s, const StarterInput& input,
                        const std::map<std::string, PanelWriter>& writers, std::vector<std::string>& notes);

} // namespace gaugebench::starter
