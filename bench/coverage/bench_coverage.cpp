// What counting coverage costs: the example aircraft (examples/aircraft_demo.scn, its panel's gauges
// beside the module) run again and again, runs with coverage and without it taking turns, the best
// of each counted: the machine is shared and noisy. Prints both and their ratio; the goal is a run
// with coverage at most 10 % slower than one without, over the whole run (the module loaded, the
// updates, the coverage made at the end) and over the updates alone.
#include <algorithm>
#include <cstdio>

#include "example_run.h"

namespace {

constexpr int RUNS = 40;

struct Timing {
    double whole = 1e9;   // RunScenario from start to end
    double updates = 1e9; // the updates alone
};

bool TimeRun(const examplerun::Example& example, bool coverage, Timing& best) {
    gaugebench::RunOptions options = examplerun::Options(example);
    options.coverage = coverage;
    gaugebench::RunRecord record;
    double whole = 0;
    if (!examplerun::TimedRun(example, options, true, record, whole)) return false;
    if (record.coverage.counted != coverage) {
        std::fprintf(stderr, "%s\n", coverage ? "coverage was not counted" : "coverage was counted unasked");
        return false;
    }
    best.whole = std::min(best.whole, whole);
    best.updates = std::min(best.updates, record.loopSeconds);
    return true;
}

} // namespace

int main() {
    examplerun::Example example;
    if (!examplerun::Load("aircraft_demo.scn", example)) return 1;
    Timing with, without;
    for (int run = 0; run < RUNS; ++run)
        if (!TimeRun(example, run % 2 == 0, run % 2 == 0 ? with : without) ||
            !TimeRun(example, run % 2 != 0, run % 2 != 0 ? with : without))
            return 1;
    const double wholeRatio = with.whole / without.whole;
    const double updatesRatio = with.updates / without.updates;
    std::printf("the example aircraft (%s, %zu gauges, %d updates), best of %d runs each:\n", example.path.c_str(),
                example.inputs.gauges.size(), example.scenario.endUpdate, RUNS);
    std::printf("  whole run without coverage   %8.2f ms\n", without.whole * 1000);
    std::printf("  whole run with coverage      %8.2f ms\n", with.whole * 1000);
    std::printf("  updates without coverage     %8.2f ms\n", without.updates * 1000);
    std::printf("  updates with coverage        %8.2f ms\n", with.updates * 1000);
    std::printf("  with / without, whole run: %.3f; updates: %.3f (goal <= 1.10: %s)\n", wholeRatio, updatesRatio,
                wholeRatio <= 1.10 && updatesRatio <= 1.10 ? "met" : "NOT MET");
    return 0;
}
