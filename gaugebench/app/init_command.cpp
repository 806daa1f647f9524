// gaugebench init: its options, then the starter scenario (scenario/starter_scenario.h) of what the
// front door resolved and the lint found, written to a file or standard output.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gaugebench/app/command_line.h"
#include "gaugebench/app/commands.h"
#include "gaugebench/lint/starter_input.h"

// The shipped flight's text (examples/flight.scn), built into the program.
extern const char* const SG_FLIGHT_TEXT;

namespace gaugebench {
namespace {

struct InitOptions {
    InputOptions inputs;
    std::vector<std::string> gauges, gaugesAfter;
    std::string out;
    bool force = false;
    bool flight = false;
};

// The scenario to OUT (or stdout when none is given).
int Deliver(const std::string& text, const std::string& out, const std::string& summary) {
    if (out.empty()) {
        std::fputs(text.c_str(), stdout);
        std::fprintf(stderr, "gaugebench: %s\n", summary.c_str());
        return EXIT_PASSED;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::absolute(out, ec).parent_path(), ec);
    if (!WriteFile(out, text)) {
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

// `--flight`: the shipped flight beside the starter (flight.scn, kept when it is there unless --force).
bool WriteFlightFile(const InitOptions& o) {
    const std::filesystem::path flight = std::filesystem::path(o.out).parent_path() / "flight.scn";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::absolute(flight, ec).parent_path(), ec);
    if ((o.force || !std::filesystem::exists(flight, ec)) && !WriteFile(flight.string(), SG_FLIGHT_TEXT)) {
        std::fprintf(stderr, "gaugebench: cannot write %s\n", flight.string().c_str());
        return false;
    }
    return true;
}

int InitNow(InitOptions& o) {
    std::error_code ec;
    if (o.flight && o.out.empty()) {
        std::fprintf(stderr, "gaugebench: --flight writes two files, the starter and flight.scn beside it: "
                             "give the starter's path with -o FILE\n");
        return EXIT_ERROR;
    }
    // The flight goes beside the starter as flight.scn: a starter of that name would be replaced by the
    // flight, which would then include itself.
    std::string starterName = std::filesystem::path(o.out).filename().string();
    for (char& c : starterName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (o.flight && starterName == "flight.scn") {
        std::fprintf(stderr,
                     "gaugebench: --flight writes flight.scn beside the starter: give the starter another "
                     "name than %s; nothing written\n",
                     o.out.c_str());
        return EXIT_ERROR;
    }
    if (!o.out.empty() && !o.force && std::filesystem::exists(o.out, ec)) {
        std::fprintf(stderr, "gaugebench: %s exists; nothing written (--force replaces it)\n", o.out.c_str());
        return EXIT_ERROR;
    }
    // Paths in the scenario are relative to its own folder; the out path is taken before the
    // simulator's folder is entered.
    const std::string out = o.out.empty() ? "" : std::filesystem::absolute(o.out, ec).string();
    lint::StarterChoices choices;
    choices.folder = (out.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(out).parent_path())
                         .lexically_normal()
                         .string();
    choices.panel = o.inputs.panel;
    choices.iniGiven = o.inputs.ini.has_value();
    choices.flight = o.flight;
    Inputs inputs;
    SimulatorFolder folder;
    std::string error;
    if (!ResolveInit(o, inputs) || !EnterSimulator(inputs, folder, error)) {
        if (!error.empty()) std::fprintf(stderr, "gaugebench: %s\n", error.c_str());
        std::fprintf(stderr, "gaugebench: nothing written\n");
        return EXIT_ERROR;
    }
    std::vector<std::string> notes;
    const lint::LintReport report = lint::Lint({inputs.parameters, inputs.config, {}});
    const StarterInput input = lint::StarterInputOf(inputs, report, choices, notes);
    SayLines(notes);
    SayLines(report.errors);
    if (!report.errors.empty() || !report.iniFound) {
        std::fprintf(stderr, "gaugebench: nothing written\n");
        return EXIT_ERROR;
    }
    const StarterScenario starter = WriteStarterScenario(input);
    SayLines(starter.notes);
    // Written from where the command started: the folder object goes back there first.
    folder.Leave();
    if (!starter.written) return EXIT_ERROR;
    if (o.flight && !WriteFlightFile(o)) return EXIT_ERROR;
    return Deliver(starter.text, o.out, starter.summary);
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
