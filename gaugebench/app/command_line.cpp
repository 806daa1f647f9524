// The subcommands' shared options and scenario reading (see command_line.h).
#include "gaugebench/app/command_line.h"

#include "simhost/module_loader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gaugebench {

void AddInputOptions(CLI::App& command, InputOptions& o) {
    command.add_option("SCENARIO", o.scenarioPath, "the scenario file")->required();
    command.add_option("--module", o.module, "the gauge module (default: the one beside gaugebench)");
    command.add_option("--ini", o.ini,
                       "the gauge's parameter string, the INI path (default: the scenario's 'ini')");
    command.add_option("--root", o.root,
                       "the simulator's folder, where paths start (default: the scenario's 'root', else the "
                       "scenario file's folder)");
    command
        .add_option("--gauge", "an XML gauge of the panel, run at every update before the module (as a gauge "
                               "listed before the sound gauge); may be given several times")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_option("--gauge-after", "an XML gauge run at every update after the module")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command
        .add_option("--aircraft", o.aircraft,
                    "an aircraft's folder: its panel.cfg's XML gauges run in panel order, before or after "
                    "the module as listed around the sound gauge's line, whose parameters are the INI unless "
                    "--ini or the scenario's 'ini' says otherwise (default: the scenario's 'aircraft')")
        ->type_name("DIR");
    command
        .add_option("--panel", o.panel,
                    "the aircraft's panel.NAME folder instead of panel (default: the scenario's 'panel')")
        ->type_name("NAME");
}

void CollectGauges(const CLI::App& command, InputOptions& o) {
    // CLI11 keeps each option's values apart; the order of the line comes from the parse order.
    std::size_t before = 0, after = 0;
    const std::vector<std::string> befores = command.get_option("--gauge")->as<std::vector<std::string>>();
    const std::vector<std::string> afters = command.get_option("--gauge-after")->as<std::vector<std::string>>();
    o.gauges.clear();
    for (const CLI::Option* option : command.parse_order()) {
        const bool isAfter = option->get_name() == "--gauge-after";
        if (!isAfter && option->get_name() != "--gauge") continue;
        const std::vector<std::string>& values = isAfter ? afters : befores;
        std::size_t& next = isAfter ? after : before;
        if (next >= values.size()) continue;
        const std::string& path = values[next++];
        o.gauges.push_back({path, path, isAfter});
    }
}

std::string DefaultModulePath() {
    const std::string beside = simhost::ProgramFolder() + simhost::ModuleFileName();
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
#ifdef SG_BUILD_TREE_MODULE
    const std::string built = simhost::ProgramFolder() + SG_BUILD_TREE_MODULE + simhost::ModuleFileName();
    if (std::filesystem::exists(built, ec)) return built;
#endif
    return beside;
}

InputRequest RequestOf(const InputOptions& o, const Scenario* scenario) {
    InputRequest request;
    request.scenarioPath = o.scenarioPath;
    request.scenario = scenario;
    request.module = o.module.empty() ? DefaultModulePath() : o.module;
    request.ini = o.ini;
    request.root = o.root;
    request.aircraft = o.aircraft;
    request.panel = o.panel;
    request.gauges = o.gauges;
    return request;
}

std::string IniOptionsProblem(const InputOptions& o) {
    if (!o.aircraft.empty() && !o.gauges.empty()) return "with --aircraft the gauges are the panel's";
    if (o.aircraft.empty() && !o.ini) return "no INI file given";
    return "";
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

bool ReadScenario(const std::string& path, Scenario& scenario) {
    std::string text;
    if (!ReadFile(path, text)) {
        std::fprintf(stderr, "gaugebench: cannot read %s\n", path.c_str());
        return false;
    }
    ParsedScenario parsed = ParseScenario(text, path, ReadIncludedScenario);
    for (const ScenarioError& e : parsed.errors)
        std::fprintf(stderr, "%s\n", FormatScenarioError(path, e).c_str());
    if (!parsed.errors.empty()) {
        std::fprintf(stderr, "gaugebench: nothing was run\n");
        return false;
    }
    scenario = std::move(parsed.scenario);
    return true;
}

void SayLines(const std::vector<std::string>& lines, const char* prefix) {
    for (const std::string& line : lines) std::fprintf(stderr, "gaugebench: %s%s\n", prefix, line.c_str());
}

} // namespace gaugebench
