// gaugebench run: runs a sound gauge module offline as the simulator would, through a scenario, and
// writes the mix, the trace, the timeline and a report.
#include "gaugebench/app/run_command.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "gaugebench/app/commands.h"
#include "gaugebench/app/terminal.h"
#include "gaugebench/outputs/outputs.h"
#include "gaugebench/run/bench_run.h"

namespace gaugebench {
namespace {

namespace fs = std::filesystem;

// Progress on a terminal, once a render has taken more than two seconds of wall time.
struct Progress {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last;
    bool shown = false;

    void operator()(std::int32_t done, std::int32_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start < std::chrono::seconds(2) ||
            (shown && now - last < std::chrono::milliseconds(250) && done < total))
            return;
        last = now;
        shown = true;
        std::fprintf(stderr, "\rgaugebench: %s of %s s rendered (%d%%)   ", Seconds(done).c_str(),
                     Seconds(total).c_str(), static_cast<int>(100LL * done / std::max(total, 1)));
        std::fflush(stderr);
    }
    void End() {
        if (shown) std::fprintf(stderr, "\r%60s\r", "");
    }
};

// The output folder: made for the run, and taken away again (only when still empty) by a run refused
// before it started, which leaves nothing behind.
struct OutFolder {
    fs::path path;
    bool existed = false;

    bool Make(const std::string& given) {
        std::error_code ec;
        path = fs::absolute(given, ec);
        existed = fs::exists(path, ec);
        fs::create_directories(path, ec);
        if (ec)
            std::fprintf(stderr, "gaugebench: cannot make the output folder %s: %s\n", path.string().c_str(),
                         ec.message().c_str());
        return !ec;
    }
    void Refused() const {
        std::error_code ec;
        if (!existed) fs::remove(path, ec);
        std::fprintf(stderr, "gaugebench: nothing was run\n");
    }
};

} // namespace

std::vector<WatchedFile> WatchedFiles(const std::string& scenarioPath, const Inputs& inputs) {
    std::vector<WatchedFile> files{{inputs.modulePath, false}};
    if (!scenarioPath.empty()) files.insert(files.begin(), {scenarioPath, false});
    if (inputs.aircraft.used) files.push_back({inputs.aircraft.panelCfgFile, false});
    for (const GaugeFileOption& g : inputs.gauges) files.push_back({g.path, false});
    const ModuleConfig& config = *inputs.config;
    files.push_back({inputs.root + "/" + config.module.iniPath, true});
    for (std::int32_t i = 0; i < config.SlotCount(); ++i)
        files.push_back({inputs.root + "/" + config.Slot(i).wavePath, true});
    return files;
}

namespace {

// The mix, trace, timeline and report; false when one cannot be written.
bool WriteOutputs(const RunRecord& record, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string& wavPath = files[0].second;
    bool written = WriteFile(files[1].second, TraceCsv(record));
    written = WriteFile(files[2].second, TimelineSvg(record)) && written;
    written = WriteFile(files[3].second, ReportHtml(record, fs::path(wavPath).filename().string())) && written;
    return written;
}

// A CAB's or member's name as one file name on any system: characters a file name may not hold, or
// that would climb out of the folder, become '_'.
std::string SafeName(const std::string& name) {
    std::string safe;
    for (const char c : name.substr(0, 120)) {
        const auto b = static_cast<unsigned char>(c);
        safe += b >= 0x80 || std::isalnum(b) || c == ' ' || c == '.' || c == '-' || c == '_' ? c : '_';
    }
    if (safe.empty() || safe.front() == '.' || safe.front() == ' ') safe.insert(safe.begin(), '_');
    if (safe.back() == '.' || safe.back() == ' ') safe += '_';
    return safe;
}

// The lcov tracefile, and beside it the text of each gauge that came out of a CAB file
// ("<tracefile>.sources/<CAB>/<member>"), which its SF: line names: genhtml reads every source from
// disk, and a CAB's member is no file there. The text is the one the report's coverage shows.
bool WriteCoverage(const std::string& tracePath, const RunCoverage& coverage, const std::string& testName) {
    RunCoverage traced = coverage;
    const fs::path sources = tracePath + ".sources";
    std::error_code ec;
    std::set<std::string> used;
    bool written = true;
    for (GaugeCoverage& g : traced.gauges) {
        if (g.member.empty() || g.path.size() <= g.member.size()) continue;
        const fs::path cab = fs::path(g.path.substr(0, g.path.size() - g.member.size() - 1)).filename();
        fs::path copy = sources / SafeName(cab.string()) / SafeName(g.member);
        for (int n = 2; !used.insert(copy.string()).second; ++n)
            copy = sources / SafeName(cab.string()) / (std::to_string(n) + "_" + SafeName(g.member));
        std::string text;
        for (const std::string& line : g.source) text += line + "\n";
        fs::create_directories(copy.parent_path(), ec);
        written = WriteFile(copy.string(), text) && written;
        g.path = fs::absolute(copy, ec).string();
    }
    return WriteFile(tracePath, LcovTrace(traced, testName)) && written;
}

// The failed expectations and the warnings on stderr (an INI file the module does not find was said
// first, as it explains everything after it).
void SayFindings(const std::string& scenarioPath, const RunRecord& record, bool iniWarningFirst) {
    for (const ExpectationResult& r : record.results) {
        if (r.passed) continue;
        std::fprintf(stderr, "%s:%d: expectation %s at %s s (update %d): expected %s, %s %s\n",
                     scenarioPath.c_str(), r.expectation.place.line, r.reached ? "failed" : "not reached",
                     Seconds(r.expectation.update).c_str(), r.expectation.update, r.expected.c_str(),
                     r.reached ? "found" : "but", r.reached ? r.found.c_str() : "the run stopped before");
    }
    // One line per kind, however often it happened; a kind found at several places lists them below.
    const auto when = [](const RunFinding& f) {
        return f.atLoad ? std::string("in the gauge's text")
                        : "first at " + Seconds(f.firstUpdate) + " s, update " + std::to_string(f.firstUpdate) +
                              ", " + std::to_string(f.count) + (f.count == 1 ? " time" : " times");
    };
    for (const FindingGroup& g : GroupFindings(record.findings)) {
        const RunFinding& f = g.Front();
        if (g.places.size() == 1) {
            std::fprintf(stderr, "%s: finding: %s [%s] (%s)\n", f.place.c_str(), f.message.c_str(), f.code.c_str(),
                         when(f).c_str());
            continue;
        }
        std::fprintf(stderr, "gaugebench: finding: %s [%s] (at %zu places)\n", f.message.c_str(), f.code.c_str(),
                     g.places.size());
        for (const RunFinding* p : g.places)
            std::fprintf(stderr, "  %s (%s)\n", p->place.c_str(), when(*p).c_str());
    }
    const std::vector<std::string> warnings(record.warnings.begin() + (iniWarningFirst ? 1 : 0),
                                            record.warnings.end());
    for (const WarningGroup& g : GroupWarnings(warnings)) {
        if (g.places.size() < 2) {
            for (const std::string& w : g.whole) std::fprintf(stderr, "gaugebench: warning: %s\n", w.c_str());
            continue;
        }
        std::fprintf(stderr, "gaugebench: warning: %s (at %zu places)\n", g.message.c_str(), g.places.size());
        for (const std::string& place : g.places) std::fprintf(stderr, "  %s\n", place.c_str());
    }
}

// The summary on stdout: a stopped run says so first, its later expectations counted apart, never as
// passed.
void PrintSummary(const std::string& scenarioPath, const RunRecord& record,
                  const std::vector<std::pair<std::string, std::string>>& files) {
    const std::size_t failed = FailedCount(record);
    const std::size_t notReached = NotReachedCount(record);
    const std::size_t passed = record.results.size() - failed - notReached;
    if (record.stop.stopped) {
        std::printf("gaugebench: %s: STOPPED at %s s (update %d) of %s s: %s\n", scenarioPath.c_str(),
                    Seconds(record.stop.update).c_str(), record.stop.update,
                    Seconds(record.scenario.endUpdate).c_str(), record.stop.message.c_str());
        std::printf("gaugebench: %s: %zu of %zu expectations passed, %zu failed, %zu not reached\n",
                    scenarioPath.c_str(), passed, record.results.size(), failed, notReached);
    } else {
        std::printf("gaugebench: %s: %s s, %d updates; %zu of %zu expectations passed\n", scenarioPath.c_str(),
                    Seconds(record.updates).c_str(), record.updates, passed, record.results.size());
    }
    for (const auto& [label, path] : files) std::printf("  %-9s %s\n", (label + ":").c_str(), path.c_str());
}

// The run itself, in the simulator's folder, and what it leaves.
int RunInFolder(const RunCommandOptions& o, const Scenario& scenario, const Inputs& inputs, const OutFolder& out) {
    const std::string name = o.name.empty() ? fs::path(o.inputs.scenarioPath).stem().string() : o.name;
    const std::string base = (out.path / name).string();
    RunOptions run{inputs.modulePath, inputs.parameters, "", base + ".wav", o.live, inputs.gauges, {},
                   inputs.config,     o.strict};
    Progress progress;
    if (ErrorStreamIsTerminal()) run.progress = std::ref(progress);

    RunRecord record;
    std::vector<std::string> errors;
    const bool ran = RunScenario(scenario, run, record, errors);
    record.panel = inputs.aircraft.listing;
    progress.End();
    const bool iniWarningFirst = !record.config->iniFound && !record.warnings.empty();
    if (iniWarningFirst) std::fprintf(stderr, "gaugebench: warning: %s\n", record.warnings.front().c_str());
    SayLines(errors);
    if (!record.started) {
        out.Refused();
        return EXIT_ERROR;
    }
    // The files of the run, in the order the summary lists them; the mix is written as the run goes.
    std::vector<std::pair<std::string, std::string>> files = {
        {"mix", run.wavPath},
        {"trace", base + ".trace.csv"},
        {"timeline", base + ".timeline.svg"},
        {"report", base + ".report.html"},
    };
    bool written = WriteOutputs(record, files);
    if (!o.coverage.empty()) {
        // Absolute already: the run's folder is the simulator's.
        files.push_back({"coverage", o.coverage});
        written = WriteCoverage(o.coverage, record.coverage, name) && written;
    }
    if (!written)
        std::fprintf(stderr, "gaugebench: cannot write the outputs into %s\n", out.path.string().c_str());
    SayFindings(o.inputs.scenarioPath, record, iniWarningFirst);
    if (o.json)
        std::fputs(RunJson(record, files).c_str(), stdout);
    else
        PrintSummary(o.inputs.scenarioPath, record, files);
    if (!ran || !written) return EXIT_ERROR;
    return FailedCount(record) == 0 ? EXIT_PASSED : EXIT_FAILED;
}

} // namespace

void AddRunOptions(CLI::App& command, RunCommandOptions& o) {
    AddInputOptions(command, o.inputs);
    command.add_option("--out", o.out, "the output folder (default: the current folder)")->type_name("DIR");
    command.add_option("--name", o.name,
                       "the outputs' base name (default: the scenario's file name without extension)");
    command.add_flag("--live", o.live, "also play the mix on the sound card, in real time");
    command.add_flag("--json", o.json, "the summary on standard output as JSON");
    command
        .add_option("--coverage", o.coverage,
                    "also write what the run exercised of the gauges' scripts as an lcov tracefile (for "
                    "genhtml; several runs merge with lcov -a)")
        ->type_name("FILE");
    command.add_flag("--strict", o.strict,
                     "the first fault of a gauge stops the run (without it the run goes on past every fault, as "
                     "the simulator does, and lists each as a finding)");
}

int RunOnce(const RunCommandOptions& o, const WatchFiles& watch) {
    const std::string& scenarioPath = o.inputs.scenarioPath;
    // Watched by its absolute path: the files are told while the run is in the simulator's folder.
    std::error_code ec;
    const std::string scenarioFile = fs::absolute(scenarioPath, ec).string();
    watch({{scenarioFile, false}});
    Scenario scenario;
    if (!ReadScenario(scenarioPath, scenario)) return EXIT_ERROR;
    OutFolder out;
    if (!out.Make(o.out)) return EXIT_ERROR;
    // The tracefile's path as given, from the current folder: the run goes on in the simulator's.
    RunCommandOptions options = o;
    if (!options.coverage.empty()) options.coverage = fs::absolute(o.coverage, ec).string();
    Inputs inputs;
    std::string error;
    SimulatorFolder folder;
    if (!ResolveInputs(RequestOf(o.inputs, &scenario), inputs, error) || !EnterSimulator(inputs, folder, error)) {
        std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
        out.Refused();
        return EXIT_ERROR;
    }
    SayLines(inputs.aircraft.listing);
    watch(WatchedFiles(scenarioFile, inputs));
    return RunInFolder(options, scenario, inputs, out);
}

void AddRunCommand(CLI::App& program, int& status) {
    auto options = std::make_shared<RunCommandOptions>();
    CLI::App* command = program.add_subcommand(
        "run", "Runs a sound gauge module as the simulator would, through the scenario, and writes into the "
               "output folder NAME.wav (the mix), NAME.trace.csv, NAME.timeline.svg and NAME.report.html.");
    AddRunOptions(*command, *options);
    command->final_callback([command, options, &status] {
        CollectGauges(*command, options->inputs);
        status = RunOnce(*options, [](std::vector<WatchedFile>) {});
    });
}

} // namespace gaugebench
