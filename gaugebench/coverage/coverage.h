// Coverage: which parts of the panel's gauges a run exercised, from the counts the evaluator keeps
// (xmlgauge::GaugeCounts): how often each if{ went either way, each case arm, each quit; each write to
// a sound slot's variable and each key event; each mouse area's click kinds; the lines of the gauge
// file marked by what ran on them; and, per slot of the INI file, the commands it received. Scripts
// the bench does not run (tooltips, <Keys>...) are counted apart, never as covered. The records are
// plain data for the outputs; LcovTrace writes them as an lcov tracefile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/gaugefile/gauge_file.h"

namespace gaugebench {

// How a line of a gauge file's scripts fared over the run.
enum class LineMark {
    Ran,    // ran, and every branch on it went every way (both ways of an if{, every arm of a case)
    OneWay, // ran, but a branch on it went one way only
    Never,  // a script the bench runs has it, and it never ran
    NotRun, // only scripts or constructs the bench does not run (a tooltip's, <Keys>...) have it
};

struct CoverageLine {
    std::int32_t line = 0;
    LineMark mark = LineMark::Never;
    std::uint64_t hits = 0; // the most times an operation on the line ran
};

// A branch point: an if{ (taken: true, then false) or a case (taken: one per value it chooses among).
struct CoverageBranch {
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string where; // the part of the gauge: "Update", "Area 2 Click", ...
    bool isCase = false;
    bool reached = false; // the branch point ran at all
    std::vector<std::uint64_t> taken;
};

enum class PointKind { Quit, SoundWrite, KeyEvent };

// An operation counted for itself: a quit, a write to a sound slot's variable, a key event (in a
// script, or a click's Event="NAME").
struct CoveragePoint {
    PointKind kind = PointKind::Quit;
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string where;
    std::string name;       // "L:engine_sound", "K:SOUND_TOGGLE", "quit"
    std::int32_t slot = -1; // a sound write: the slot whose variable it is (the stop-all slot last)
    std::uint64_t count = 0;
    bool notRun = false; // in a script the bench does not run
};

// A click kind of a mouse area's handler, and how often the run clicked it.
struct CoverageClick {
    std::int32_t area = 0; // its number in the gauge, from 1
    std::string tooltip;
    std::int32_t line = 0;
    std::string kind;
    std::uint64_t count = 0;
};

// A script of the gauge, as lcov's functions: where it is and how often it ran.
struct CoverageScript {
    std::string where;
    std::int32_t line = 0;
    std::uint64_t runs = 0;
    bool notRun = false;
};

struct GaugeCoverage {
    std::string file;   // as the run names it in messages ("X.CAB:member.xml" for a gauge of a CAB file)
    std::string path;   // for lcov's SF: the file's path, or the CAB file's path with "/member.xml"
    std::string member; // for a gauge of a CAB file, the member's name ("member.xml"); else empty
    std::vector<std::string> source; // the file's lines, as UTF-8
    std::vector<CoverageLine> lines; // every line with a script's operation or a construct not run, in order
    std::vector<CoverageScript> scripts;
    std::vector<CoverageBranch> branches;
    std::vector<CoveragePoint> points;
    std::vector<CoverageClick> clicks;
    std::int32_t branchCount = 0; // the ways of every branch point of the scripts the bench runs
    std::int32_t branchesTaken = 0;
    std::int32_t notRunCount = 0; // scripts and constructs the bench does not run
};

// The slot commands of the module's command word: stop, play once, loop, set volume, report volume.
constexpr int COMMAND_KINDS = 5;

// What a slot received: each new command word its variable held when the module read it (a word the
// module wrote there itself is its own answer, no command), by command, and those with a pan.
struct SlotCommands {
    std::uint64_t given[COMMAND_KINDS] = {};
    std::uint64_t panned = 0;
    std::uint64_t other = 0; // a word that runs no command
    std::int32_t firstUpdate = -1;
};

struct SlotCoverage {
    std::int32_t index = 0;
    std::string variable;
    SlotCommands commands;
    bool commanded = false;
};

struct RunCoverage {
    bool counted = false; // the run counted (coverage can be turned off, for benchmarks)
    std::vector<GaugeCoverage> gauges;
    std::vector<SlotCoverage> slots;
};

// The name of a command for people: "stop", "play once", "loop", "volume", "report volume".
const char* CommandName(int command);
// The line mark for people: "ran", "one way only", "never ran", "not run by the bench".
const char* LineMarkName(LineMark mark);

// The coverage of a gauge from its counts (StartCounting before the run). `soundVariables`: the slots'
// variables in slot order, the stop-all variable last.
GaugeCoverage GaugeCoverageOf(const xmlgauge::Gauge& gauge, const std::string& path,
                              const std::vector<std::string>& soundVariables);
// The slots' coverage from what each received.
std::vector<SlotCoverage> SlotCoverageOf(const std::vector<std::string>& variables,
                                         const std::vector<SlotCommands>& commands);

// The run's coverage as an lcov tracefile (TN, SF, FN/FNDA, BRDA, DA and their sums per file), with
// the gauge files' own line numbers; lines the bench does not run are left out.
std::string LcovTrace(const RunCoverage& coverage, const std::string& testName);

} // namespace gaugebench
