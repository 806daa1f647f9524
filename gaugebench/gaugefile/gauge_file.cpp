// Gauge files: reading a file in either format into the one model of a gauge, and running a loaded
// gauge's update and click scripts.
#include "gaugebench/gaugefile/gauge_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "gaugebench/gaugefile/encoding.h"
#include "gaugebench/gaugefile/gauge_reader.h"
#include "gaugebench/gaugefile/markup_slips.h"
#include "gaugebench/text/chars.h"

namespace xmlgauge {

namespace {

using text::LowerAscii;

const char* const CLICK_KINDS[] = {
    "LeftSingle", "RightSingle", "MiddleSingle", "LeftDouble",  "RightDouble",  "MiddleDouble",
    "LeftDrag",   "RightDrag",   "MiddleDrag",   "LeftRelease", "RightRelease", "MiddleRelease",
    "Move",       "Leave",       "WheelUp",      "WheelDown",   "Lock",         "LeftSingleRelease"};

// The kind as the simulator spells it ("rightsingle" gives "RightSingle").
std::string CanonicalClickKind(const std::string& kind) {
    for (const char* known : CLICK_KINDS)
        if (LowerAscii(known) == LowerAscii(kind)) return known;
    return kind;
}

} // namespace

bool IsClickKind(const std::string& kind) {
    const std::string lower = LowerAscii(kind);
    return std::any_of(std::begin(CLICK_KINDS), std::end(CLICK_KINDS),
                       [&](const char* known) { return LowerAscii(known) == lower; });
}

bool ParseGauge(const std::string& fileBytes, const std::string& file, Gauge& gauge, ScriptError& error) {
    gauge = Gauge{};
    gauge.file = file;
    std::string bytes, note, problem;
    if (!GaugeTextAsUtf8(fileBytes, bytes, note, problem)) {
        error = ScriptError{file, "", 1, 1, "", problem, "", true};
        gauge.errors.push_back(error);
        gauge.refused = true;
        return false;
    }
    XmlElement root;
    XmlParseError xmlError;
    // The common slips are looked for first, by a scan of our own: the message and its place are then
    // the same on every platform, with what to write instead, and a file that one parser would take
    // (pugixml passes a bare '&') is refused everywhere, as the XML standard requires.
    XmlParseError slip;
    // `slipped` is true only when FindUtf8Start succeeds and FindMarkupSlip then reports a slip
    // from `start`. In that case the `||` skips ParseXmlDocument entirely, and the slip's message
    // and offset are reported in place of the parser's.
    std::size_t start = 0;
    const bool slipped = FindUtf8Start(bytes, start, slip) && FindMarkupSlip(bytes, start, slip);
    if (slipped || !ParseXmlDocument(bytes, root, xmlError)) {
        if (slipped) xmlError = slip;
        int line = 0, column = 0;
        // The error's byte offset becomes a line and column of the UTF-8 text, not of the raw file
        // bytes.
        LineAndColumn(bytes, xmlError.offset, line, column);
        error = ScriptError{file, "", line, column, "", "not well-formed XML: " + xmlError.message, "", true};
        gauge.errors.push_back(error);
        gauge.refused = true;
        return false;
    }
    // `source` is kept only for well-formed XML, and the reader's positions count lines in it.
    gauge.source = bytes;
    GaugeReader reader(bytes, file, gauge);
    // The encoding note is recorded as a construct not run, not as a fault, so it never becomes
    // `error` at the end.
    if (!note.empty()) reader.NotRun(0, "encoding", note);
    const XmlElement* sdkGauge = nullptr;
    // Only the first <SimGauge.Gauge> child is read; any later ones are passed over.
    if (Named(root, "SimBase.Document"))
        for (const XmlElement& child : root.children)
            if (Named(child, "SimGauge.Gauge") && sdkGauge == nullptr) sdkGauge = &child;
    if (Named(root, "Gauge"))
        reader.ReadClassic(root);
    else if (sdkGauge != nullptr)
        reader.ReadSdk(*sdkGauge);
    else {
        // A root of neither format is refused. The reason still goes through the reader, so it
        // gets a line and column like any other fault.
        gauge.refused = true;
        reader.Error(root.offset, root.name,
                     Named(root, "SimBase.Document")
                         ? "a <SimBase.Document> without a <SimGauge.Gauge>: not a gauge"
                         : "not a gauge file: the root element is <" + root.name +
                               ">, neither <Gauge> nor <SimBase.Document>");
    }
    // Faults found while reading don't make the load fail: the result is true unless the gauge was
    // refused, and `error` is the first fault.
    if (!gauge.errors.empty()) error = gauge.errors.front();
    return !gauge.refused;
}

bool LoadGaugeFile(const std::string& path, Gauge& gauge, ScriptError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ScriptError{path, "", 0, 0, "", "cannot open the gauge file", "", true};
        gauge = Gauge{};
        gauge.refused = true;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only badbit means a read failure; reaching the end of the file is the expected way for the
    // copy to stop.
    if (in.bad()) {
        error = ScriptError{path, "", 0, 0, "", "cannot read the gauge file", "", true};
        gauge = Gauge{};
        gauge.refused = true;
        return false;
    }
    return ParseGauge(bytes, path, gauge, error);
}

namespace {

// Whether a script's guards hold, given the results of the scripts before it in this update.
bool GuardsHold(const Gauge& gauge, std::size_t index, const std::vector<double>& results) {
    // A script past the end of `updateGuards` has no guards, so it always runs.
    if (index >= gauge.updateGuards.size()) return true;
    for (const UpdateGuard& guard : gauge.updateGuards[index]) {
        // A gate holds this update's result for an earlier script. If that script was skipped, its
        // result stays 0, which hides everything it guards.
        const double result = guard.gate < results.size() ? results[guard.gate] : 0.0;
        if (!guard.isCase) {
            if (result == 0.0) return false;
            continue;
        }
        // A result beyond any whole number a case can name chooses none.
        if (!(std::fabs(result) < 1e15) || std::trunc(result) != guard.caseValue) return false;
    }
    return true;
}

// What a script leaves for the elements it guards: the top of the update's stack (0 when it is empty,
// as a missing value reads; a text reads 0 as a number).
double Result(const std::vector<Value>& stack) {
    // A text value reads as 0 here, whatever its content.
    return stack.empty() || stack.back().isText ? 0.0 : stack.back().number;
}

// Runs every script whose guards hold; `run` runs one (by its index) and says whether the update
// goes on.
template <typename RunOne> void RunGuarded(Gauge& gauge, RunOne run) {
    // All scripts of one update share this stack, and it starts empty at each update.
    std::vector<Value> stack;
    // Update scripts run with no mouse event; Click sets one only while a click script runs.
    gauge.locals.mouseEvent.clear();
    // Results are kept only when some script has guards; otherwise GuardsHold never reads them.
    std::vector<double> results(gauge.updateGuards.empty() ? 0 : gauge.everyUpdate.size(), 0.0);
    for (std::size_t i = 0; i < gauge.everyUpdate.size(); ++i) {
        if (!GuardsHold(gauge, i, results)) continue;
        // A `run` that returns false stops the scripts after it in this update.
        if (!run(i, stack)) return;
        if (i < results.size()) results[i] = Result(stack);
    }
}

} // namespace

// Stops at the first script that fails. `ok` then carries that failure out.
bool RunGaugeUpdate(Gauge& gauge, const ScriptEnv& env, ScriptError& error) {
    bool ok = true;
    RunGuarded(gauge, [&](std::size_t i, std::vector<Value>& stack) {
        ok = EvaluateScript(gauge.everyUpdate[i], env, gauge.locals, stack, error);
        return ok;
    });
    return ok;
}

// Example: frequency 6 gives a share of 1/3. At update 3, floor(1) = 1 is greater than floor(2/3)
// = 0, so it runs; at updates 1 and 2 the floors are equal, so it doesn't. It runs at 0, 3, 6 and
// so on. A NaN or non-positive frequency, 18 or more, or an update of 0 or less always runs.
bool RunsAtUpdate(double frequency, std::int32_t update) {
    if (!(frequency > 0) || frequency >= GAUGE_UPDATES_PER_SECOND || update <= 0) return true;
    const double share = frequency / GAUGE_UPDATES_PER_SECOND;
    return std::floor(update * share) > std::floor((update - 1) * share);
}

void RunGaugeUpdate(Gauge& gauge, const ScriptEnv& env, std::vector<ScriptError>& faults, std::int32_t update) {
    // Counting applies only after StartCounting has sized the counts to this gauge's scripts.
    const bool counting = gauge.counts.everyUpdate.size() == gauge.everyUpdate.size();
    RunGuarded(gauge, [&](std::size_t i, std::vector<Value>& stack) {
        // A skipped script returns true, so the later scripts still run. A script without a
        // frequency entry runs at every update.
        if (update >= 0 && i < gauge.frequencies.size() && !RunsAtUpdate(gauge.frequencies[i], update))
            return true;
        RunScript(gauge.everyUpdate[i], env, gauge.locals, stack, faults,
                  counting ? &gauge.counts.everyUpdate[i] : nullptr);
        return true;
    });
}

// Builds counts shaped like the gauge: one per update script, one per click handler of each area,
// and a zero for each kind that handler lists. The index order matches Click's `areaIndex`, `h`
// and kind position.
void StartCounting(Gauge& gauge) {
    GaugeCounts& counts = gauge.counts;
    counts = GaugeCounts{};
    for (const Script& script : gauge.everyUpdate) counts.everyUpdate.push_back(MakeCounts(script));
    for (const MouseArea& area : gauge.areas) {
        counts.clicks.emplace_back();
        counts.clickKinds.emplace_back();
        for (const ClickHandler& click : area.clicks) {
            counts.clicks.back().push_back(MakeCounts(click.script));
            counts.clickKinds.back().emplace_back(click.kinds.size(), 0);
        }
    }
}

// Counts of a different shape are ignored rather than partly added. A mismatch in one area skips
// only that area.
void AddCounts(GaugeCounts& into, const GaugeCounts& from) {
    if (into.everyUpdate.size() != from.everyUpdate.size() || into.clicks.size() != from.clicks.size()) return;
    for (std::size_t i = 0; i < from.everyUpdate.size(); ++i) AddCounts(into.everyUpdate[i], from.everyUpdate[i]);
    for (std::size_t a = 0; a < from.clicks.size(); ++a) {
        if (into.clicks[a].size() != from.clicks[a].size()) continue;
        for (std::size_t h = 0; h < from.clicks[a].size(); ++h) {
            AddCounts(into.clicks[a][h], from.clicks[a][h]);
            auto& kinds = into.clickKinds[a][h];
            for (std::size_t k = 0; k < kinds.size() && k < from.clickKinds[a][h].size(); ++k)
                kinds[k] += from.clickKinds[a][h][k];
        }
    }
}

// After trimming, only ASCII digits count: "+2" and "2a" are read as tooltips.
bool IsAreaNumber(const std::string& selector) {
    const std::string wanted = TrimText(selector);
    return !wanted.empty() && std::all_of(wanted.begin(), wanted.end(),
                                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

const MouseArea* FindArea(const Gauge& gauge, const std::string& selector, std::string& error) {
    const std::string wanted = LowerAscii(TrimText(selector));
    if (IsAreaNumber(wanted)) {
        // More than six digits gives 0, which avoids an overflow in stoi and reports no such area.
        // The numbers start at 1.
        const std::size_t number = wanted.size() > 6 ? 0 : static_cast<std::size_t>(std::stoi(wanted));
        if (number >= 1 && number <= gauge.areas.size()) return &gauge.areas[number - 1];
        error = gauge.file + ": no mouse area " + wanted + " (the gauge has " +
                std::to_string(gauge.areas.size()) + " area" + (gauge.areas.size() == 1 ? "" : "s") +
                " with clicks)";
        return nullptr;
    }
    // The selector is trimmed and lowercased, but the tooltip is only lowercased. The first area
    // that matches wins.
    for (const MouseArea& area : gauge.areas)
        if (LowerAscii(area.tooltip) == wanted) return &area;
    error = gauge.file + ": no mouse area with the tooltip '" + selector + "'";
    return nullptr;
}

namespace {

// Clicks an area; with `faults` the scripts run as the simulator runs them.
bool Click(Gauge& gauge, const MouseArea& area, const std::string& kind, const ScriptEnv& env, ScriptError& error,
           std::vector<ScriptError>* faults) {
    bool handled = false;
    std::vector<Value> stack;
    // The area's place in the gauge, for its counts.
    std::size_t areaIndex = 0;
    while (areaIndex < gauge.areas.size() && &gauge.areas[areaIndex] != &area) ++areaIndex;
    const bool counting = areaIndex < gauge.counts.clicks.size();
    for (std::size_t h = 0; h < area.clicks.size(); ++h) {
        const ClickHandler& click = area.clicks[h];
        // Every handler that lists the kind runs, in file order. The kind is matched without
        // regard to case, and the first matching entry is the one counted.
        const auto matched = std::find_if(click.kinds.begin(), click.kinds.end(),
                                          [&](const std::string& k) { return LowerAscii(k) == LowerAscii(kind); });
        if (matched == click.kinds.end()) continue;
        handled = true;
        ScriptCounts* counts = nullptr;
        if (counting) {
            ++gauge.counts.clickKinds[areaIndex][h][static_cast<std::size_t>(matched - click.kinds.begin())];
            counts = &gauge.counts.clicks[areaIndex][h];
        }
        // (M:Event) reads the canonical spelling, and only during this handler's script.
        gauge.locals.mouseEvent = CanonicalClickKind(kind);
        bool ok = true;
        // With `faults`, RunScript records faults and `ok` stays true. Without it, the first
        // failing script ends the click before its key event.
        if (click.hasScript && faults != nullptr)
            RunScript(click.script, env, gauge.locals, stack, *faults, counts);
        else if (click.hasScript)
            ok = EvaluateScript(click.script, env, gauge.locals, stack, error);
        gauge.locals.mouseEvent.clear();
        if (!ok) return false;
        if (!click.event.empty()) {
            std::string message;
            // With no key-event callback, the message stays empty, so the default text is used.
            if (env.keyEvent == nullptr || !env.keyEvent(env.user, click.event, 0.0, message)) {
                error =
                    ScriptError{gauge.file,  "Area " + std::to_string(area.number) + " Click",        area.line, 0,
                                click.event, message.empty() ? "no key events can be sent" : message, ""};
                // Without `faults`, a key event that fails ends the click. With it, the fault is
                // recorded and the remaining handlers still run.
                if (faults == nullptr) return false;
                faults->push_back(error);
            }
        }
    }
    // This error is returned in both modes: the kind matched no handler of the area.
    if (!handled) {
        error = ScriptError{gauge.file, "Area " + std::to_string(area.number), area.line, 0,
                            kind,       "the area has no click of this kind",  ""};
        return false;
    }
    return true;
}

} // namespace

// This is the strict form: the click stops at the first script or key-event failure.
bool ClickArea(Gauge& gauge, const MouseArea& area, const std::string& kind, const ScriptEnv& env,
               ScriptError& error) {
    return Click(gauge, area, kind, env, error, nullptr);
}

// This form collects faults and runs every matching handler to the end.
bool ClickArea(Gauge& gauge, const MouseArea& area, const std::string& kind, const ScriptEnv& env,
               ScriptError& error, std::vector<ScriptError>& faults) {
    return Click(gauge, area, kind, env, error, &faults);
}

} // namespace xmlgauge
