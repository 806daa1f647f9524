// One resolution of a command's inputs (see inputs.h).
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "gaugebench/inputs/inputs.h"

namespace gaugebench {
namespace {

namespace fs = std::filesystem;

// A path of the scenario as this system spells it: a scenario written on Windows may separate folders
// with backslashes.
fs::path ScenarioPath(std::string path) {
    if (fs::path::preferred_separator == '/') std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Absolute and without "." or ".." steps, as the report and the listings print it.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// The aircraft's panel: its listing, its sound gauge lines, the XML gauges that run (in panel order,
// before or after the module as listed around the sound gauge's line) and the lines that do not run.
bool ResolveAircraft(const std::string& folder, const std::string& panelName, Inputs& inputs, std::string& error) {
    AircraftPanel panel;
    if (!LoadAircraftPanel(folder, panelName, inputs.root, panel, error)) return false;
    AircraftInputs& aircraft = inputs.aircraft;
    aircraft.used = true;
    aircraft.folder = Absolute(folder);
    aircraft.panelCfgPath = panel.panelCfgPath;
    aircraft.listing = DescribeAircraftPanel(panel);
    aircraft.panelProblems = panel.problems;
    std::set<std::string> seen;
    for (const PanelWindow& window : panel.windows) aircraft.windows.push_back({window, {}});
    for (const AircraftGauge& g : panel.gauges) {
        if (g.soundLine && seen.insert(g.line.parameters).second)
            aircraft.soundLines.push_back(
                {g.line.parameters, GaugeLineName(g) + " (" + GaugeLinePlace(panel, g) + ")"});
        for (WindowPicture& picture : aircraft.windows)
            if (picture.window.name == g.section)
                picture.gauges.push_back({g.line.collection + "!" + g.line.gauge, g.line,
                                          g.runs ? static_cast<std::int32_t>(inputs.gauges.size()) : -1, g.sound});
        if (g.runs)
            inputs.gauges.push_back({Absolute(g.path), g.line.collection + "!" + g.line.gauge, g.afterModule,
                                     GaugeLinePlace(panel, g), g.fromCab, g.text, g.source});
        else if (!g.sound && !g.soundLine && !g.dllGauge)
            aircraft.notRun.push_back({GaugeLinePlace(panel, g),
                                       g.line.collection + "!" + g.line.gauge + " does not run: " + g.skipped});
    }
    // The sound gauge's parameters are the INI when neither the command line nor the scenario names one.
    if (!inputs.parametersGiven && panel.hasSound) inputs.parameters = panel.soundParameters;
    return true;
}

} // namespace

bool ResolveInputs(const InputRequest& request, Inputs& inputs, std::string& error) {
    inputs = Inputs{};
    const Scenario* scenario = request.scenario;
    std::error_code ec;
    // One rule for the scenario's paths: `root`, `aircraft` and `gauge` are relative to the scenario
    // file's folder, which is also the simulator's folder when there is no `root`; `ini` is the
    // parameter string the module gets, which it reads relative to the simulator's folder. So a
    // scenario runs the same from any current folder. The command line's paths are relative to the
    // current folder.
    const fs::path scenarioFolder =
        request.scenarioPath.empty() ? fs::current_path(ec) : fs::absolute(request.scenarioPath, ec).parent_path();
    const auto fromScenario = [&](const std::string& path) {
        return (scenarioFolder / ScenarioPath(path)).lexically_normal().string();
    };
    inputs.modulePath = request.module.empty() ? "" : Absolute(request.module);
    if (request.root)
        inputs.root = Absolute(*request.root);
    else
        inputs.root = fromScenario(scenario != nullptr && scenario->hasRoot ? scenario->root : ".");
    if (request.ini) {
        inputs.parameters = *request.ini;
        inputs.parametersGiven = true;
    } else if (scenario != nullptr && scenario->hasParameters) {
        inputs.parameters = scenario->parameters;
        inputs.parametersGiven = true;
    }

    const bool scenarioAircraft = scenario != nullptr && scenario->hasAircraft;
    const std::string panelName = !request.panel.empty() ? request.panel
                                  : scenario != nullptr  ? scenario->panel
                                                         : "";
    if (request.aircraft.empty() && !scenarioAircraft) {
        if (!panelName.empty()) {
            error = request.scenarioPath.empty()
                        ? "--panel goes with --aircraft"
                        : "a panel name (--panel, or the scenario's 'panel') goes with an aircraft (--aircraft, "
                          "or the scenario's 'aircraft')";
            return false;
        }
    } else {
        const std::string folder = !request.aircraft.empty() ? request.aircraft : fromScenario(scenario->aircraft);
        if (!ResolveAircraft(folder, panelName, inputs, error)) return false;
    }
    if (scenario != nullptr)
        for (const ScenarioGauge& g : scenario->gauges)
            inputs.gauges.push_back({(scenarioFolder / ScenarioPath(g.path)).string(), g.path, g.afterModule,
                                     request.scenarioPath + ":" + std::to_string(g.place.line) + ":" +
                                         std::to_string(g.place.column)});
    for (const GaugeFileOption& g : request.gauges) {
        GaugeFileOption gauge = g;
        gauge.path = Absolute(g.path);
        inputs.gauges.push_back(std::move(gauge));
    }
    return true;
}

} // namespace gaugebench
