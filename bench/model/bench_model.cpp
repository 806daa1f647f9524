// What the aircraft's model costs: the example aircraft through the shipped whole flight
// (examples/aircraft_flight.scn, 405 s, its panel's gauges beside the module), the best of several
// runs: the machine is shared and noisy. The model's steps are timed inside the run, against the run's
// updates as the reference; the goal is at most 5 %. Runs without the model are shown beside them, for
// scale only: without it the engine and the gear make no sound, so there is less to mix.
#include <algorithm>
#include <cstdio>

#include "example_run.h"

namespace {

constexpr int RUNS = 20;

struct Timing {
    double whole = 1e9;   // RunScenario from start to end
    double updates = 1e9; // the updates alone
    double share = 1e9;   // the model's steps over the updates, of the run with the fewest updates' time
};

// Without the model the engine never runs, so the flight's expectations cannot all pass.
bool TimeRun(const examplerun::Example& example, bool model, Timing& best) {
    gaugebench::RunOptions options = examplerun::Options(example);
    options.model = model;
    gaugebench::RunRecord record;
    double whole = 0;
    if (!examplerun::TimedRun(example, options, model, record, whole)) return false;
    best.whole = std::min(best.whole, whole);
    if (record.loopSeconds < best.updates) best.share = record.modelSeconds / record.loopSeconds;
    best.updates = std::min(best.updates, record.loopSeconds);
    return true;
}

} // namespace

int main() {
    examplerun::Example example;
    if (!examplerun::Load("aircraft_flight.scn", example)) return 1;
    Timing with, without;
    for (int run = 0; run < RUNS; ++run)
        if (!TimeRun(example, run % 2 == 0, run % 2 == 0 ? with : without) ||
            !TimeRun(example, run % 2 != 0, run % 2 != 0 ? with : without))
            return 1;
    std::printf("the example aircraft's whole flight (%s, %zu gauges, %d updates), best of %d runs each:\n",
                example.path.c_str(), example.inputs.gauges.size(), example.scenario.endUpdate, RUNS);
    std::printf("  whole run without the model  %8.2f ms\n", without.whole * 1000);
    std::printf("  whole run with the model     %8.2f ms\n", with.whole * 1000);
    std::printf("  updates without the model    %8.2f ms\n", without.updates * 1000);
    std::printf("  updates with the model       %8.2f ms\n", with.updates * 1000);
    std::printf("  the model's steps, of the updates with the model: %.2f %% (goal <= 5 %%: %s)\n",
                with.share * 100, with.share <= 0.05 ? "met" : "NOT MET");
    return 0;
}
