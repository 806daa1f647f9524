// What the aircraft's model costs: the example aircraft through the shipped whole flight
// (examples/aircraft_flight.scn, 405 s, its panel's gauges beside the module), the best of several
// runs: the machine is shared and noisy. The model's steps are timed inside the run, against the run's
// updates as the reference; the goal is at most 5 %. Runs without the model are shown beside them, for
// scale only: without it the engine and the gear make no sound, so there is less to mix.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaugebench/inputs/inputs.h"
#include "gaugebench/run/bench_run.h"

namespace {

constexpr int RUNS = 20;
using Clock = std::chrono::steady_clock;

struct Timing {
    double whole = 1e9;   // RunScenario from start to end
    double updates = 1e9; // the updates alone
    double share = 1e9;   // the model's steps over the updates, of the run with the fewest updates' time
};

bool TimeRun(const gaugebench::Scenario& scenario, const gaugebench::Inputs& inputs, bool model, Timing& best) {
    gaugebench::RunOptions options;
    options.modulePath = inputs.modulePath;
    options.parameters = inputs.parameters;
    options.gauges = inputs.gauges;
    options.config = inputs.config;
    options.model = model;
    gaugebench::RunRecord record;
    std::vector<std::string> errors;
    const auto start = Clock::now();
    const bool ran = gaugebench::RunScenario(scenario, options, record, errors);
    const double whole = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ran || (model && !gaugebench::AllPassed(record))) {
        std::fprintf(stderr, "the example aircraft's flight failed: %s\n",
                     errors.empty() ? "expectation" : errors[0].c_str());
        return false;
    }
    best.whole = std::min(best.whole, whole);
    if (record.loopSeconds < best.updates) best.share = record.modelSeconds / record.loopSeconds;
    best.updates = std::min(best.updates, record.loopSeconds);
    return true;
}

} // namespace

int main() {
    const std::string scenarioPath = std::string(SG_EXAMPLES_DIR) + "/aircraft_flight.scn";
    std::ifstream in(scenarioPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const gaugebench::ParsedScenario parsed =
        gaugebench::ParseScenario(text, scenarioPath, gaugebench::ReadIncludedScenario);
    if (!in || !parsed.errors.empty()) {
        std::fprintf(stderr, "cannot read %s\n", scenarioPath.c_str());
        return 1;
    }
    const gaugebench::Scenario& scenario = parsed.scenario;
    gaugebench::InputRequest request;
    request.scenarioPath = scenarioPath;
    request.scenario = &scenario;
    request.module = SG_MODULE_PATH;
    gaugebench::Inputs inputs;
    gaugebench::SimulatorFolder folder;
    std::string error;
    if (!gaugebench::ResolveInputs(request, inputs, error) || !gaugebench::EnterSimulator(inputs, folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Timing with, without;
    for (int run = 0; run < RUNS; ++run)
        if (!TimeRun(scenario, inputs, run % 2 == 0, run % 2 == 0 ? with : without) ||
            !TimeRun(scenario, inputs, run % 2 != 0, run % 2 != 0 ? with : without))
            return 1;
    std::printf("the example aircraft's whole flight (%s, %zu gauges, %d updates), best of %d runs each:\n",
                scenarioPath.c_str(), inputs.gauges.size(), scenario.endUpdate, RUNS);
    std::printf("  whole run without the model  %8.2f ms\n", without.whole * 1000);
    std::printf("  whole run with the model     %8.2f ms\n", with.whole * 1000);
    std::printf("  updates without the model    %8.2f ms\n", without.updates * 1000);
    std::printf("  updates with the model       %8.2f ms\n", with.updates * 1000);
    std::printf("  the model's steps, of the updates with the model: %.2f %% (goal <= 5 %%: %s)\n",
                with.share * 100, with.share <= 0.05 ? "met" : "NOT MET");
    return 0;
}
