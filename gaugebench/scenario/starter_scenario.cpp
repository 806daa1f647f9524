// The starter scenario (see starter_scenario.h): its head, the panel's reads set, the slots' sections
// (starter_slots.cpp), the sweeps of the panel's comparisons and a click of every mouse area.
#include "gaugebench/scenario/starter_scenario.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "gaugebench/scenario/starter_parts.h"
#include "gaugebench/scenario/threshold_sweep.h"
#include "gaugebench/text/chars.h"

namespace gaugebench {
namespace {

using starter::HALF_SECOND;
using starter::PanelWriter;

// What the panel's XML gauges read and write: the A: variables they read (with the unit of their
// first read and the gauge that reads it), and the L: variables they write at every update, which
// would take a slot's commands out of the scenario's hands (a click's writes happen only on a click).
struct PanelUse {
    struct Read {
        std::string name;
        std::string unit;
        std::string gauge;
    };
    std::vector<Read> reads;
    std::set<std::string> readKeys;
    std::map<std::string, PanelWriter> writers; // L: name (as the module matches it) -> its writer
};

// Whether each operation runs whenever the script does: none that a forward jump (an if{, an els{, a
// g to a later label) can pass over.
std::vector<bool> Unconditional(const xmlgauge::Script& script) {
    std::vector<bool> always(script.ops.size(), true);
    for (std::size_t j = 0; j < script.ops.size(); ++j) {
        const xmlgauge::Op& op = script.ops[j];
        if (op.code != xmlgauge::OpCode::Jump && op.code != xmlgauge::OpCode::JumpIfFalse) continue;
        const auto target = std::min(static_cast<std::size_t>(std::max(op.target, 0)), script.ops.size());
        for (std::size_t i = j + 1; i < target; ++i) always[i] = false;
    }
    return always;
}

// `everyUpdate`: the script runs at every update (not a click's); `guarded`: only when the elements
// around it let it (see xmlgauge::UpdateGuard).
void CollectUse(const xmlgauge::Script& script, const std::string& gauge, bool everyUpdate, bool guarded,
                PanelUse& use) {
    const std::vector<bool> always = Unconditional(script);
    for (std::size_t i = 0; i < script.ops.size(); ++i) {
        const xmlgauge::Op& op = script.ops[i];
        if (op.code != xmlgauge::OpCode::Read && op.code != xmlgauge::OpCode::Write) continue;
        const xmlgauge::VarRef& var = script.vars[static_cast<std::size_t>(op.var)];
        // Only a write outside any if{, of a script no element holds back, happens at every update.
        if (op.code == xmlgauge::OpCode::Write && var.kind == 'L' && everyUpdate) {
            PanelWriter& writer = use.writers.try_emplace(var.name, PanelWriter{gauge, false}).first->second;
            writer.always = writer.always || (always[i] && !guarded);
        }
        if (op.code == xmlgauge::OpCode::Read && var.kind == 'A' &&
            use.readKeys.insert(SimVariableKey(var.name)).second)
            use.reads.push_back({var.name, var.unit, gauge});
    }
}

PanelUse ReadPanelUse(const std::vector<StarterGauge>& gauges) {
    PanelUse use;
    for (const StarterGauge& g : gauges) {
        const xmlgauge::Gauge& gauge = g.gauge;
        for (std::size_t i = 0; i < gauge.everyUpdate.size(); ++i)
            CollectUse(gauge.everyUpdate[i], g.label, true,
                       i < gauge.updateGuards.size() && !gauge.updateGuards[i].empty(), use);
        for (const xmlgauge::MouseArea& area : gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) CollectUse(click.script, g.label, false, false, use);
    }
    return use;
}

// A path as the scenario names it: relative to the scenario's own folder.
std::string ScenarioPath(const std::string& folder, const std::string& absolutePath) {
    const std::filesystem::path absolute = std::filesystem::path(absolutePath).lexically_normal();
    const std::filesystem::path relative = absolute.lexically_relative(std::filesystem::path(folder));
    // A trailing separator ("dir/") names the folder as well, without one it reads better.
    std::string text = (relative.empty() ? absolute : relative).generic_string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The scenario's head: what it runs (aircraft, ini, root, gauges). False when a name cannot be written.
bool WriteHead(ScenarioText& s, const StarterHead& head, std::vector<std::string>& notes) {
    const std::string root = ScenarioPath(head.folder, head.root);
    if (Token(head.parameters).empty() || Token(root).empty()) {
        notes.push_back("the INI path or the root holds a quote or a control character; nothing written");
        return false;
    }
    if (head.aircraft) {
        const std::string aircraft = Token(ScenarioPath(head.folder, head.aircraftFolder));
        if (aircraft.empty() || (!head.panel.empty() && Token(head.panel).empty())) {
            notes.push_back("the aircraft's path or panel name cannot be written in a scenario; nothing written");
            return false;
        }
        s.text += "aircraft " + aircraft + "\n";
        if (!head.panel.empty()) s.text += "panel " + Token(head.panel) + "\n";
    }
    if (head.namesIni) s.text += "ini " + Token(head.parameters) + "\n";
    s.text += "root " + Token(root) + "\n";
    if (head.aircraft) return true;
    std::error_code ec;
    for (const StarterHead::Gauge& g : head.gauges) {
        if (!std::filesystem::exists(g.path, ec))
            notes.push_back("warning: the gauge " + g.label + " does not exist");
        const std::string token = Token(ScenarioPath(head.folder, g.path));
        if (token.empty()) {
            notes.push_back("warning: the gauge " + g.label + " cannot be named in a scenario; left out");
            continue;
        }
        s.text += "gauge " + token + (g.afterModule ? " after" : "") + "\n";
    }
    if (!head.gauges.empty())
        s.Comment(
            "The gauges run beside the module: where they write these variables too, edit the expectations.");
    return true;
}

// The simulation variables the panel's gauges read, each set to 0 in the unit of its first read.
void WriteReads(ScenarioText& s, const PanelUse& use) {
    if (use.reads.empty()) return;
    s.Comment("The panel's gauges read these simulation variables. Each starts at a stated default, 0 in");
    s.Comment("the unit the gauge reads it in: set them as the flight has them.");
    for (const PanelUse::Read& read : use.reads) {
        const std::string unit = read.unit.empty() || Token(read.unit).empty() ? "" : " " + Token(read.unit);
        if (read.name.find_first_of("\"#") != std::string::npos) continue;
        s.Line(0, "set A:" + read.name + " 0" + unit, "read by " + read.gauge);
    }
    s.Blank();
}

// The sweeps of the panel's comparisons: of every script the bench runs (update, elements, clicks).
SweepPlan PlanPanelSweeps(const StarterInput& input, std::vector<std::string>& notes) {
    std::vector<const xmlgauge::Script*> scripts;
    for (const StarterGauge& g : input.gauges) {
        for (const xmlgauge::Script& script : g.gauge.everyUpdate) scripts.push_back(&script);
        for (const xmlgauge::MouseArea& area : g.gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) scripts.push_back(&click.script);
    }
    std::set<std::string> moduleVariables;
    for (const std::string& name : input.moduleVariables) moduleVariables.insert(text::LowerAscii(name));
    SweepPlan plan = PlanSweeps(scripts, moduleVariables);
    for (const SweepSkip& skip : plan.skipped)
        notes.push_back("note: " + skip.place + ": " + skip.what + " is not swept: " + skip.why);
    return plan;
}

// Every mouse area of the gauges clicked once with each click kind it takes, so that the click scripts
// run too. Returns the update after the last.
std::int32_t WriteClicks(ScenarioText& s, const std::vector<StarterGauge>& gauges, std::int32_t t) {
    bool first = true;
    for (const StarterGauge& g : gauges) {
        const std::string in = Token(g.clickName);
        if (in.empty()) continue;
        for (const xmlgauge::MouseArea& area : g.gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                for (const std::string& kind : click.kinds) {
                    const std::string line = "click " + std::to_string(area.number) + " " + kind + " in " + in;
                    const ParsedScenario parsed = ParseScenario(line + "\n", "click.scn");
                    if (!parsed.errors.empty()) continue;
                    if (first) s.Blank(), s.Comment("Each mouse area clicked with each kind it takes.");
                    first = false;
                    s.Line(t, line, area.tooltip.empty() || Token(area.tooltip).empty() ? "" : area.tooltip);
                    t += HALF_SECOND;
                }
    }
    return t;
}

// The starter of the shipped flight: it includes flight.scn, with the times of its phases for the
// author's expectations.
void WriteFlight(ScenarioText& s) {
    s.Comment("The whole flight of a light piston single (flight.scn, beside this file), by key events and");
    s.Comment("ramps of standard variables. Its phases, in seconds from the include:");
    s.Comment("    0 cold and dark, 10 battery, 20 avionics, 30 start, 45 taxi, 95 run-up, 120 takeoff,");
    s.Comment("  140 climb, 200 cruise, 260 descent, 300 approach (flaps 305-325, gear down 310),");
    s.Comment("  340 touchdown, 355 taxi, 390 shutdown. Add what you expect of each sound in its phase:");
    s.Comment("    at 34s expect slot 0 audible");
    s.text += "at 0s include flight.scn\n";
}

// An update's time in seconds for the summary, three decimals ("12.500").
std::string SummarySeconds(std::int32_t update) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", UpdateSeconds(update));
    return text;
}

} // namespace

StarterScenario WriteStarterScenario(const StarterInput& input) {
    StarterScenario out;
    ScenarioText s;
    if (input.flight) {
        s.Comment("A starter scenario for " + input.iniPath + ", written by gaugebench init --flight: the");
        s.Comment("shipped whole flight on this aircraft. Run it with: gaugebench run FILE");
    } else {
        s.Comment("A starter scenario for " + input.iniPath + ", written by gaugebench init: every slot played");
        s.Comment("once, looped and stopped, with what the module does. Run it with: gaugebench run FILE");
    }
    s.Blank();
    if (!WriteHead(s, input.head, out.notes)) return out;
    s.Blank();
    if (input.flight) {
        WriteFlight(s);
        const std::int32_t end = FLIGHT_SECONDS * UPDATES_PER_SECOND;
        s.text += "end " + NumberText(UpdateSeconds(end)) + "s\n";
        out.summary = "the starter of the whole flight (" + SummarySeconds(end) + " s), and flight.scn beside it";
        out.text = std::move(s.text);
        out.written = true;
        return out;
    }
    const PanelUse use = ReadPanelUse(input.gauges);
    WriteReads(s, use);
    std::int32_t end = starter::WriteSlots(s, input, use.writers, out.notes);
    const SweepPlan sweeps = PlanPanelSweeps(input, out.notes);
    if (!sweeps.variables.empty()) {
        s.Blank();
        end = WriteSweeps(s, sweeps, end, HALF_SECOND);
    }
    end = WriteClicks(s, input.gauges, end);
    s.text += "end " + NumberText(UpdateSeconds(end)) + "s\n";
    out.summary = std::to_string(input.slots.size()) + " slots, " + std::to_string(s.expectations) +
                  " expectations, " + SummarySeconds(end) + " s";
    if (sweeps.comparisons > 0)
        out.summary += "; of the gauges' comparisons with a constant, " + std::to_string(sweeps.bothWays) +
                       " of the " + std::to_string(sweeps.swept) + " of variables it sets are taken both ways (" +
                       std::to_string(sweeps.comparisons - sweeps.swept) + " more of variables it leaves alone)";
    out.text = std::move(s.text);
    out.written = true;
    return out;
}

} // namespace gaugebench
