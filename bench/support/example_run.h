// The set-up that the benchmarks of a whole example scenario share: the scenario read from the
// examples (with its includes), its inputs resolved as `gaugebench run` resolves them, the simulator's
// folder entered, and one run of it timed.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaugebench/inputs/inputs.h"
#include "gaugebench/run/bench_run.h"

namespace examplerun {

struct Example {
    std::string path;
    gaugebench::Scenario scenario;
    gaugebench::Inputs inputs;
    gaugebench::SimulatorFolder folder; // entered for the example's lifetime
};

// Reads SG_EXAMPLES_DIR/`name` and prepares it to run over the module at SG_MODULE_PATH. False, with
// the reason printed, when it cannot.
inline bool Load(const std::string& name, Example& example) {
    example.path = std::string(SG_EXAMPLES_DIR) + "/" + name;
    std::ifstream in(example.path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gaugebench::ParsedScenario parsed =
        gaugebench::ParseScenario(text, example.path, gaugebench::ReadIncludedScenario);
    if (!in || !parsed.errors.empty()) {
        std::fprintf(stderr, "cannot read %s\n", example.path.c_str());
        return false;
    }
    example.scenario = std::move(parsed.scenario);
    gaugebench::InputRequest request;
    request.scenarioPath = example.path;
    request.scenario = &example.scenario;
    request.module = SG_MODULE_PATH;
    std::string error;
    if (!gaugebench::ResolveInputs(request, example.inputs, error) ||
        !gaugebench::EnterSimulator(example.inputs, example.folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// The options `gaugebench run` would take for the example; the caller turns what it compares on or off.
inline gaugebench::RunOptions Options(const Example& example) {
    gaugebench::RunOptions options;
    options.modulePath = example.inputs.modulePath;
    options.parameters = example.inputs.parameters;
    options.gauges = example.inputs.gauges;
    options.config = example.inputs.config;
    return options;
}

// One run, timed from start to end (seconds into `whole`). False, with the reason printed, when the
// run failed or, with `mustPass`, an expectation did not pass.
inline bool TimedRun(const Example& example, const gaugebench::RunOptions& options, bool mustPass,
                     gaugebench::RunRecord& record, double& whole) {
    std::vector<std::string> errors;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = gaugebench::RunScenario(example.scenario, options, record, errors);
    whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ran && (!mustPass || gaugebench::AllPassed(record))) return true;
    std::fprintf(stderr, "the run of %s failed: %s\n", example.path.c_str(),
                 errors.empty() ? "an expectation did not pass" : errors[0].c_str());
    return false;
}

} // namespace examplerun
