// Everything a bench run leaves for its outputs: the scenario and the INI file's slots, the variables
// with their change trace, what each slot's sound did, the marks of the picture, and the expectations
// with their results. Times are update numbers; update u covers the mix from u/18 s to (u+1)/18 s.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/coverage/coverage.h"
#include "gaugebench/inputs/inputs.h"
#include "gaugebench/scenario/scenario.h"
#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/sound/analysis.h"
#include "simhost/variables.h"

namespace gaugebench {

// A stretch of updates through which a slot's sound played with the same settings.
struct SlotSpan {
    std::int32_t first = 0;
    std::int32_t end = 0; // exclusive
    bool looping = false;
    std::int32_t volume = 0; // hundredths of a decibel: 0 full, -10000 silence
    std::int32_t pan = 0;    // hundredths of a decibel, negative to the left
};

struct SlotLane {
    const SoundSlot* slot = nullptr; // in the run's configuration, which the record holds
    bool loaded = false;             // the module made a sound buffer for it
    std::vector<SlotSpan> spans;
    // Its WAV file's integrated loudness (LUFS) and true peak (dBTP), and its loudness as heard: the
    // file's, after the volumes its buffer played at (the slot's and the master volume as the module
    // set them), weighted by how long it played at each. Not finite when not measured or never heard.
    double fileLoudness = -HUGE_VAL;
    double truePeak = -HUGE_VAL;
    double heardLoudness = -HUGE_VAL;
    // Every measure of its WAV file, as the lint takes them (not measured when unread or never played).
    sound::SoundAnalysis sound{};
};

// A stretch of updates in which the mix reached full scale, and the slots sounding then.
struct MixClip {
    std::int32_t first = 0;
    std::int32_t end = 0;      // exclusive
    std::uint64_t samples = 0; // at full scale, both channels
    std::vector<std::int32_t> slots;
};

// The mix as a listener meets it.
struct MixMeasures {
    std::vector<double> momentary; // per update, LUFS over the 400 ms up to its end; -inf in silence
    double integrated = -HUGE_VAL; // LUFS
    double truePeak = -HUGE_VAL;   // dBTP
    std::int32_t loudestUpdate = -1;
    std::vector<MixClip> clips;
};

enum class MarkKind { ScenarioEvent, StopAll, KeyEvent, Finding };

struct TimelineMark {
    std::int32_t update = 0;
    MarkKind kind = MarkKind::ScenarioEvent;
    std::string text;
    std::int32_t line = 0; // the scenario line, for scenario events
};

enum class MuteCause { SoundOff, Paused };

struct MuteSpan {
    std::int32_t first = 0;
    std::int32_t end = 0; // exclusive
    MuteCause cause = MuteCause::SoundOff;
};

// An expectation's verdict. `expected` and `found` name a slot as the scenario does (its variable's
// name, or its number when the scenario gave one). An expectation due after the run stopped was never
// checked: not reached, neither passed nor failed, and `found` says so.
struct ExpectationResult {
    Expectation expectation;
    bool passed = false;
    bool reached = true;
    std::int32_t slot = -1; // the slot's index for a slot expectation, else -1
    std::string expected;
    std::string found;
};

// Where a run broke off before its end (a script error, a failed click, a sink that failed), if it did.
struct RunStop {
    bool stopped = false;
    std::int32_t update = 0; // the update in which it stopped
    std::string message;     // the error, with its place (file:line:column)
};

// A fault of a gauge that the run went on past, as the simulator does: one per place and kind, however
// often it happened and however many windows show the gauge.
struct RunFinding {
    std::string code;    // the lint's code: "gauge-stack", "gauge-unit", ...
    std::string place;   // "file:line:column" ("X.CAB:member.xml:3:7" for a gauge of a CAB file)
    std::string message; // what happened and what the bench did, with the part of the gauge and macro use
    std::int32_t firstUpdate = 0;
    std::int64_t count = 0;
    bool atLoad = false; // found when the gauge was read (a fault of its text): counted once
};

// A key event an XML gauge sent, and where it falls among the variable changes (before the change at
// `traceIndex`), for the trace.
struct KeyEventRecord {
    std::int32_t update = 0;
    std::size_t traceIndex = 0;
    std::string name; // as written after K:, in upper case
    double argument = 0.0;
    simhost::WriterId writer = simhost::WRITER_SCENARIO;
    bool toModule = false; // one of the sound events, passed to the module's key handler
};

struct RunRecord {
    Scenario scenario;
    std::string modulePath;
    std::string iniPath;
    // The module's configuration as the run read it; before that, none: no slots, no file found.
    std::shared_ptr<const ModuleConfig> config = std::make_shared<const ModuleConfig>();
    simhost::VariableStore variables;
    std::vector<SlotLane> lanes;
    MixMeasures mix;
    std::vector<TimelineMark> marks;
    std::vector<MuteSpan> mutes;
    std::vector<ExpectationResult> results;
    std::vector<KeyEventRecord> keyEvents;
    std::int32_t updates = 0;
    std::uint64_t frames = 0;
    std::string wavPath; // empty when no mix was written
    std::vector<std::string> warnings;
    std::vector<RunFinding> findings; // in the order they first happened
    std::vector<std::string> panel;   // an aircraft's panel: its gauge lines, what ran and what not, and why
    bool started = false;             // the module was brought up: the run was not refused
    RunStop stop;
    RunCoverage coverage;    // what the run exercised of its gauges and slots
    double loopSeconds = 0;  // wall time of the updates from the first to the last, for benchmarks only
    double modelSeconds = 0; // of it, the aircraft model's steps, for benchmarks only
};

// True when the run reached its end and every expectation passed.
bool AllPassed(const RunRecord& record);
std::size_t FailedCount(const RunRecord& record);     // checked and failed
std::size_t NotReachedCount(const RunRecord& record); // due after the run stopped

} // namespace gaugebench
