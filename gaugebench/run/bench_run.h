// The bench's run: plays the simulator's part for one placement of a gauge module through a scenario,
// in three stages. Prepare: load, connect (14), after install (3, the INI path as parameter string),
// after initialise (5). Then 18 updates per simulated second, each one: the scenario's events, the
// XML gauges that run before the module, token 604's tick unless paused, the module's update (6), the
// gauges after it, the update's share of the mix rendered on the software DirectSound's manual clock
// into the sinks, and the expectations due. Finish: the mix completed, the module's de-init routine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gaugebench/run/run_record.h"
#include "gaugebench/run/slot_observer.h"
#include "gaugebench/run/xml_panel.h"
#include "gaugebench/scenario/scenario.h"

namespace gaugebench {

// What a live driver sees after each update: the panel, the slots, the host's variables and the
// update's share of the mix (interleaved stereo, FRAMES_PER_UPDATE frames).
struct RunView {
    std::int32_t update = 0;
    bool paused = false;
    const XmlPanel& panel;
    const std::vector<SlotSound>& slots;
    const simhost::SimHost& host;
    const std::int16_t* frames = nullptr;
    const RunRecord& record;
};

// A live hand on the run (the studio): events of its own at each update, beside the scenario's.
struct RunDriver {
    // Before each update: the events to apply in it, after the scenario's. False ends the run there.
    std::function<bool(std::int32_t update, std::vector<ScenarioEvent>& events)> before;
    // An event of the driver that could not be applied (a click of no area, a bad unit): why.
    std::function<void(const ScenarioEvent& event, const std::string& error)> refused;
    // After each update, its mix rendered.
    std::function<void(const RunView& view)> after;
};

struct RunOptions {
    std::string modulePath;
    std::string parameters; // the placement's parameter string (the INI path)
    std::string root;       // the simulator's folder, where the module runs; empty: the current folder
    std::string wavPath;    // where the mix goes; empty: nowhere
    bool live = false;      // also play the mix on the sound card, in real time
    // XML gauges of the panel: each runs at every update, before the module or after it.
    std::vector<GaugeFileOption> gauges;
    // Called after every update with the updates done and the run's length.
    std::function<void(std::int32_t done, std::int32_t total)> progress;
    // The module's configuration, read in the simulator's folder by the front door; null: the run
    // reads it itself.
    std::shared_ptr<const ModuleConfig> config;
    // The first finding of a gauge ends the run (without it, the run goes on past every fault).
    bool strict = false;
    // Count what the gauges' scripts and the slots did, for the run's coverage (off only to measure
    // what counting costs).
    bool coverage = true;
    // Step the aircraft's model at every update (off only to measure what the model costs: key events
    // still move their variables, nothing follows them).
    bool model = true;
    // A live driver of the run; null: the scenario alone drives it.
    RunDriver* driver = nullptr;
};

// Runs the scenario. False when the run could not start or broke off; `errors` then says why (with
// file:line:column for problems of the scenario). A run refused before it started (`record.started`
// false) has written nothing; one that broke off holds what happened until then, where and why it
// stopped (`record.stop`) and its later expectations as not reached. A failed expectation is not an
// error: see AllPassed.
bool RunScenario(const Scenario& scenario, const RunOptions& options, RunRecord& record,
                 std::vector<std::string>& errors);

} // namespace gaugebench
