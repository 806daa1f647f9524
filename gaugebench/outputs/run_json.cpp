// The run's summary as JSON (see outputs.h).
#include <cmath>

#include "gaugebench/outputs/outputs.h"
#include "gaugebench/text/json.h"

namespace gaugebench {
namespace {

using text::Json;

// The verdict names match those documented for RunJson, and reached is tested first as in the HTML
// report.
const char* Verdict(const ExpectationResult& r) {
    if (!r.reached) return "notReached";
    return r.passed ? "passed" : "failed";
}

// An update's start in seconds, to the millisecond as the text outputs print it (Seconds).
double SecondsValue(std::int32_t update) { return std::round(UpdateSeconds(update) * 1000.0) / 1000.0; }

// Builds a JSON array of the strings in their given order, used for the panel lines and the
// warnings.
Json Strings(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const std::string& t : texts) list.push_back(t);
    return list;
}

// The empty string after the switch covers a value outside the three enumerators.
const char* PointKindName(PointKind kind) {
    switch (kind) {
    case PointKind::SoundWrite:
        return "soundWrite";
    case PointKind::KeyEvent:
        return "keyEvent";
    case PointKind::Quit:
        return "quit";
    }
    return "";
}

// The keys match the four line marks the HTML coverage shows. The empty-string fallback also
// covers an unknown value.
const char* LineMarkKey(LineMark mark) {
    switch (mark) {
    case LineMark::Ran:
        return "ran";
    case LineMark::OneWay:
        return "oneWay";
    case LineMark::Never:
        return "never";
    case LineMark::NotRun:
        return "notRun";
    }
    return "";
}

// One object per gauge: the totals, then its lines, branches, sound-write, key-event and quit
// points, and clicks. Each branch and point carries its position and "part".
Json GaugeJson(const GaugeCoverage& g) {
    Json lines = Json::array();
    for (const CoverageLine& l : g.lines)
        lines.push_back({{"line", l.line}, {"mark", LineMarkKey(l.mark)}, {"hits", l.hits}});
    Json branches = Json::array();
    for (const CoverageBranch& b : g.branches)
        branches.push_back({{"line", b.line},
                            {"column", b.column},
                            {"part", b.where},
                            {"kind", b.isCase ? "case" : "if"},
                            {"reached", b.reached},
                            {"taken", b.taken}});
    Json points = Json::array();
    for (const CoveragePoint& p : g.points)
        points.push_back({{"kind", PointKindName(p.kind)},
                          {"line", p.line},
                          {"column", p.column},
                          {"part", p.where},
                          {"name", p.name},
                          {"slot", p.slot >= 0 ? Json(p.slot) : Json(nullptr)},
                          {"count", p.count},
                          {"notRun", p.notRun}});
    Json clicks = Json::array();
    for (const CoverageClick& c : g.clicks)
        clicks.push_back(
            {{"area", c.area}, {"tooltip", c.tooltip}, {"line", c.line}, {"kind", c.kind}, {"count", c.count}});
    return {{"file", g.file},
            {"path", g.path},
            {"branchCount", g.branchCount},
            {"branchesTaken", g.branchesTaken},
            {"notRun", g.notRunCount},
            {"lines", std::move(lines)},
            {"branches", std::move(branches)},
            {"points", std::move(points)},
            {"clicks", std::move(clicks)}};
}

// What the run exercised of its gauges and slots; null when it did not count.
Json CoverageJson(const RunCoverage& c) {
    // A run that did not count gives null rather than empty arrays, so a tool can tell "not
    // counted" from "nothing covered".
    if (!c.counted) return Json(nullptr);
    Json gauges = Json::array();
    for (const GaugeCoverage& g : c.gauges) gauges.push_back(GaugeJson(g));
    Json slots = Json::array();
    for (const SlotCoverage& s : c.slots) {
        // The five counters of given are written under fixed names in index order 0 to 4.
        const std::uint64_t* n = s.commands.given;
        slots.push_back(
            {{"index", s.index},
             {"variable", s.variable},
             {"commanded", s.commanded},
             {"commands",
              {{"stop", n[0]}, {"playOnce", n[1]}, {"loop", n[2]}, {"volume", n[3]}, {"reportVolume", n[4]}}},
             {"panned", s.commands.panned},
             {"other", s.commands.other}});
    }
    return {{"gauges", std::move(gauges)}, {"slots", std::move(slots)}};
}

// The mix's loudness, its loudest moment and where it clipped; each heard slot's loudness.
Json SoundJson(const RunRecord& r) {
    Json clips = Json::array();
    for (const MixClip& clip : r.mix.clips) {
        Json slots = Json::array();
        // Each clip names the slots sounding during it, looked up through the lanes by index, as
        // the HTML report does.
        for (std::int32_t i : clip.slots) slots.push_back(r.lanes[static_cast<std::size_t>(i)].slot->varName);
        clips.push_back({{"from", SecondsValue(clip.first)},
                         {"to", SecondsValue(clip.end)},
                         {"seconds", SecondsValue(clip.end - clip.first)},
                         {"samples", clip.samples},
                         {"slots", std::move(slots)}});
    }
    Json loudest = nullptr;
    // The loudest moment stays null when loudestUpdate is negative. Its time uses loudestUpdate +
    // 1, the same second the HTML report prints.
    if (r.mix.loudestUpdate >= 0)
        loudest = {{"time", SecondsValue(r.mix.loudestUpdate + 1)},
                   {"lufs", text::JsonNumber(r.mix.momentary[static_cast<std::size_t>(r.mix.loudestUpdate)])}};
    Json slots = Json::array();
    for (std::size_t i = 0; i < r.lanes.size(); ++i) {
        const SlotLane& lane = r.lanes[i];
        // Only slots that sounded (those with spans) are listed, matching the rows of the Loudness
        // table.
        if (lane.spans.empty()) continue;
        slots.push_back({{"slot", i},
                         {"variable", lane.slot->varName},
                         {"fileLufs", text::JsonNumber(lane.fileLoudness)},
                         {"truePeakDbtp", text::JsonNumber(lane.truePeak)},
                         {"heardLufs", text::JsonNumber(lane.heardLoudness)}});
    }
    return {{"integratedLufs", text::JsonNumber(r.mix.integrated)},
            {"truePeakDbtp", text::JsonNumber(r.mix.truePeak)},
            {"loudest", std::move(loudest)},
            {"clipped", std::move(clips)},
            {"slots", std::move(slots)}};
}

} // namespace

std::string RunJson(const RunRecord& r, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::size_t failed = FailedCount(r);
    const std::size_t notReached = NotReachedCount(r);
    Json doc;
    doc["scenario"] = r.scenario.fileName;
    // Stopped outranks failed, so a stopped run with failures still reads "stopped".
    doc["result"] = r.stop.stopped ? "stopped" : failed > 0 ? "failed" : "passed";
    doc["updates"] = r.updates;
    doc["seconds"] = SecondsValue(r.updates);
    doc["plannedUpdates"] = r.scenario.endUpdate;
    // The key is set to null first so it is present in every summary and is replaced only for a
    // stopped run.
    doc["stopped"] = nullptr;
    if (r.stop.stopped)
        doc["stopped"] = {
            {"update", r.stop.update}, {"seconds", SecondsValue(r.stop.update)}, {"message", r.stop.message}};
    // Passed is derived by subtraction exactly as in the HTML Expectations line, so both outputs
    // report the same counts.
    doc["expectations"] = {{"total", r.results.size()},
                           {"passed", r.results.size() - failed - notReached},
                           {"failed", failed},
                           {"notReached", notReached}};
    Json results = Json::array();
    for (const ExpectationResult& e : r.results) {
        results.push_back({{"line", e.expectation.place.line},
                           {"update", e.expectation.update},
                           {"seconds", SecondsValue(e.expectation.update)},
                           {"verdict", Verdict(e)},
                           {"slot", e.slot >= 0 ? Json(e.slot) : Json(nullptr)},
                           {"expected", e.expected},
                           {"found", e.found}});
    }
    doc["results"] = std::move(results);
    // An aircraft's panel: its gauge lines, what ran and what not, and why; null without an aircraft.
    doc["panel"] = r.panel.empty() ? Json(nullptr) : Strings(r.panel);
    doc["warnings"] = Strings(r.warnings);
    // The gauges' faults the run went on past: one per place and kind.
    Json findings = Json::array();
    // Unlike the report and stderr, findings are not grouped here: each RunFinding is its own
    // entry, with atLoad telling text faults from run faults.
    for (const RunFinding& f : r.findings)
        findings.push_back({{"code", f.code},
                            {"place", f.place},
                            {"message", f.message},
                            {"update", f.firstUpdate},
                            {"seconds", SecondsValue(f.firstUpdate)},
                            {"count", f.count},
                            {"atLoad", f.atLoad}});
    doc["findings"] = std::move(findings);
    doc["coverage"] = CoverageJson(r.coverage);
    doc["sound"] = SoundJson(r);
    Json written = Json::object();
    // Files form an object keyed by name, so a name given twice keeps the path assigned last.
    for (const auto& [name, path] : files) written[name] = path;
    doc["files"] = std::move(written);
    // The whole document is serialised in one call once every key has been set.
    return text::JsonText(doc);
}

} // namespace gaugebench
