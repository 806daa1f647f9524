// The report page (see outputs.h): one HTML file with everything inline (styles, the timeline) but the
// mix, which it links beside it, so that it stays light and opens at once however long the run. No
// scripts.
#include <algorithm>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {
namespace {

// A longer trace is cut in the page; the CSV keeps all of it.
constexpr std::size_t TRACE_ROWS_SHOWN = 5000;

// A file name as a relative URL: every byte but the unreserved ones escaped, so that a '#', '?' or
// '%' in the name stays part of it.
std::string UrlPath(const std::string& name) {
    // Each byte is escaped as '%' and two upper-case hex digits, high nibble first: a space (0x20)
    // becomes "%20" and '#' (0x23) becomes "%23".
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // The test runs on the unsigned byte and on plain ASCII ranges rather than isalnum, so the
        // locale has no say. Each byte of a multi-byte UTF-8 name falls to the escaped branch and
        // gets its own %XX.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            url += c;
        } else {
            url += '%';
            url += HEX[b >> 4];
            url += HEX[b & 15];
        }
    }
    return url;
}

// Every cell goes through XmlEscape, but rowClass is pasted in raw, so callers pass only fixed
// class names. A null rowClass gives a bare <tr>.
std::string Row(std::initializer_list<std::string> cells, const char* rowClass = nullptr) {
    std::string row = rowClass ? std::string("<tr class=\"") + rowClass + "\">" : "<tr>";
    for (const std::string& c : cells) row += "<td>" + XmlEscape(c) + "</td>";
    return row + "</tr>\n";
}

// The reached flag is checked before passed, so an unreached expectation reads "not reached"
// whatever its passed flag holds.
const char* VerdictText(const ExpectationResult& e) {
    if (!e.reached) return "not reached";
    return e.passed ? "pass" : "FAIL";
}

// These class names match the tr.fail, tr.notreached and tr.pass rules in the style sheet that
// ReportHtml writes.
const char* VerdictClass(const ExpectationResult& e) {
    if (!e.reached) return "notreached";
    return e.passed ? "pass" : "fail";
}

// Both the Failures section and the Expectations section use this table. With failuresOnly it
// skips only results whose passed flag is set.
void ExpectationTable(std::string& html, const RunRecord& r, bool failuresOnly) {
    html += "<table><tr><th>line</th><th>time (s)</th><th>update</th><th>expected</th><th>found</th>"
            "<th>result</th></tr>\n";
    for (const auto& e : r.results) {
        if (failuresOnly && e.passed) continue;
        html += Row({std::to_string(e.expectation.place.line), Seconds(e.expectation.update),
                     std::to_string(e.expectation.update), e.expected, e.found, VerdictText(e)},
                    VerdictClass(e));
    }
    html += "</table>\n";
}

// At the top of the page, below the summary: every expectation that failed or was not reached.
void Failures(std::string& html, const RunRecord& r) {
    // With nothing failed and nothing unreached, the section is left out entirely. Otherwise the
    // heading reads, for example, "Failed and not reached (3)" when at least one expectation was
    // not reached.
    const std::size_t count = FailedCount(r) + NotReachedCount(r);
    if (count == 0) return;
    html += "<section class=\"failures\">\n<h2>Failed" +
            std::string(NotReachedCount(r) > 0 ? " and not reached" : "") + " (" + std::to_string(count) +
            ")</h2>\n";
    ExpectationTable(html, r, true);
    html += "</section>\n";
}

void Expectations(std::string& html, const RunRecord& r) {
    const std::size_t failed = FailedCount(r);
    const std::size_t notReached = NotReachedCount(r);
    html += "<h2>Expectations</h2>\n";
    if (r.results.empty()) {
        html += "<p>The scenario expects nothing.</p>\n";
        return;
    }
    // The passed count is derived as size minus failed minus not reached. For 10 results with 2
    // failed and 1 not reached this prints "7 of 10 passed, 1 not reached" under class fail.
    html += "<p class=\"" + std::string(failed + notReached ? "fail" : "pass") + "\">" +
            std::to_string(r.results.size() - failed - notReached) + " of " + std::to_string(r.results.size()) +
            " passed" + (notReached ? ", " + std::to_string(notReached) + " not reached" : std::string()) +
            "</p>\n";
    ExpectationTable(html, r, false);
}

void Trace(std::string& html, const RunRecord& r) {
    const simhost::VariableStore& store = r.variables;
    html += "<h2>Trace of named variables</h2>\n";
    // The total is counted before the walk so the note can say how many rows the page cuts. Shown
    // is capped at TRACE_ROWS_SHOWN.
    const std::size_t total = TraceRowCount(r);
    const std::size_t shown = std::min(total, TRACE_ROWS_SHOWN);
    if (shown < total)
        html += "<p>The first " + std::to_string(shown) + " of " + std::to_string(total) +
                " changes; the CSV file holds them all.</p>\n";
    html += "<table class=\"trace\"><tr><th>time (s)</th><th>update</th><th>variable</th><th>old</th><th>new</th>"
            "<th>writer</th></tr>\n";
    std::size_t rows = 0;
    ForEachTraceRow(r, [&](const TraceRow& c) {
        // The writer id indexes the store's writer names. An id past the end prints "?" instead of
        // reading out of range.
        const auto writer = static_cast<std::size_t>(c.writer);
        const std::string who = writer < store.writers.size() ? store.writers[writer] : "?";
        // The old column tests the key event first, then hasOld, so a write that created the
        // variable shows "(new)".
        html += Row({Seconds(c.update), std::to_string(c.update), std::string(c.variable),
                     c.keyEvent ? "(key event)"
                     : c.hasOld ? NumberText(c.oldValue)
                                : "(new)",
                     NumberText(c.newValue), who},
                    c.writer == simhost::WRITER_MODULE ? "module" : "other");
        // Returning false stops ForEachTraceRow. With 7000 changes and 5000 shown, the 5000th row
        // makes ++rows equal 5000 and the walk ends there.
        return ++rows < shown;
    });
    html += "</table>\n";
}

// A null pointer stands for a place found only in the gauges' text, so it reads "load".
std::string FirstAt(const RunFinding* f) { return f == nullptr ? "load" : Seconds(f->firstUpdate) + " s"; }

std::string Times(const RunFinding& f) { return f.atLoad ? "(in the text)" : std::to_string(f.count); }

// The gauges' faults the run went on past, as the simulator does: one row per kind, its places under
// it when a panel repeats it, so that a fault many gauges share does not bury the others.
void Findings(std::string& html, const RunRecord& r) {
    // A run with no findings gets no Findings heading at all.
    if (r.findings.empty()) return;
    html += "<h2>Findings</h2>\n<table class=\"findings\">\n" +
            Row({"place", "code", "what", "first at", "update", "times"}, "head");
    for (const FindingGroup& g : GroupFindings(r.findings)) {
        const RunFinding& f = g.Front();
        // A group with one place is a plain row. Its "first at" says load when that finding came
        // from the text.
        if (g.places.size() == 1) {
            html += Row({f.place, f.code, f.message, FirstAt(f.atLoad ? nullptr : &f),
                         std::to_string(f.firstUpdate), Times(f)},
                        "finding");
            continue;
        }
        // For several places the place cell becomes a collapsed details list. Each place found
        // while running shows its own count in brackets.
        html += "<tr class=\"finding group\"><td><details><summary>" + std::to_string(g.places.size()) +
                " places</summary>";
        for (const RunFinding* p : g.places)
            html += "<div>" + XmlEscape(p->place) + (p->atLoad ? "" : " (" + Times(*p) + ")") + "</div>";
        // The group's time, update and count come from firstRun and the summed count. When every
        // place was found at load, update prints "0" and times prints "(in the text)".
        html += "</details></td><td>" + XmlEscape(f.code) + "</td><td>" + XmlEscape(f.message) + "</td><td>" +
                FirstAt(g.firstRun) + "</td><td>" + (g.firstRun ? std::to_string(g.firstRun->firstUpdate) : "0") +
                "</td><td>" + (g.firstRun ? std::to_string(g.count) : "(in the text)") + "</td></tr>\n";
    }
    html += "</table>\n";
}

// One line per warning, and one for a warning that many places repeat, its places under it.
void Warnings(std::string& html, const RunRecord& r) {
    // Groups with fewer than two places cover warnings with no place and messages said at one
    // place only. Each whole warning is printed on its own line, so repeated place-less warnings
    // all still show.
    for (const WarningGroup& g : GroupWarnings(r.warnings)) {
        if (g.places.size() < 2) {
            for (const std::string& w : g.whole) html += "<p class=\"warn\">warning: " + XmlEscape(w) + "</p>\n";
            continue;
        }
        // The summary carries the shared text after the place and the number of places; the places
        // themselves are listed beneath it.
        html += "<details class=\"warn\"><summary>warning: " + XmlEscape(g.message) + " (at " +
                std::to_string(g.places.size()) + " places)</summary>";
        for (const std::string& place : g.places) html += "<div>" + XmlEscape(place) + "</div>";
        html += "</details>\n";
    }
}

// The summary's first line: a run that stopped says so before anything else.
std::string ResultText(const RunRecord& r) {
    // A stop outranks any failure count. The stop message is escaped here because ResultText's
    // result is inserted into the page unescaped.
    if (r.stop.stopped) {
        std::string text = "the run stopped at " + Seconds(r.stop.update) + " s (update " +
                           std::to_string(r.stop.update) + ") of " + Seconds(r.scenario.endUpdate) +
                           " s: " + XmlEscape(r.stop.message);
        // The count is pluralised: "1 expectation not reached", "2 expectations not reached".
        if (const std::size_t notReached = NotReachedCount(r))
            text +=
                "; " + std::to_string(notReached) + " expectation" + (notReached == 1 ? "" : "s") + " not reached";
        return text;
    }
    const std::size_t failed = FailedCount(r);
    // A run that did not stop and expects nothing says only that it reached its end.
    if (failed == 0) return r.results.empty() ? "the run reached its end" : "every expectation passed";
    // For example, 2 failures among 5 results read "2 of 5 expectations failed".
    return std::to_string(failed) + " of " + std::to_string(r.results.size()) + " expectations failed";
}

} // namespace

std::string ReportHtml(const RunRecord& r, const std::string& wavLink) {
    const bool passed = AllPassed(r);
    // The empty data URL as icon keeps a browser from requesting a favicon beside the page.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                       "<link rel=\"icon\" href=\"data:,\">\n<title>gaugebench: " +
                       XmlEscape(r.scenario.fileName) + "</title>\n";
    // This single inline style sheet also styles the Coverage and Loudness sections (.coverage
    // classes, td.heard, .seam), so class names here and in those writers must agree.
    html += "<style>body{font-family:sans-serif;margin:1.5em;color:#222}table{border-collapse:collapse;"
            "margin:.5em 0}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left;font-size:13px}"
            "th{background:#eee}tr.fail td{background:#fdd}tr.notreached td{background:#eee;color:#555}"
            "tr.pass td:last-child{color:#080}.warn{color:#a50;margin:1em 0}details.warn "
            "div{margin-left:2em}.stopped{border-left:4px solid #c00;padding-left:8px}"
            "p.pass,dd.pass{color:#080;font-weight:bold}p.fail,dd.fail{color:#c00;font-weight:bold}"
            "tr.module td{color:#333}tr.other td{color:#036}.timeline{border:1px solid #ccc;max-width:100%;"
            "height:auto}dt{font-weight:bold;float:left;width:9em}dd{margin-left:9em}"
            ".coverage .ran{background:#dfd}.coverage .oneway{background:#ffc}.coverage .never{background:#fdd}"
            ".coverage .notrun{background:#eee;color:#666}.coverage "
            "pre{margin:0}summary{cursor:pointer}td.heard{background:#fdd}.seam{vertical-align:middle}</style>\n"
            "</head><body>\n";
    html += "<h1>gaugebench: " + XmlEscape(r.scenario.fileName) + "</h1>\n<dl>\n";
    // Passed wins; a stopped run gets both "fail" and "stopped", so the red text and the left
    // border apply together.
    html += "<dt>result</dt><dd class=\"" +
            std::string(passed           ? "pass"
                        : r.stop.stopped ? "fail stopped"
                                         : "fail") +
            "\">" + ResultText(r) + "</dd>\n";
    html += "<dt>module</dt><dd>" + XmlEscape(r.modulePath) + "</dd>\n";
    // A missing INI file marks the entry with class fail and says the slot count comes from
    // defaults.
    html += "<dt>INI file</dt><dd" + std::string(r.config->iniFound ? ">" : " class=\"fail\">") +
            XmlEscape(r.iniPath) + " (" + std::to_string(r.config->SlotCount()) + " slots" +
            (r.config->iniFound ? ")" : ", of defaults: the module does not find this file)") + "</dd>\n";
    // The length is the updates actually run. The planned length is added only when the run
    // stopped short.
    html += "<dt>length</dt><dd>" + Seconds(r.updates) + " s, " + std::to_string(r.updates) +
            " updates at 18 per second" +
            (r.stop.stopped ? " (" + Seconds(r.scenario.endUpdate) + " s planned)" : std::string()) +
            "</dd>\n</dl>\n";
    // Failures, findings and warnings come right after the summary so that problems are seen
    // before the long sections.
    Failures(html, r);
    Findings(html, r);
    Warnings(html, r);
    // The first panel line is a heading paragraph and the rest form a numbered list.
    if (!r.panel.empty()) {
        html += "<h2>Panel</h2>\n<p>" + XmlEscape(r.panel.front()) + "</p>\n<ol>\n";
        for (std::size_t i = 1; i < r.panel.size(); ++i) html += "<li>" + XmlEscape(r.panel[i]) + "</li>\n";
        html += "</ol>\n";
    }

    html += "<h2>Mix</h2>\n";
    if (!wavLink.empty()) {
        // UrlPath leaves only unreserved characters, so XmlEscape changes nothing in the href,
        // while the link text shows the name itself, escaped. "mix #2.wav" links as
        // "mix%20%232.wav".
        const std::string href = XmlEscape(UrlPath(wavLink));
        html += "<audio controls preload=\"metadata\" src=\"" + href + "\"></audio>\n<p><a href=\"" + href +
                "\">" + XmlEscape(wavLink) + "</a>, beside this page</p>\n";
    } else {
        html += "<p>No mix was written.</p>\n";
    }
    // After the mix come Loudness, Timeline, Expectations and Coverage (empty when not counted),
    // with the trace last as the longest section.
    html += LoudnessHtml(r);
    html += "<h2>Timeline</h2>\n";
    html += TimelineSvg(r);
    Expectations(html, r);
    html += CoverageHtml(r.coverage);
    Trace(html, r);
    html += "</body></html>\n";
    return html;
}

} // namespace gaugebench
