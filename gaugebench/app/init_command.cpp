// gaugebench init: a starter scenario for an INI file, that plays every slot once, loops it and stops
// it, with the expectations of what the module does, so that an author's first scenario passes; then,
// with the panel's XML gauges, steps each variable they compare with a constant through values on both
// sides of its thresholds, so that their branches run both ways (threshold_sweep.h). The
// slots come from the lint's report: the module's own configuration reader read the INI file and the
// module's own WAV reader the sound files, so the scenario expects what the module will do, a missing
// file included. Times are whole half seconds (9 updates), which every update count writes exactly.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "gaugebench/app/command_line.h"
#include "gaugebench/app/commands.h"
#include "gaugebench/gaugefile/gauge_file.h"
#include "gaugebench/lint/lint.h"
#include "gaugebench/outputs/outputs.h"
#include "gaugebench/run/run_record.h"
#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/scenario/threshold_sweep.h"
#include "gaugebench/text/chars.h"

// The shipped flight's text (examples/flight.scn), built into the program.
extern const char* const SG_FLIGHT_TEXT;

namespace gaugebench {
namespace {

constexpr std::int32_t HALF_SECOND = UPDATES_PER_SECOND / 2;
// The shipped flight's length in seconds.
constexpr std::int32_t FLIGHT_SECONDS = 405;
// A one-shot longer than this is stopped after a second rather than waited for.
constexpr double LONGEST_WAIT_SECONDS = 8.0;

// Updates of at least `seconds`, rounded up to whole half seconds.
std::int32_t HalfSecondsAtLeast(double seconds) {
    return static_cast<std::int32_t>(std::ceil(std::max(seconds, 0.0) * 2 - 1e-9)) * HALF_SECOND;
}

std::string Percent(double percent) { return NumberText(std::round(percent * 100) / 100) + " %"; }

// A gauge that writes a slot's variable at every update of its own: always, or inside an if{ (or an
// element that is not always visible, a case of a select).
struct PanelWriter {
    std::string gauge;
    bool always = false;
};

// Why a slot gets no commands of its own, or empty.
std::string SkipReason(const lint::SlotReport& slot, const lint::LintReport& report,
                       const std::set<std::string>& earlier, const std::map<std::string, PanelWriter>& writers) {
    if (Token(slot.variable).empty()) return "its variable's name cannot be written in a scenario";
    if (earlier.count(slot.variable)) return "it shares its variable with an earlier slot, which commands both";
    if (slot.variable == report.VolumeVariable() || slot.variable == report.StopVariable())
        return "its variable is the volume or the stop-all variable";
    // The module matches variable names without letter case.
    for (const auto& [name, writer] : writers)
        if (text::EqualNoCase(name, slot.variable))
            return "the panel's gauge " + writer.gauge + " writes its variable " +
                   (writer.always ? "at every update"
                                  : "when a condition of its script holds (inside an if{, or an element "
                                    "shown only at times)") +
                   ": drive it through what that gauge reads";
    return "";
}

// One slot: played once, looped and stopped, with what the module does. Returns the update after it.
std::int32_t SlotSection(ScenarioText& s, const lint::SlotReport& slot, const lint::LintReport& report,
                         std::int32_t t, std::string& err) {
    const std::string var = Token(slot.variable);
    const std::string place = "slot " + std::to_string(slot.index);
    s.Comment("Slot " + std::to_string(slot.index) + ": " + slot.variable + ", " + slot.wavePath + " (" +
              slot.wav.detail + "), at " + Percent(slot.volumePercent) + ".");
    switch (slot.wav.verdict) {
    case lint::WavVerdict::Missing: {
        // The module writes the ErrorFlag value into the variable in place of the command.
        const std::string flag = std::to_string(report.config->module.errorFlag);
        err += "gaugebench: warning: " + place + ": " + slot.wavePath +
               " cannot be opened; the scenario expects the slot silent and its variable " + flag + "\n";
        s.Comment("The file is missing: the module writes ErrorFlag (" + flag +
                  ") into the variable in place of the command" +
                  (report.config->module.errorFlag == -1 ? " and plays the sound once the file appears." : "."));
        s.Line(t, "set " + var + " 1", "play once");
        s.Line(t + HALF_SECOND, "expect " + var + " == " + flag);
        s.Line(t + HALF_SECOND, "expect slot " + var + " silent");
        return t + 2 * HALF_SECOND;
    }
    case lint::WavVerdict::Plays:
        break;
    case lint::WavVerdict::Truncated: {
        // The module plays what the file holds, or nothing when the data cannot be read: either way
        // the one-shot has ended once the declared length is over.
        err += "gaugebench: warning: " + place + ": " + slot.wav.detail + "\n";
        s.Comment("The file is cut short: the scenario expects only that the one-shot ends.");
        const bool longOne = slot.wav.seconds > LONGEST_WAIT_SECONDS;
        s.Line(t, "set " + var + " 1", "play once");
        if (longOne) s.Line(t + 2 * HALF_SECOND, "set " + var + " 0", "stop it: it is long");
        const std::int32_t end = longOne ? t + 3 * HALF_SECOND : t + HalfSecondsAtLeast(slot.wav.seconds + 0.3);
        s.Line(end, "expect " + var + " == 0");
        return end + HALF_SECOND;
    }
    default: {
        // A file the module loads but cannot play: the slot stays silent and a one-shot ends at once.
        err += "gaugebench: warning: " + place + ": " + slot.wavePath + ": " + slot.wav.detail +
               "; the scenario expects the slot silent\n";
        s.Comment("The module cannot play this file: the slot stays silent and a one-shot ends at once.");
        s.Line(t, "set " + var + " 1", "play once");
        s.Line(t + HALF_SECOND, "expect " + var + " == 0");
        s.Line(t + HALF_SECOND, "expect slot " + var + " silent");
        return t + 2 * HALF_SECOND;
    }
    }

    // A sound at 0 % plays in silence.
    const std::string heard = slot.volumePercent > 0 ? "audible" : "silent";
    if (slot.volumePercent <= 0) s.Comment("Its volume is 0 %: it plays in silence.");
    s.Line(t, "set " + var + " 1", "play once");
    s.Line(t, "expect slot " + var + " " + heard);
    s.Line(t, "expect " + var + " == 1");
    std::int32_t end = 0;
    if (slot.wav.seconds > LONGEST_WAIT_SECONDS) {
        s.Line(t + 2 * HALF_SECOND, "set " + var + " 0", "stop it: it is long");
        end = t + 3 * HALF_SECOND;
    } else {
        end = t + HalfSecondsAtLeast(slot.wav.seconds + 0.3);
    }
    s.Line(end, "expect " + var + " == 0", "the module writes 0 once it has ended");
    s.Line(end, "expect slot " + var + " silent");

    const std::int32_t loop = end + HALF_SECOND;
    s.Line(loop, "set " + var + " 2", "loop");
    s.Line(loop, "expect slot " + var + " " + heard);
    s.Line(loop + HALF_SECOND, "expect " + var + " == 2");
    s.Line(loop + HALF_SECOND, "expect slot " + var + " " + heard);
    s.Line(loop + 2 * HALF_SECOND, "set " + var + " 0", "stop");
    s.Line(loop + 3 * HALF_SECOND, "expect " + var + " == 0");
    s.Line(loop + 3 * HALF_SECOND, "expect slot " + var + " silent");
    return loop + 4 * HALF_SECOND;
}

// What the panel's XML gauges read and write: the A: variables they read (with the unit of their
// first read and the gauge that reads it), and the L: variables they write at every update, which
// would take a slot's commands out of the scenario's hands (a click's writes happen only on a click).
struct PanelVariables {
    struct Read {
        std::string name;
        std::string unit;
        std::string gauge;
    };
    std::vector<Read> reads;
    std::set<std::string> readKeys;
    std::map<std::string, PanelWriter> writers; // L: name (as the module matches it) -> its writer
    std::vector<xmlgauge::Gauge> gauges;        // each gauge file once, for the comparisons of its scripts
    std::vector<std::string> gaugeNames;        // per gauge, how a click line names it after 'in'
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
void CollectVariables(const xmlgauge::Script& script, const std::string& gauge, bool everyUpdate, bool guarded,
                      PanelVariables& v) {
    const std::vector<bool> always = Unconditional(script);
    for (std::size_t i = 0; i < script.ops.size(); ++i) {
        const xmlgauge::Op& op = script.ops[i];
        if (op.code != xmlgauge::OpCode::Read && op.code != xmlgauge::OpCode::Write) continue;
        const xmlgauge::VarRef& var = script.vars[static_cast<std::size_t>(op.var)];
        // Only a write outside any if{, of a script no element holds back, happens at every update.
        if (op.code == xmlgauge::OpCode::Write && var.kind == 'L' && everyUpdate) {
            PanelWriter& writer = v.writers.try_emplace(var.name, PanelWriter{gauge, false}).first->second;
            writer.always = writer.always || (always[i] && !guarded);
        }
        if (op.code == xmlgauge::OpCode::Read && var.kind == 'A' &&
            v.readKeys.insert(SimVariableKey(var.name)).second)
            v.reads.push_back({var.name, var.unit, gauge});
    }
}

// What the panel's XML gauges (an aircraft's) read and write; a gauge that cannot run is said.
PanelVariables ReadPanelVariables(const Inputs& inputs) {
    PanelVariables variables;
    std::set<std::string> said, files;
    for (const GaugeFileOption& g : inputs.gauges) {
        xmlgauge::Gauge gauge;
        xmlgauge::ScriptError problem;
        std::string text;
        if (!g.hasText && !ReadFile(g.path, text)) {
            std::fprintf(stderr, "gaugebench: warning: %s: cannot read the file (%s cannot run)\n", g.path.c_str(),
                         g.label.c_str());
            continue;
        }
        if (!xmlgauge::ParseGauge(g.hasText ? g.text : text, g.source.empty() ? g.label : g.source, gauge,
                                  problem)) {
            // Once for a gauge file that the 2D panel and the virtual cockpit both show.
            if (said.insert(problem.Describe()).second)
                std::fprintf(stderr, "gaugebench: warning: %s (%s cannot run)\n", problem.Describe().c_str(),
                             g.label.c_str());
            continue;
        }
        for (std::size_t i = 0; i < gauge.everyUpdate.size(); ++i)
            CollectVariables(gauge.everyUpdate[i], g.label, true,
                             i < gauge.updateGuards.size() && !gauge.updateGuards[i].empty(), variables);
        for (const xmlgauge::MouseArea& area : gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) CollectVariables(click.script, g.label, false, false, variables);
        // A gauge that the 2D panel and the virtual cockpit both show compares the same once.
        if (files.insert(g.path + "|" + g.source).second) {
            variables.gauges.push_back(std::move(gauge));
            // An aircraft's gauge by its COLLECTION!GAUGE, a gauge file by its name.
            variables.gaugeNames.push_back(
                inputs.aircraft.used ? g.label : std::filesystem::path(g.label).filename().string());
        }
    }
    return variables;
}

struct InitOptions {
    InputOptions inputs;
    std::vector<std::string> gauges, gaugesAfter;
    std::string out;
    bool force = false;
    bool flight = false;
};

// A path as the scenario names it: relative to the scenario's own folder.
struct ScenarioPaths {
    std::filesystem::path folder;
    std::string operator()(const std::string& absolutePath) const {
        const std::filesystem::path absolute = std::filesystem::path(absolutePath).lexically_normal();
        const std::filesystem::path relative = absolute.lexically_relative(folder);
        // A trailing separator ("dir/") names the folder as well, without one it reads better.
        std::string text = (relative.empty() ? absolute : relative).generic_string();
        if (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    }
};

// The scenario's head: what it runs (aircraft, ini, root, gauges). False when a name cannot be written.
bool WriteHead(ScenarioText& s, const InputOptions& o, const Inputs& inputs, const ScenarioPaths& path) {
    const std::string root = path(inputs.root);
    if (Token(inputs.parameters).empty() || Token(root).empty()) {
        std::fprintf(
            stderr,
            "gaugebench: the INI path or the root holds a quote or a control character; nothing written\n");
        return false;
    }
    if (inputs.aircraft.used) {
        // The sound gauge line's parameters are the INI: the scenario names it only when told to.
        const std::string aircraft = Token(path(inputs.aircraft.folder));
        if (aircraft.empty() || (!o.panel.empty() && Token(o.panel).empty())) {
            std::fprintf(stderr, "gaugebench: the aircraft's path or panel name cannot be written in a scenario; "
                                 "nothing written\n");
            return false;
        }
        s.text += "aircraft " + aircraft + "\n";
        if (!o.panel.empty()) s.text += "panel " + Token(o.panel) + "\n";
    }
    if (!inputs.aircraft.used || o.ini) s.text += "ini " + Token(inputs.parameters) + "\n";
    s.text += "root " + Token(root) + "\n";
    if (inputs.aircraft.used) return true;
    std::error_code ec;
    for (const GaugeFileOption& g : inputs.gauges) {
        if (!std::filesystem::exists(g.path, ec))
            std::fprintf(stderr, "gaugebench: warning: the gauge %s does not exist\n", g.label.c_str());
        const std::string token = Token(path(g.path));
        if (token.empty()) {
            std::fprintf(stderr, "gaugebench: warning: the gauge %s cannot be named in a scenario; left out\n",
                         g.label.c_str());
            continue;
        }
        s.text += "gauge " + token + (g.afterModule ? " after" : "") + "\n";
    }
    if (!inputs.gauges.empty())
        s.Comment(
            "The gauges run beside the module: where they write these variables too, edit the expectations.");
    return true;
}

// The simulation variables the panel's gauges read, each set to 0 in the unit of its first read.
void WriteReads(ScenarioText& s, const PanelVariables& panelVariables) {
    if (panelVariables.reads.empty()) return;
    s.Comment("The panel's gauges read these simulation variables. Each starts at a stated default, 0 in");
    s.Comment("the unit the gauge reads it in: set them as the flight has them.");
    for (const PanelVariables::Read& read : panelVariables.reads) {
        const std::string unit = read.unit.empty() || Token(read.unit).empty() ? "" : " " + Token(read.unit);
        if (read.name.find_first_of("\"#") != std::string::npos) continue;
        s.Line(0, "set A:" + read.name + " 0" + unit, "read by " + read.gauge);
    }
    s.Blank();
}

// Every slot's section, then stop-all. Returns the update after the last.
std::int32_t WriteSlots(ScenarioText& s, const lint::LintReport& report, const PanelVariables& panelVariables) {
    std::int32_t t = HALF_SECOND;
    std::set<std::string> earlier;
    const lint::SlotReport* firstPlaying = nullptr;
    for (const lint::SlotReport& slot : report.slots) {
        const std::string skip = SkipReason(slot, report, earlier, panelVariables.writers);
        earlier.insert(slot.variable);
        if (!skip.empty()) {
            s.Comment("Slot " + std::to_string(slot.index) + " (" + slot.variable + ") is left out: " + skip +
                      ".");
            std::fprintf(stderr, "gaugebench: warning: slot %d left out: %s\n", slot.index, skip.c_str());
            s.Blank();
            continue;
        }
        std::string err;
        t = SlotSection(s, slot, report, t, err);
        std::fputs(err.c_str(), stderr);
        if (firstPlaying == nullptr && slot.wav.verdict == lint::WavVerdict::Plays && slot.volumePercent > 0)
            firstPlaying = &slot;
        s.Blank();
    }
    if (report.slots.empty()) s.Comment("The INI file configures no sound slots.");

    // Stop all: a loop stopped by the stop-all variable, which the module sets back to 0.
    if (firstPlaying != nullptr && !Token(report.StopVariable()).empty()) {
        const std::string var = Token(firstPlaying->variable), stop = Token(report.StopVariable());
        s.Comment("Stop all: the module stops every sound and writes 0 into " + report.StopVariable() +
                  " and the slots' variables.");
        s.Line(t, "set " + var + " 2", "loop");
        s.Line(t + HALF_SECOND, "set " + stop + " 1", "stop all");
        s.Line(t + 2 * HALF_SECOND, "expect " + stop + " == 0");
        s.Line(t + 2 * HALF_SECOND, "expect " + var + " == 0");
        s.Line(t + 2 * HALF_SECOND, "expect slot " + var + " silent");
        t += 3 * HALF_SECOND;
    }
    return t;
}

// The sweeps of the panel's comparisons: of every script the bench runs (update, elements, clicks). What
// cannot be swept is said on stderr.
SweepPlan PlanPanelSweeps(const PanelVariables& panelVariables, const lint::LintReport& report) {
    std::vector<const xmlgauge::Script*> scripts;
    for (const xmlgauge::Gauge& gauge : panelVariables.gauges) {
        for (const xmlgauge::Script& script : gauge.everyUpdate) scripts.push_back(&script);
        for (const xmlgauge::MouseArea& area : gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) scripts.push_back(&click.script);
    }
    std::set<std::string> moduleVariables;
    for (const std::string& name : lint::ModuleVariables(report)) moduleVariables.insert(text::LowerAscii(name));
    SweepPlan plan = PlanSweeps(scripts, moduleVariables);
    for (const SweepSkip& skip : plan.skipped)
        std::fprintf(stderr, "gaugebench: note: %s: %s is not swept: %s\n", skip.place.c_str(), skip.what.c_str(),
                     skip.why.c_str());
    return plan;
}

// Every mouse area of the gauges clicked once with each click kind it takes, so that the click scripts
// run too. Returns the update after the last.
std::int32_t WriteClicks(ScenarioText& s, const PanelVariables& panelVariables, std::int32_t t) {
    bool first = true;
    for (std::size_t g = 0; g < panelVariables.gauges.size(); ++g) {
        const std::string in = Token(panelVariables.gaugeNames[g]);
        if (in.empty()) continue;
        for (const xmlgauge::MouseArea& area : panelVariables.gauges[g].areas)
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

// The scenario to OUT (or stdout when none is given).
int Deliver(const ScenarioText& s, const std::string& out, const std::string& summary) {
    if (out.empty()) {
        std::fputs(s.text.c_str(), stdout);
        std::fprintf(stderr, "gaugebench: %s\n", summary.c_str());
        return EXIT_PASSED;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::absolute(out, ec).parent_path(), ec);
    if (!WriteFile(out, s.text)) {
        std::fprintf(stderr, "gaugebench: cannot write %s\n", out.c_str());
        return EXIT_ERROR;
    }
    std::printf("gaugebench: wrote %s: %s\n  run it with: gaugebench run %s\n", out.c_str(), summary.c_str(),
                out.c_str());
    return EXIT_PASSED;
}

// The inputs resolved, and what an init needs of them. False with what was said on stderr.
bool ResolveInit(InitOptions& o, Inputs& inputs) {
    for (const std::string& g : o.gauges) o.inputs.gauges.push_back({g, g, false});
    for (const std::string& g : o.gaugesAfter) o.inputs.gauges.push_back({g, g, true});
    std::string error = IniOptionsProblem(o.inputs);
    if (error.empty() && ResolveInputs(RequestOf(o.inputs, nullptr), inputs, error)) {
        SayLines(inputs.aircraft.listing);
        if (inputs.aircraft.used && !inputs.parametersGiven && inputs.aircraft.soundLines.empty())
            error = "the panel has no sound gauge line: give the INI file";
    }
    if (error.empty()) return true;
    std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
    return false;
}

// `--flight`: the shipped flight beside the starter (flight.scn, kept when it is there unless --force),
// and a starter that includes it, with the times of its phases for the author's expectations.
bool WriteFlight(const InitOptions& o, ScenarioText& s, std::int32_t& end) {
    const std::filesystem::path flight = std::filesystem::path(o.out).parent_path() / "flight.scn";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::absolute(flight, ec).parent_path(), ec);
    if ((o.force || !std::filesystem::exists(flight, ec)) && !WriteFile(flight.string(), SG_FLIGHT_TEXT)) {
        std::fprintf(stderr, "gaugebench: cannot write %s\n", flight.string().c_str());
        return false;
    }
    s.Comment("The whole flight of a light piston single (flight.scn, beside this file), by key events and");
    s.Comment("ramps of standard variables. Its phases, in seconds from the include:");
    s.Comment("    0 cold and dark, 10 battery, 20 avionics, 30 start, 45 taxi, 95 run-up, 120 takeoff,");
    s.Comment("  140 climb, 200 cruise, 260 descent, 300 approach (flaps 305-325, gear down 310),");
    s.Comment("  340 touchdown, 355 taxi, 390 shutdown. Add what you expect of each sound in its phase:");
    s.Comment("    at 34s expect slot 0 audible");
    s.text += "at 0s include flight.scn\n";
    end = FLIGHT_SECONDS * UPDATES_PER_SECOND;
    return true;
}

int InitNow(InitOptions& o) {
    std::error_code ec;
    if (o.flight && o.out.empty()) {
        std::fprintf(stderr, "gaugebench: --flight writes two files, the starter and flight.scn beside it: "
                             "give the starter's path with -o FILE\n");
        return EXIT_ERROR;
    }
    if (!o.out.empty() && !o.force && std::filesystem::exists(o.out, ec)) {
        std::fprintf(stderr, "gaugebench: %s exists; nothing written (--force replaces it)\n", o.out.c_str());
        return EXIT_ERROR;
    }
    // Paths in the scenario are relative to its own folder; the out path is taken before the
    // simulator's folder is entered.
    const std::string out = o.out.empty() ? "" : std::filesystem::absolute(o.out, ec).string();
    const ScenarioPaths path{
        (out.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(out).parent_path())
            .lexically_normal()};
    Inputs inputs;
    SimulatorFolder folder;
    std::string error;
    if (!ResolveInit(o, inputs) || !EnterSimulator(inputs, folder, error)) {
        if (!error.empty()) std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
        std::fprintf(stderr, "gaugebench: nothing written\n");
        return EXIT_ERROR;
    }
    const PanelVariables panelVariables = ReadPanelVariables(inputs);
    const lint::LintReport report = lint::Lint({inputs.parameters, inputs.config, {}});
    SayLines(report.errors);
    if (!report.errors.empty() || !report.iniFound) {
        std::fprintf(stderr, "gaugebench: nothing written\n");
        return EXIT_ERROR;
    }
    ScenarioText s;
    if (o.flight) {
        s.Comment("A starter scenario for " + report.iniPath + ", written by gaugebench init --flight: the");
        s.Comment("shipped whole flight on this aircraft. Run it with: gaugebench run FILE");
    } else {
        s.Comment("A starter scenario for " + report.iniPath + ", written by gaugebench init: every slot played");
        s.Comment("once, looped and stopped, with what the module does. Run it with: gaugebench run FILE");
    }
    s.Blank();
    if (!WriteHead(s, o.inputs, inputs, path)) return EXIT_ERROR;
    s.Blank();
    if (o.flight) {
        std::int32_t end = 0;
        folder.Leave();
        if (!WriteFlight(o, s, end)) return EXIT_ERROR;
        s.text += "end " + NumberText(UpdateSeconds(end)) + "s\n";
        return Deliver(s, o.out,
                       "the starter of the whole flight (" + Seconds(end) + " s), and flight.scn beside it");
    }
    WriteReads(s, panelVariables);
    std::int32_t end = WriteSlots(s, report, panelVariables);
    const SweepPlan sweeps = PlanPanelSweeps(panelVariables, report);
    if (!sweeps.variables.empty()) {
        s.Blank();
        end = WriteSweeps(s, sweeps, end, HALF_SECOND);
    }
    end = WriteClicks(s, panelVariables, end);
    s.text += "end " + NumberText(UpdateSeconds(end)) + "s\n";
    std::string summary = std::to_string(report.slots.size()) + " slots, " + std::to_string(s.expectations) +
                          " expectations, " + Seconds(end) + " s";
    if (sweeps.comparisons > 0)
        summary += "; of the gauges' comparisons with a constant, " + std::to_string(sweeps.bothWays) +
                   " of the " + std::to_string(sweeps.swept) + " of variables it sets are taken both ways (" +
                   std::to_string(sweeps.comparisons - sweeps.swept) + " more of variables it leaves alone)";
    // Written from where the command started: the folder object goes back there first.
    folder.Leave();
    return Deliver(s, o.out, summary);
}

} // namespace

void AddInitCommand(CLI::App& program, int& status) {
    auto o = std::make_shared<InitOptions>();
    CLI::App* command = program.add_subcommand(
        "init", "Writes a starter scenario for an INI file: every slot played once, looped and stopped, with the "
                "expectations of what the module does; then the panel's gauges' comparisons with constants taken "
                "both ways.");
    command->add_option("INI", o->inputs.ini,
                        "the gauge's parameter string (its INI path); with --aircraft, default: "
                        "the sound gauge line's");
    command->add_option("--root", o->inputs.root, "the simulator's folder (default: the current folder)")
        ->type_name("DIR");
    // One file per --gauge, as for run: the INI may follow.
    command->add_option("--gauge", o->gauges, "an XML gauge run before the module; may be given several times")
        ->type_name("FILE")
        ->allow_extra_args(false);
    command->add_option("--gauge-after", o->gaugesAfter, "an XML gauge run after the module")
        ->type_name("FILE")
        ->allow_extra_args(false);
    command
        ->add_option("--aircraft", o->inputs.aircraft,
                     "an aircraft's folder: its panel's gauges and sound gauge line")
        ->type_name("DIR");
    command->add_option("--panel", o->inputs.panel, "the aircraft's panel.NAME folder instead of panel")
        ->type_name("NAME");
    command->add_option("-o,--output", o->out, "the scenario file to write (default: standard output)");
    command->add_flag("--force", o->force, "replace the output file if it exists");
    command->add_flag("--flight", o->flight,
                      "write a starter that plays the shipped whole flight (flight.scn, written beside it) on the "
                      "aircraft, for expectations of each sound in its phase");
    command->final_callback([o, &status] { status = InitNow(*o); });
}

} // namespace gaugebench
