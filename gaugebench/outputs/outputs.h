// The outputs of a run for people and tools: the trace of named variable changes as CSV, the
// timeline picture as SVG, the report page (one HTML file, the mix linked beside it) and the summary as JSON.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gaugebench/run/run_record.h"

namespace gaugebench {

// time_s,update,variable,old,new,writer: one row per change, in the order they happened. `old` is
// empty for a write that created the variable.
std::string TraceCsv(const RunRecord& record);
// One lane per slot (a <g class="lane">), the scenario's events, stop-all and mutes marked; under them
// the mix's momentary loudness (a <g class="loudnesslane">) with its loudest moment and clipped stretches.
std::string TimelineSvg(const RunRecord& record);
// The timeline, the expectations, the trace and a player of the mix, which links `wavLink`, the WAV
// file's name beside the page (none when empty).
std::string ReportHtml(const RunRecord& record, const std::string& wavLink);
// The report's Loudness section: the mix's loudness, its loudest moment and where it clipped; per slot
// that sounded, its file's loudness and true peak, its loudness as heard, and the lint's figures of its
// file (the seam of a looped slot, clipping, silence at its start and end) with the lint's codes they
// raise; each looped slot's seam as a small picture, its last and first milliseconds joined.
std::string LoudnessHtml(const RunRecord& record);
// The report's Coverage section: per gauge the share of branches taken, its sound writes (those that
// never ran first), key events, quits and clicks, and its source with each script line marked (ran,
// one way only, never, not run by the bench); per slot the commands it received. Empty when the run
// did not count.
std::string CoverageHtml(const RunCoverage& coverage);
// The run's summary for tools: the result ("passed", "failed" or "stopped"), where and why the run
// stopped, every expectation with its verdict ("passed", "failed", "notReached"), the warnings, the
// coverage (null when the run did not count) and the files written (name and path, in order).
std::string RunJson(const RunRecord& record, const std::vector<std::pair<std::string, std::string>>& files);

// One row of the trace: a variable's change, or a key event an XML gauge sent (its variable is
// "K:NAME", its new value the event's argument, no old value).
struct TraceRow {
    std::int32_t update = 0;
    std::string_view variable;
    bool hasOld = false;
    double oldValue = 0.0;
    double newValue = 0.0;
    simhost::WriterId writer = simhost::WRITER_MODULE;
    bool keyEvent = false;
};
// Calls `row` for every row of the trace, in the order things happened; stops early when it returns
// false.
void ForEachTraceRow(const RunRecord& record, const std::function<bool(const TraceRow&)>& row);
std::size_t TraceRowCount(const RunRecord& record);

// The findings that say the same (code and message), with every place that said it, in the order
// each first happened. The report and the program's stderr show one line per group.
struct FindingGroup {
    std::vector<const RunFinding*> places; // at least one; they point into the record's findings
    std::int64_t count = 0;                // the times of the places found while running
    const RunFinding* firstRun = nullptr;  // the place that happened first while running; none when
                                           // every place was found in the gauges' text
    const RunFinding& Front() const { return *places.front(); }
};
std::vector<FindingGroup> GroupFindings(const std::vector<RunFinding>& findings);

// The warnings that say the same after their places ("file:line:column: "), likewise: a construct
// the bench does not run, in many gauges, is one group.
struct WarningGroup {
    std::string message;             // the text after the place; the whole warning when it has no place
    std::vector<std::string> places; // empty for a warning with no place
    std::vector<std::string> whole;  // each warning as it was, in order
};
std::vector<WarningGroup> GroupWarnings(const std::vector<std::string>& warnings);

// Text helpers shared by the writers.
std::string XmlEscape(const std::string& text);
std::string Seconds(std::int32_t update); // "12.500"

} // namespace gaugebench
