// gaugebench studio: the bench in real time, driven from a page in the browser on 127.0.0.1: the
// panel's mouse areas, its variables, the slots, the live mix; files reloaded as watch does, the
// session's actions replayed against them; the session saved as a scenario.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gaugebench/app/commands.h"
#include "gaugebench/app/run_command.h"
#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/studio/request_rules.h"
#include "gaugebench/studio/session.h"

namespace gaugebench {
namespace {

namespace fs = std::filesystem;

struct StudioOptions {
    RunCommandOptions run;
    int port = 0;
    bool noBrowser = false;
};

// A path as the saved scenario names it: from the scenario's folder where it can be.
std::string ScenarioPathText(const std::string& path, const fs::path& outFolder) {
    std::error_code ec;
    const fs::path relative = fs::relative(path, outFolder, ec);
    std::string text =
        ec || relative.empty() ? fs::absolute(path, ec).generic_string() : relative.generic_string();
    return Token(text.empty() ? "." : text);
}

// The saved scenario's lines that name its inputs, as the studio resolved them.
std::string ScenarioHeader(const StudioOptions& o, const Scenario& base, const Inputs& inputs,
                           const fs::path& out) {
    std::string header;
    if (inputs.aircraft.used) {
        header += "aircraft " + ScenarioPathText(inputs.aircraft.folder, out) + "\n";
        const std::string panel = !o.run.inputs.panel.empty() ? o.run.inputs.panel : base.panel;
        if (!panel.empty()) header += "panel " + Token(panel) + "\n";
    }
    header += "root " + ScenarioPathText(inputs.root, out) + "\n";
    if (inputs.parametersGiven) header += "ini " + Token(inputs.parameters) + "\n";
    for (const auto& [name, value] : base.modelSettings)
        header += "model " + name + " " + NumberText(value) + "\n";
    // The gauges of the scenario and of the command line, which come after the aircraft's (those come
    // with the aircraft).
    const std::size_t given = base.gauges.size() + o.run.inputs.gauges.size();
    for (std::size_t i = inputs.gauges.size() - std::min(given, inputs.gauges.size()); i < inputs.gauges.size();
         ++i)
        header += "gauge " + ScenarioPathText(inputs.gauges[i].path, out) +
                  (inputs.gauges[i].afterModule ? " after" : "") + "\n";
    return header;
}

void OpenBrowser(const std::string& url) {
    // The address holds only digits, letters and ":/?=.": nothing a shell reads otherwise.
#ifdef _WIN32
    const std::string command = "start \"\" \"" + url + "\"";
#else
    const std::string command = "xdg-open '" + url + "' >/dev/null 2>&1 &";
#endif
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "gaugebench: open %s in a browser\n", url.c_str());
}

// One session of the studio, until Ctrl+C or a change of a file it uses.
int StudioRun(const StudioOptions& o, StudioLink& link, StudioServer& server, const fs::path& out,
              std::string& notice, SessionSoFar& soFar, const WatchFiles& watch) {
    const std::string& scenarioPath = o.run.inputs.scenarioPath;
    std::error_code ec;
    const std::string scenarioFile = scenarioPath.empty() ? "" : fs::absolute(scenarioPath, ec).string();
    if (!scenarioFile.empty()) watch({{scenarioFile, false}});
    Scenario scenario;
    scenario.fileName = "studio";
    if (!scenarioPath.empty() && !ReadScenario(scenarioPath, scenario)) return EXIT_ERROR;
    // The scenario gives the studio its inputs and its events, which play live with the page's on top;
    // the session expects what it saw, not what the scenario expected.
    scenario.expectations.clear();
    scenario.endUpdate = MAX_UPDATES;
    Inputs inputs;
    std::string error;
    SimulatorFolder folder;
    if (!ResolveInputs(RequestOf(o.run.inputs, scenarioPath.empty() ? nullptr : &scenario), inputs, error) ||
        !EnterSimulator(inputs, folder, error)) {
        std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
        SendToPages(server, ErrorMessage(error), false);
        return EXIT_ERROR;
    }
    SayLines(inputs.aircraft.listing);
    const std::vector<WatchedFile> files = WatchedFiles(scenarioFile, inputs);
    watch(files);
    const std::vector<FileStamp> before = Stamps(files);

    SessionSetup setup;
    setup.header = ScenarioHeader(o, scenario, inputs, out);
    setup.outFolder = out.string();
    setup.notice = notice;
    setup.windows = inputs.aircraft.windows;
    setup.soFar = &soFar;
    if (!soFar.actions.empty())
        setup.notice += "; the session's " + std::to_string(soFar.actions.size()) + " action" +
                        (soFar.actions.size() == 1 ? "" : "s") + " replayed up to " + TimeText(soFar.update);
    std::int32_t asked = 0;
    setup.stop = [&] {
        if (WatchInterrupted()) return true;
        // The files are looked at about three times a second, as watch does.
        if (++asked % 6 != 0) return false;
        const std::vector<FileStamp> now = Stamps(files);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (now[i] == before[i]) continue;
            notice = "reloaded: " + fs::path(files[i].path).filename().string() + " changed";
            std::printf("gaugebench: %s\n", notice.c_str());
            return true;
        }
        return false;
    };
    RunOptions run{inputs.modulePath, inputs.parameters, "", "", o.run.live, inputs.gauges, {},
                   inputs.config,     o.run.strict};
    std::vector<std::string> errors;
    const bool ran = RunStudioSession(scenario, run, setup, link, server, errors);
    SayLines(errors);
    for (const std::string& e : errors) SendToPages(server, ErrorMessage(e), false);
    return ran ? EXIT_PASSED : EXIT_ERROR;
}

} // namespace

void AddStudioCommand(CLI::App& program, int& status) {
    auto options = std::make_shared<StudioOptions>();
    CLI::App* command = program.add_subcommand(
        "studio", "Runs the bench in real time and serves a page on 127.0.0.1 to drive it: the panel's mouse "
                  "areas and variables, the slots, the live mix; files are reloaded when they change; the "
                  "session is saved as a scenario (into --out). Ctrl+C ends it.");
    AddRunOptions(*command, options->run);
    command->get_option("SCENARIO")->required(false)->description("a scenario whose inputs the studio takes");
    command->add_option("--port", options->port, "the port on 127.0.0.1 (default: a free one)")
        ->check(CLI::Range(1, 65535));
    command->add_flag("--no-browser", options->noBrowser, "print the address only; do not open a browser");
    command->final_callback([command, options, &status] {
        CollectGauges(*command, options->run.inputs);
        std::error_code ec;
        const fs::path out = fs::absolute(options->run.out, ec);
        fs::create_directories(out, ec);
        if (ec) {
            std::fprintf(stderr, "gaugebench: cannot make the output folder %s\n", out.string().c_str());
            status = EXIT_ERROR;
            return;
        }
        StudioLink link;
        ServerHandlers handlers;
        handlers.greeting = [&link] {
            std::lock_guard<std::mutex> lock(link.mutex);
            return link.greeting.empty() ? std::string(R"({"type":"notice","text":"starting"})") : link.greeting;
        };
        handlers.message = [&link](const std::string& text) { return TakePageMessage(link, text); };
        handlers.bitmap = [&link](std::size_t id, std::string& bytes) { return ReadPanelBitmap(link, id, bytes); };
        std::string error;
        const std::string token = NewToken();
        StudioServer* server = StartServer({token, static_cast<std::uint16_t>(options->port)}, handlers, error);
        if (server == nullptr) {
            std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
            status = EXIT_ERROR;
            return;
        }
        const std::string url = "http://127.0.0.1:" + std::to_string(ServerPort(*server)) + "/?token=" + token;
        std::printf("gaugebench: studio at %s (Ctrl+C ends it)\n", url.c_str());
        std::fflush(stdout);
        if (!options->noBrowser) OpenBrowser(url);
        std::string notice;
        SessionSoFar soFar; // the session survives edits of its files
        status = Watch(
            [&](const WatchFiles& watch) { return StudioRun(*options, link, *server, out, notice, soFar, watch); },
            0);
        StopServer(server);
        std::printf("gaugebench: studio ended\n");
    });
}

} // namespace gaugebench
