// XML gauge files, in the classic format (<Gauge Name=... Version=...>) or the SDK's
// (<SimBase.Document> with <SimGauge.Gauge>), loaded into one model: the scripts the simulator runs
// at every update in their order, the mouse areas with their click scripts and key events, and the
// tooltips. Loading compiles every script, so that a gauge that loads can run, and records every
// problem, not only the first; the run and the lint load gauges through this one path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/script/script.h"

namespace xmlgauge {

struct ClickHandler {
    std::vector<std::string> kinds; // LeftSingle, RightSingle, ... as written in Kind="a+b"
    bool hasScript = false;
    Script script;
    std::string event; // Event="NAME": a key event sent after the script
};

struct MouseArea {
    int number = 0; // 1, 2, ... in the order of the file
    std::string tooltip;
    int line = 0;
    double width = 0; // the area's size, when the file gives it: a click is at its centre by default
    double height = 0;
    double left = 0; // its place in the gauge, in the gauge's units (an area inside another: from
    double top = 0;  // the gauge's corner, the outer areas' places added)
    std::vector<ClickHandler> clicks;
};

// A condition under which an every-update script runs, set by an element around it: the element is
// visible (the result of its <Visible> or <Visibility> script is not 0), or the <Case> around it is
// the one its <Select> chose (the result of the select's script, cut to a whole number, equals the
// case's value). `gate` is the every-update script whose result decides; it runs before the scripts
// it guards.
struct UpdateGuard {
    std::size_t gate = 0;
    bool isCase = false;
    double caseValue = 0;
};

// What a gauge's scripts did over a run, script by script in the gauge's order (see ScriptCounts),
// and how often each click kind of each handler was clicked. Empty until StartCounting.
struct GaugeCounts {
    std::vector<ScriptCounts> everyUpdate;
    std::vector<std::vector<ScriptCounts>> clicks;                   // per area, per click handler
    std::vector<std::vector<std::vector<std::uint64_t>>> clickKinds; // per area, per handler, per kind
};

struct Gauge {
    std::string file;
    std::string name;
    std::string version;
    std::string format; // classic or SDK
    // Run at every update, in this order: the <Update> script, then the <Value> and <Visible>
    // scripts of the elements in the order of the file.
    std::vector<Script> everyUpdate;
    // For each every-update script (by index), the conditions of the elements around it, outermost
    // first; all must hold for it to run. The simulator does not evaluate an invisible element's
    // scripts and children, nor the cases of a <Select> it did not choose. Missing: none.
    std::vector<std::vector<UpdateGuard>> updateGuards;
    // For each every-update script (by index), how many times a second it runs: its <Update
    // Frequency>; 0 or missing: at every update.
    std::vector<double> frequencies;
    std::vector<MouseArea> areas;
    // The gauge's own size, in the units of its areas (the SDK format's <Size>); 0 when not given.
    double width = 0;
    double height = 0;
    // Scripts in tooltips: compiled (so that their faults are found) but not run, as the simulator
    // runs them only while the mouse is over the area.
    std::vector<Script> tooltipScripts;
    // Every fault of the gauge (each a finding: the gauge runs all the same, as in the simulator), and
    // the constructs the bench reads but does not run (<Keys>, <Failures>, the Frequency of <Update>,
    // the file's encoding...).
    std::vector<ScriptError> errors;
    std::vector<ScriptError> notRun;
    GaugeLocals locals;
    GaugeCounts counts;
    // The file's text as UTF-8, which the places of its scripts count lines in.
    std::string source;
    // The file is no gauge the simulator loads: not readable, not well-formed XML, neither format.
    bool refused = false;
};

// Parses a gauge from the bytes of its file; `file` names it in messages. False (and `gauge.refused`)
// for a file the simulator does not load: XML that is not well-formed or a root of neither format.
// Otherwise true, with every fault of the gauge in `gauge.errors` (an unknown click kind, a macro
// defined twice, a script fault...) and `error` set to the first of them.
bool ParseGauge(const std::string& bytes, const std::string& file, Gauge& gauge, ScriptError& error);
// Reads and parses a gauge file.
bool LoadGaugeFile(const std::string& path, Gauge& gauge, ScriptError& error);

// The click kinds of the simulator's mouse areas.
bool IsClickKind(const std::string& kind);

// From now on, what the gauge's scripts do is counted in `gauge.counts`, from 0.
void StartCounting(Gauge& gauge);
// Adds the counts of another gauge of the same file (the same gauge shown in several windows).
void AddCounts(GaugeCounts& into, const GaugeCounts& from);

// Runs the gauge's every-update scripts in order, each whose guards hold; stops at the first error.
bool RunGaugeUpdate(Gauge& gauge, const ScriptEnv& env, ScriptError& error);
// The same as the simulator runs them at the run's update `update` (18 a second): every script runs
// whatever is wrong, one with a Frequency only at its share of the updates; faults are added to
// `faults`. An update of -1 runs every script.
void RunGaugeUpdate(Gauge& gauge, const ScriptEnv& env, std::vector<ScriptError>& faults,
                    std::int32_t update = -1);
// Whether a script run `frequency` times a second runs at update `update`: its runs spread evenly
// over the 18 updates of each second, the first at update 0; at every update from 18 a second up.
bool RunsAtUpdate(double frequency, std::int32_t update);
// The updates per second of the simulator's gauge cycle.
constexpr double GAUGE_UPDATES_PER_SECOND = 18;

// Whether a scenario names an area by its number ("2") rather than by its tooltip.
bool IsAreaNumber(const std::string& selector);

// The area a scenario names: its number ("2") or its tooltip text (without regard to case). Null
// with `error` when there is none.
const MouseArea* FindArea(const Gauge& gauge, const std::string& selector, std::string& error);

// Clicks an area with a click kind: runs each of its clicks that handles the kind, with (M:Event)
// reading the kind. False with `error` when a script fails or no click of the area handles the kind.
bool ClickArea(Gauge& gauge, const MouseArea& area, const std::string& kind, const ScriptEnv& env,
               ScriptError& error);
// The same as the simulator runs it: script faults are added to `faults` and the click goes on; false
// with `error` only when no click of the area handles the kind.
bool ClickArea(Gauge& gauge, const MouseArea& area, const std::string& kind, const ScriptEnv& env,
               ScriptError& error, std::vector<ScriptError>& faults);

// Stack underflows that no value of the variables avoids (see script/stack_check.h), over the whole
// gauge: the scripts of one update run in order on one stack, empty at the start of the update (each
// script starts with at most what the one before can leave); each click script starts with an empty
// stack of its own. Tooltip scripts are not run and not checked. The lint reports these, so that it
// names what a run stops on before the run reaches it.
std::vector<ScriptError> FindCertainUnderflows(const Gauge& gauge);

} // namespace xmlgauge
