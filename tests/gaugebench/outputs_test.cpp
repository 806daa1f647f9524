// The outputs of a run: the timeline is well-formed SVG with one lane per slot and the marks of the
// run, whatever the names in the INI file hold; the report links the mix, says what kind of run it
// was (as the JSON summary does) and groups findings that say the same; CSV quoting.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "bench_fixture.h"
#include "gaugebench/outputs/outputs.h"
#include "gaugebench/sound/analysis.h"
#include "gaugebench/sound/samples.h"
#include "json_texts.h"

namespace gaugebench {
namespace {

std::size_t Count(const pugi::xml_node& root, const char* xpath) { return root.select_nodes(xpath).size(); }

TEST_F(BenchTest, TimelineIsSvgWithOneLanePerSlotAndTheRunsMarks) {
    Tone("a.wav", 0.2);
    Tone("b.wav", 0.5);
    // Names with characters that XML must escape, and a slot that never plays.
    Write("test.ini", "[Config]\nMaxSounds=3\nLvarStop=stop<all>\n[Sounds]\nSound00=./a.wav\nSound01=./b.wav\n"
                      "[LVars]\nLvar00=once&done\nLvar01=lo\"op\nLvar02=idle\n");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at 0.5s set once&done 1\nat 1s set lo\"op 2\n"
                    "at 2s set \"stop<all>\" 1\nat 2.5s pause\nat 3s resume\nat 3s key sound_off\nend 4s\n",
                    record, errors))
        << (errors.empty() ? "" : errors[0]);

    const std::string svg = TimelineSvg(record);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    const pugi::xml_node root = doc.child("svg");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    ASSERT_EQ(Count(root, "//g[@class='lane']"), 3u);
    EXPECT_EQ(Count(root, "//g[@class='lane'][@data-slot='0']//rect[contains(@class,'once')]"), 1u);
    EXPECT_EQ(Count(root, "//g[@class='lane'][@data-slot='1']//rect[contains(@class,'loop')]"), 1u);
    EXPECT_EQ(Count(root, "//g[@class='lane'][@data-slot='2']//rect[contains(@class,'span')]"), 0u);
    EXPECT_EQ(Count(root, "//line[@class='stopall']"), 1u);
    EXPECT_EQ(Count(root, "//rect[@class='mute'][@data-cause='paused']"), 1u);
    EXPECT_EQ(Count(root, "//rect[@class='mute'][@data-cause='sound off']"), 1u);
    EXPECT_EQ(Count(root, "//text[@class='eventlist']"), 6u);
    // The names come back unchanged through the escaping.
    EXPECT_TRUE(root.select_node("//g[@data-slot='0']/text[@class='name'][.='0 once&done']"));
    EXPECT_TRUE(root.select_node("//g[@data-slot='1']/text[@class='name'][.='1 lo\"op']"));
}

TEST_F(BenchTest, ReportLinksTheMixBesideItAndListsEveryExpectation) {
    Tone("a.wav", 0.2);
    Write("test.ini", "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./a.wav\n");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at 0 set qov_xml_id_00 1\nat 0.1s expect slot 0 audible\nexpect qov_xml_id_00 == 5\n", record,
                    errors));
    const std::string html = ReportHtml(record, "mix.wav");
    EXPECT_NE(html.find("1 of 2 passed"), std::string::npos);
    EXPECT_NE(html.find("<td>qov_xml_id_00 == 5</td><td>qov_xml_id_00 = 1</td><td>FAIL</td>"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    // The mix is linked by a relative URL, whatever its name holds, never embedded: the page stays
    // small however long the run.
    const std::pair<const char*, const char*> links[] = {
        {"mix.wav", "src=\"mix.wav\""},
        {"my run #2?.wav", "src=\"my%20run%20%232%3F.wav\""},
        {"a&b\"<c>.wav", "src=\"a%26b%22%3Cc%3E.wav\""},
        {"\xC3\xA9t\xC3\xA9 100%.wav", "src=\"%C3%A9t%C3%A9%20100%25.wav\""},
        {"", "<p>No mix was written.</p>"},
    };
    for (const auto& [name, found] : links) {
        const std::string page = ReportHtml(record, name);
        EXPECT_NE(page.find(found), std::string::npos) << name;
        EXPECT_EQ(page.find("data:audio"), std::string::npos) << name;
    }
}

// The report's summary and the JSON's result for each kind of run, from records made by hand.
struct SummaryCase {
    const char* name;
    const char* verdicts; // one letter per expectation: p passed, f failed, n not reached
    bool stopped;
    const char* summary;  // the report's result line, from its class on
    const char* failures; // the heading of the table at the top, or nullptr when there is none
    const char* result;   // the JSON's result
};

const SummaryCase SUMMARIES[] = {
    {"AllPassed", "pp", false, "pass\">every expectation passed</dd>", nullptr, "passed"},
    {"NothingExpected", "", false, "pass\">the run reached its end</dd>", nullptr, "passed"},
    {"OneFailed", "pf", false, "fail\">1 of 2 expectations failed</dd>", "<h2>Failed (1)</h2>", "failed"},
    {"StoppedAfterTheLastExpectation", "p", true,
     "fail stopped\">the run stopped at 1.000 s (update 18) of 2.000 s: g.xml:1:2: boom</dd>", nullptr, "stopped"},
    {"StoppedWithLaterExpectations", "pfnn", true,
     "fail stopped\">the run stopped at 1.000 s (update 18) of 2.000 s: g.xml:1:2: boom; 2 expectations not "
     "reached</dd>",
     "<h2>Failed and not reached (3)</h2>", "stopped"},
};

TEST(Outputs, EachKindOfRunSaysWhatHappenedInTheReportAndTheJson) {
    for (const SummaryCase& c : SUMMARIES) {
        RunRecord record;
        record.scenario.fileName = "test.scn";
        record.scenario.endUpdate = 36;
        record.updates = c.stopped ? 18 : 36;
        if (c.stopped) record.stop = {true, 18, "g.xml:1:2: boom"};
        for (const char* v = c.verdicts; *v != '\0'; ++v) {
            ExpectationResult r;
            r.passed = *v == 'p';
            r.reached = *v != 'n';
            record.results.push_back(r);
        }
        const std::string html = ReportHtml(record, "");
        EXPECT_NE(html.find("<dt>result</dt><dd class=\"" + std::string(c.summary)), std::string::npos) << c.name;
        const std::size_t table = html.find("<section class=\"failures\">");
        EXPECT_EQ(table != std::string::npos, c.failures != nullptr) << c.name;
        // Failures first: the table stands above the mix.
        if (c.failures != nullptr) {
            EXPECT_LT(html.find(c.failures), html.find("<h2>Mix</h2>")) << c.name;
        }
        const nlohmann::json json = nlohmann::json::parse(RunJson(record, {}), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << c.name;
        EXPECT_EQ(json["result"], c.result) << c.name;
        EXPECT_EQ(AllPassed(record), std::string(c.result) == "passed") << c.name;
    }
}

// The summary's keys in the order tools and people read them, whatever the record holds.
TEST(Outputs, JsonSummaryKeepsItsKeysInOrder) {
    RunRecord record;
    record.results.resize(1);
    record.stop = {true, 18, "boom"};
    const auto json = nlohmann::ordered_json::parse(RunJson(record, {{"mix", "m.wav"}, {"trace", "t.csv"}}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"scenario", "result", "updates", "seconds", "plannedUpdates",
                                              "stopped", "expectations", "results", "panel", "warnings",
                                              "findings", "coverage", "sound", "files"}));
    EXPECT_EQ(json["files"].begin().key(), "mix");
    keys.clear();
    for (const auto& [key, value] : json["results"][0].items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"line", "update", "seconds", "verdict", "slot", "expected", "found"}));
}

// Every text of the summary comes from the user's files or the run's messages: it parses back whatever
// its bytes, and the writer throws on none of them.
TEST(Outputs, JsonSummaryOfAnyTextParses) {
    for (const json_texts::Case& c : json_texts::CASES) {
        RunRecord record;
        record.scenario.fileName = c.text;
        record.stop = {true, 1, c.text};
        ExpectationResult result;
        result.expected = c.text;
        result.found = c.text;
        record.results.push_back(result);
        record.panel = {c.text};
        record.warnings = {c.text};
        std::string text;
        ASSERT_NO_THROW(text = RunJson(record, {{c.text, c.text}})) << c.name;
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << c.name << ": " << text;
        EXPECT_EQ(json["scenario"], c.parsed) << c.name;
        EXPECT_EQ(json["stopped"]["message"], c.parsed) << c.name;
        EXPECT_EQ(json["results"][0]["expected"], c.parsed) << c.name;
        EXPECT_EQ(json["results"][0]["found"], c.parsed) << c.name;
        EXPECT_EQ(json["panel"], nlohmann::json::array({c.parsed})) << c.name;
        EXPECT_EQ(json["warnings"], nlohmann::json::array({c.parsed})) << c.name;
        EXPECT_EQ(json["files"], nlohmann::json({{c.parsed, c.parsed}})) << c.name;
    }
}

// A fault a panel repeats in many gauges is one row of the report, its places under it, while the JSON
// keeps every place; a fault at one place keeps its own row.
TEST(Outputs, FindingsThatSayTheSameAreOneRowWithTheirPlaces) {
    RunRecord record;
    record.findings = {
        {"gauge-not-run", "a.xml:3:1", "<Failures> is not run by the bench", 0, 1, true},
        {"gauge-divide", "b.xml:2:9", "division by zero", 40, 7, false},
        {"gauge-not-run", "c.cab:d.xml:5:1", "<Failures> is not run by the bench", 0, 1, true},
        {"gauge-divide", "e.xml:4:2", "division by zero", 18, 2, false},
        {"gauge-divide", "f.xml:1:1", "division by zero <&>", 9, 1, false},
    };
    const std::vector<FindingGroup> groups = GroupFindings(record.findings);
    // code, places, times while running, the update of the place that happened first (-1: none ran)
    const std::tuple<const char*, std::vector<std::string>, std::int64_t, std::int32_t> expected[] = {
        {"gauge-not-run", {"a.xml:3:1", "c.cab:d.xml:5:1"}, 0, -1},
        {"gauge-divide", {"b.xml:2:9", "e.xml:4:2"}, 9, 18},
        {"gauge-divide", {"f.xml:1:1"}, 1, 9},
    };
    ASSERT_EQ(groups.size(), std::size(expected));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& [code, places, count, first] = expected[i];
        std::vector<std::string> found;
        for (const RunFinding* f : groups[i].places) found.push_back(f->place);
        EXPECT_EQ(groups[i].Front().code, code) << i;
        EXPECT_EQ(found, places) << i;
        EXPECT_EQ(groups[i].count, count) << i;
        EXPECT_EQ(groups[i].firstRun ? groups[i].firstRun->firstUpdate : -1, first) << i;
    }

    const std::string html = ReportHtml(record, "");
    const auto rows = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = html.find(text); at != std::string::npos; at = html.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(rows("<tr class=\"finding"), 3u);
    EXPECT_NE(
        html.find("<summary>2 places</summary><div>a.xml:3:1</div><div>c.cab:d.xml:5:1</div></details></td>"
                  "<td>gauge-not-run</td><td>&lt;Failures&gt; is not run by the bench</td><td>load</td><td>0</td>"
                  "<td>(in the text)</td>"),
        std::string::npos);
    EXPECT_NE(html.find("<div>b.xml:2:9 (7)</div><div>e.xml:4:2 (2)</div></details></td><td>gauge-divide</td>"
                        "<td>division by zero</td><td>1.000 s</td><td>18</td><td>9</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>f.xml:1:1</td><td>gauge-divide</td><td>division by zero &lt;&amp;&gt;</td>"),
              std::string::npos);

    const nlohmann::json json = nlohmann::json::parse(RunJson(record, {}));
    ASSERT_EQ(json["findings"].size(), record.findings.size());
    for (std::size_t i = 0; i < record.findings.size(); ++i)
        EXPECT_EQ(json["findings"][i]["place"], record.findings[i].place) << i;
}

// Warnings that say the same after their places are one line with the places under it; a warning
// without a place, or whose message no other shares, stays as it was.
TEST(Outputs, WarningsThatSayTheSameAreOneLineWithTheirPlaces) {
    RunRecord record;
    record.warnings = {
        "X.CAB:Clock.xml:40:5: <Failures> is not run by the bench (token 'Failures')",
        "the INI file names no sound",
        "C:\\panel\\fuel.xml:88:12: <Failures> is not run by the bench (token 'Failures')",
        "X.CAB:Turn Coordinator3.xml:61:5: <Failures> is not run by the bench (token 'Failures')",
        "g.xml:3:1: <Keys> is not run by the bench (token 'Keys')",
        "a note: 1:2: looks like a place but is not one",
    };
    // message, places
    const std::pair<std::string, std::vector<std::string>> expected[] = {
        {"<Failures> is not run by the bench (token 'Failures')",
         {"X.CAB:Clock.xml:40:5", "C:\\panel\\fuel.xml:88:12", "X.CAB:Turn Coordinator3.xml:61:5"}},
        {"the INI file names no sound", {}},
        {"<Keys> is not run by the bench (token 'Keys')", {"g.xml:3:1"}},
        {"a note: 1:2: looks like a place but is not one", {}},
    };
    const std::vector<WarningGroup> groups = GroupWarnings(record.warnings);
    ASSERT_EQ(groups.size(), std::size(expected));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].message, expected[i].first) << i;
        EXPECT_EQ(groups[i].places, expected[i].second) << i;
    }
    const std::string html = ReportHtml(record, "");
    EXPECT_NE(
        html.find("<summary>warning: &lt;Failures&gt; is not run by the bench (token &#39;Failures&#39;) (at 3 "
                  "places)</summary><div>X.CAB:Clock.xml:40:5</div>"),
        std::string::npos);
    EXPECT_NE(html.find("<p class=\"warn\">warning: g.xml:3:1: &lt;Keys&gt; is not run"), std::string::npos);
    EXPECT_NE(html.find("<p class=\"warn\">warning: the INI file names no sound</p>"), std::string::npos);
    EXPECT_EQ(html.find("warning: X.CAB:Clock.xml"), std::string::npos);
}

TEST(Outputs, TraceFieldsWithCommasOrQuotesAreQuoted) {
    RunRecord record;
    simhost::SetVariableByName(record.variables, "a,b", 1, simhost::WRITER_SCENARIO);
    simhost::SetVariableByName(record.variables, "say \"hi\"", std::nan(""), simhost::WRITER_MODULE);
    EXPECT_EQ(TraceCsv(record), "time_s,update,variable,old,new,writer\n"
                                "0.000,0,\"a,b\",,1,scenario\n"
                                "0.000,0,\"say \"\"hi\"\"\",,nan,module\n");
}

} // namespace
} // namespace gaugebench

namespace gaugebench {
namespace {

// A 441 Hz sine at 22050 Hz, `frames` long after `silent` frames of silence, saturated at 16 bits as
// a recording too hot clips.
void WriteSine(const std::string& path, std::uint32_t frames, double amplitude, std::uint32_t silent = 0) {
    riff::Bytes data;
    for (std::uint32_t i = 0; i < silent + frames; ++i) {
        const double v =
            i < silent ? 0.0 : amplitude * std::sin(2 * 3.14159265358979 * 441 * (i - silent) / 22050);
        riff::Put16(data, static_cast<std::uint16_t>(
                              static_cast<std::int16_t>(std::clamp(std::lround(v * 32767), -32768L, 32767L))));
    }
    const riff::Bytes file = riff::WavFile(1, 1, 22050, 16, data);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// The report's table of slots shows the lint's figures of each slot's file as the run played it, marks
// those that raise a finding with the lint's code, and draws the seam of each looped slot: its end
// (before the wrap line) meets its start where the loop is clean, and jumps where it is cut mid-cycle.
TEST_F(BenchTest, TheReportsSlotsShowTheLintsFiguresAndEachLoopsSeam) {
    struct Case {
        const char* variable;
        std::uint32_t frames;
        double amplitude;
        std::uint32_t silent;
        int command; // 1 once, 2 looped
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {"engine", 22050, 0.5, 0, 2, {}},                    // whole cycles
        {"fan", 22050 - 12, 0.5, 0, 2, {"wav-loop-seam"}},   // cut near a crest
        {"horn", 11025, 0.5, 4410, 1, {"wav-lead-silence"}}, // 0.2 s late
        {"hot", 11025, 1.3, 0, 1, {"wav-clipped"}},
    };
    std::string ini = "[Config]\nMaxSounds=" + std::to_string(cases.size()) + "\n[Sounds]\n";
    std::string lvars = "[LVars]\n", scenario;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        WriteSine(Path(std::string(c.variable) + ".wav"), c.frames, c.amplitude, c.silent);
        ini += "Sound0" + std::to_string(i) + "=./" + c.variable + ".wav\n";
        lvars += "Lvar0" + std::to_string(i) + "=" + c.variable + "\n";
        scenario += "at 0 set " + std::string(c.variable) + " " + std::to_string(c.command) + "\n";
    }
    Write("test.ini", ini + lvars);
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run(scenario + "end 1.5s\n", record, errors)) << (errors.empty() ? "" : errors[0]);

    const std::string html = "<div>" + LoudnessHtml(record) + "</div>";
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(html.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.variable);
        const pugi::xml_node row =
            doc.select_node(("//tr[@data-slot='" + std::to_string(i) + "']").c_str()).node();
        ASSERT_TRUE(row);
        std::vector<pugi::xml_node> cells;
        for (pugi::xml_node td = row.child("td"); td; td = td.next_sibling("td")) cells.push_back(td);
        ASSERT_EQ(cells.size(), 11u);
        // The lint's figures of the same file.
        sound::Samples samples;
        std::string error;
        ASSERT_TRUE(sound::ReadSamples(Path(std::string(c.variable) + ".wav"), samples, error)) << error;
        const sound::SoundAnalysis a = sound::AnalyseSound(samples);
        const std::string seam = cells[6].text().get();
        const std::string clipping = cells[7].text().get();
        const std::string silence = cells[8].text().get();
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.1f", a.SeamRatio());
        char lead[32];
        std::snprintf(lead, sizeof lead, "%.3f s", a.leadSilence);
        if (c.command == 2)
            EXPECT_EQ(seam.rfind(ratio, 0), 0u) << seam;
        else
            EXPECT_EQ(seam, "not looped");
        EXPECT_EQ(clipping, a.clipRuns.empty() ? "none"
                                               : std::to_string(a.clipRuns.size()) + " run" +
                                                     (a.clipRuns.size() == 1 ? "" : "s") + ", " +
                                                     std::to_string(a.clippedSamples) + " samples");
        EXPECT_EQ(silence.rfind(lead, 0), 0u) << silence;
        // A figure that raises a finding is marked, and the code named.
        const auto marked = [&](std::size_t k) {
            return std::string(cells[k].attribute("class").value()) == "heard";
        };
        const auto has = [&](const char* code) { return std::count(c.codes.begin(), c.codes.end(), code) > 0; };
        EXPECT_EQ(marked(6), has("wav-loop-seam"));
        EXPECT_EQ(marked(7), has("wav-clipped"));
        EXPECT_EQ(marked(8), has("wav-lead-silence"));
        std::string codes;
        for (const std::string& code : c.codes) codes += (codes.empty() ? "" : ", ") + code;
        EXPECT_EQ(cells[9].text().get(), codes);
        // The seam's picture, for looped slots: the end's last point and the start's first, on either
        // side of the wrap line, as far apart as the jump.
        const pugi::xml_node picture = cells[10].child("svg");
        ASSERT_EQ(static_cast<bool>(picture), c.command == 2);
        if (!picture) continue;
        const auto points = [&](const char* cls) {
            std::vector<std::pair<double, double>> out;
            std::istringstream text(
                picture.find_child_by_attribute("polyline", "class", cls).attribute("points").value());
            for (double x = 0, y = 0; text >> x && text.ignore(1) && text >> y;) out.emplace_back(x, y);
            return out;
        };
        const auto end = points("end"), start = points("start");
        ASSERT_EQ(end.size() + start.size(),
                  a.seamPicture.size() + 1); // the start's line begins at the end's last point
        const double wrap = picture.child("line").next_sibling("line").attribute("x1").as_double();
        EXPECT_LT(end.back().first, wrap);
        EXPECT_GT(start[1].first, wrap);
        const double height = picture.attribute("height").as_double();
        const double jump = std::fabs(start[1].second - end.back().second) / (height / 2 - 2);
        double range = 0.125;
        for (const float v : a.seamPicture) range = std::max(range, static_cast<double>(std::fabs(v)));
        EXPECT_NEAR(jump * range, a.seamJump, 0.05 * range);
    }
}

} // namespace
} // namespace gaugebench
