// The starter scenario's input (scenario/starter_scenario.h) from what the front door resolved and
// what the lint found: the slots as the module's own readers saw them, the panel's gauges parsed.
#pragma once

#include <string>
#include <vector>

#include "gaugebench/lint/lint.h"
#include "gaugebench/scenario/starter_scenario.h"

namespace gaugebench::lint {

// What the author chose for the starter.
struct StarterChoices {
    std::string folder;    // the scenario's folder, absolute: it names paths from there
    std::string panel;     // --panel, or empty
    bool iniGiven = false; // the INI was given: the scenario names it even with an aircraft
    bool flight = false;   // the shipped whole flight in place of the slots
};

// A gauge that cannot be read or parsed is said in `notes` ("warning: ...") and left out.
StarterInput StarterInputOf(const Inputs& inputs, const LintReport& report, const StarterChoices& choices,
                            std::vector<std::string>& notes);

} // namespace gaugebench::lint
