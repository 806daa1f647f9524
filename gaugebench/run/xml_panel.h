// The panel's XML gauges as the bench runs them beside the module: their scripts read and write the
// host's named variables (the same store the module uses, each gauge a writer of its own in the
// trace), read A: and C: variables that the scenario sets (in the unit they ask for) and E:/P: time,
// date and settings from the run's clock, and send key events, of which the simulator's sound events
// reach the module's key handler.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gaugebench/gaugefile/gauge_file.h"
#include "gaugebench/run/run_record.h"
#include "gaugebench/scenario/scenario.h"
#include "gaugebench/simmodel/sim_model.h"
#include "simhost/panel_services.h"
#include "simhost/variables.h"

namespace gaugebench {

// A gauge file to run: `label` names it in the trace, and in messages unless `source` is set (the path
// as given).
struct XmlPanel {
    struct Entry {
        xmlgauge::Gauge gauge;
        std::string label;
        bool afterModule = false;
        simhost::WriterId writer = simhost::WRITER_SCENARIO;
    };
    std::vector<Entry> gauges;
    xmlgauge::SimState sim;        // A:, C:, E: and P: variables
    xmlgauge::AircraftModel model; // what key events move and how things take their time
    std::int32_t update = 0;
    std::int32_t simulatedUpdates = 0; // updates before this one while the simulator ran (not paused)
    simhost::SimHost* host = nullptr;
    std::vector<KeyEventRecord>* keyEvents = nullptr;
    simhost::WriterId writer = simhost::WRITER_SCENARIO; // the gauge whose script is running
    // The gauges' faults, one per place and kind (see RunFinding), and where each key is.
    std::vector<RunFinding> findings;
    std::map<std::string, std::size_t> findingAt;
};

// Adds a fault to the panel's findings, or counts it again where its place and kind are known.
void AddFinding(XmlPanel& panel, const xmlgauge::ScriptError& fault, bool atLoad);

// Loads every gauge file. False with one message per file that the simulator would not load either
// (not readable, not well-formed XML, not a gauge); the faults of the others are findings.
bool LoadXmlPanel(const std::vector<GaugeFileOption>& files, XmlPanel& panel, std::vector<std::string>& errors);

// The gauge and area a click event names. False with a message when there is none.
bool ResolveClick(const XmlPanel& panel, const ScenarioEvent& click, std::size_t& gauge,
                  const xmlgauge::MouseArea*& area, std::string& error);
// Whether the area has a click handler of that kind (LeftSingle, RightSingle, ...; any letter case).
bool AreaTakesClick(const xmlgauge::MouseArea& area, const std::string& clickKind);

// Runs the every-update scripts of the gauges before (or after) the module, as the simulator does:
// every script runs whatever is wrong in it, and each fault is a finding.
void RunXmlGauges(XmlPanel& panel, bool afterModule);

// Clicks an area of a gauge (resolved before the run) with the event's click kind; script faults are
// findings.
void ClickXmlGauge(XmlPanel& panel, std::size_t gauge, const xmlgauge::MouseArea& area,
                   const ScenarioEvent& click);

// A scenario's `set A:...`, `set C:...`, `set E:...`, `set P:...`.
bool SetSimVariable(XmlPanel& panel, const ScenarioEvent& event, std::string& error);
// A scenario's `ramp`, `hold` and `release` of a simulation variable, and its `key` of a key event
// the model takes. False with the reason for a ramp in a unit the variable does not take.
bool DriveSimVariable(XmlPanel& panel, const ScenarioEvent& event, std::string& error);
// A key event by name, from a gauge or the scenario alike: a sound event reaches the module's key
// handler, one the model takes moves the aircraft; any other is noted once, after the run.
void SendKeyEvent(XmlPanel& panel, const std::string& name, double argument);
// The aircraft's model for this update: a step of 1/18 s, none while paused; then the scenario's ramps
// and holds.
void StepAircraft(XmlPanel& panel, bool paused);
// What the run learnt about its simulation variables, as warnings: read before set, units taken.
std::vector<std::string> SimVariableWarnings(const XmlPanel& panel);

// The simulator's event id of a key event name as XML gauges write it ("SOUND_TOGGLE", also with
// "KEY_" before it); 0 for events the bench does not pass to the module.
std::uint32_t SoundKeyEventId(const std::string& name);

} // namespace gaugebench
