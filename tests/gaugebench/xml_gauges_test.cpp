// Runs with XML gauges beside the module: the demo of examples/ with its expectations, the order of
// gauges before and after the module, A: variables, time, clicks and key events from the scenario
// and the gauges, the trace and timeline entries they leave, and the errors that stop a run.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "bench_fixture.h"
#include "gaugebench/outputs/outputs.h"
#include "gaugebench/scenario/scenario_writer.h"

namespace gaugebench {
namespace {

const char* ONE_SLOT_INI = "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./tone.wav\n[LVars]\nLvar00=beep\n";

class XmlGaugeBench : public BenchTest {
protected:
    // Writes each gauge's XML into the test's folder and runs the scenario with them.
    bool RunGauges(const std::string& text, const std::vector<std::pair<std::string, std::string>>& gauges,
                   RunRecord& record, std::vector<std::string>& errors, bool after = false, bool strict = false) {
        const ParsedScenario parsed = ParseScenario(text, "test.scn");
        EXPECT_TRUE(parsed.errors.empty()) << (parsed.errors.empty() ? "" : parsed.errors[0].message);
        RunOptions options;
        options.modulePath = SG_MODULE_PATH;
        options.parameters = "./test.ini";
        options.root = folder.string();
        options.wavPath = Path("mix.wav");
        options.strict = strict;
        for (const auto& [name, xml] : gauges) {
            Write(name, xml);
            options.gauges.push_back({Path(name), name, after});
        }
        return RunScenario(parsed.scenario, options, record, errors);
    }

    static std::vector<const simhost::VariableChange*> Changes(const RunRecord& record, const std::string& name) {
        std::vector<const simhost::VariableChange*> changes;
        const simhost::VariableId id = simhost::CheckVariable(record.variables, name);
        for (const simhost::VariableChange& c : record.variables.trace)
            if (c.id == id) changes.push_back(&c);
        return changes;
    }
};

TEST_F(XmlGaugeBench, ExampleGaugeScenarioPassesAndShowsTheGaugeAsWriter) {
    const std::string examples = std::filesystem::path(SG_DEMO_DIR).parent_path().string();
    const ParsedScenario parsed = ParseScenario(Read(examples + "/sound_demo.scn"), "sound_demo.scn");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    ASSERT_EQ(parsed.scenario.gauges.size(), 1u);
    RunOptions options;
    options.modulePath = SG_MODULE_PATH;
    options.parameters = parsed.scenario.parameters;
    options.root = examples;
    options.wavPath = Path("mix.wav");
    options.gauges.push_back({examples + "/" + parsed.scenario.gauges[0].path, "sound_demo.xml", false});
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunScenario(parsed.scenario, options, record, errors)) << errors[0];
    ASSERT_GE(record.results.size(), 20u);
    for (const ExpectationResult& r : record.results)
        EXPECT_TRUE(r.passed) << "line " << r.expectation.place.line << ": " << r.expected << ", found "
                              << r.found;
    EXPECT_TRUE(record.warnings.empty()) << record.warnings[0];

    const std::string csv = TraceCsv(record);
    EXPECT_NE(csv.find("\n1.000,18,demo_engine_sound,0,-2002,sound_demo.xml\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",demo_stop_sounds,0,1,sound_demo.xml\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",demo_stop_sounds,1,0,module\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n10.000,180,K:SOUND_TOGGLE,,0,sound_demo.xml\n"), std::string::npos) << csv;
    const std::string svg = TimelineSvg(record);
    EXPECT_NE(svg.find("class=\"keyevent\""), std::string::npos);
    EXPECT_NE(svg.find("click 2 RightSingle"), std::string::npos);
    const std::string html = ReportHtml(record, "");
    EXPECT_NE(html.find("<td>K:SOUND_TOGGLE</td><td>(key event)</td>"), std::string::npos);
}

TEST_F(XmlGaugeBench, GaugesBeforeTheModuleSeeItsWritesOneUpdateLaterThanGaugesAfterIt) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* copy = "<Gauge><Update>(L:beep, number) (>L:seen)</Update></Gauge>";
    std::int32_t endOf[2] = {-1, -1};
    std::int32_t seenAt[2] = {-1, -1};
    for (int after = 0; after < 2; ++after) {
        RunRecord record;
        std::vector<std::string> errors;
        ASSERT_TRUE(RunGauges("at u2 set beep 1\nend u12\n", {{"copy.xml", copy}}, record, errors, after == 1))
            << errors[0];
        const auto beep = Changes(record, "beep");
        ASSERT_EQ(beep.size(), 2u);
        EXPECT_EQ(beep[1]->writer, simhost::WRITER_MODULE);
        endOf[after] = beep[1]->update;
        const auto seen = Changes(record, "seen");
        ASSERT_EQ(seen.size(), 3u); // created with 0, then 1, then 0
        EXPECT_EQ(record.variables.writers[static_cast<std::size_t>(seen[2]->writer)], "copy.xml");
        seenAt[after] = seen[2]->update;
    }
    EXPECT_EQ(endOf[0], endOf[1]);
    EXPECT_EQ(seenAt[0], endOf[0] + 1); // before the module: the next update
    EXPECT_EQ(seenAt[1], endOf[1]);     // after the module: the same update
}

TEST_F(XmlGaugeBench, SimulationVariablesTimeAndKeyEventsReachTheGaugeAndTheModule) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = R"(<Gauge><Update>
        (A:GEAR TOTAL PCT EXTENDED, percent) (>L:gear)
        (A:Light Strobe:2, bool) (>L:strobe)
        (E:ABSOLUTE TIME, seconds) (>L:t_abs)
        (P:SIMULATION TIME, minutes) 60 * (>L:t_sim)
        (A:GEAR TOTAL PCT EXTENDED, percent) 99 > (L:off_sent) 0 == and if{ 1 (>L:off_sent) (>K:SOUND_OFF) 7 (>K:TOGGLE_NAV_LIGHTS) }
    </Update></Gauge>)";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        RunGauges("at u1 set A:gear  total pct extended 0.4 percent over 100\nat u1 set a:LIGHT STROBE:2 3\n"
                  "at u4 pause\nat u8 resume\nat u9 set A:GEAR TOTAL PCT EXTENDED 100\n"
                  "at u10 expect gear == 100\n"
                  "expect strobe == 1\nexpect t_abs > 0.55\nexpect t_abs < 0.56\nexpect t_sim > 0.33\n"
                  "expect t_sim < 0.34\nexpect fsx_sound_status == 0\nend u11\n",
                  {{"g.xml", gauge}}, record, errors))
        << errors[0];
    for (const ExpectationResult& r : record.results) EXPECT_TRUE(r.passed) << r.expected << ", found " << r.found;
    ASSERT_EQ(record.keyEvents.size(), 2u);
    EXPECT_EQ(record.keyEvents[0].name, "SOUND_OFF");
    EXPECT_TRUE(record.keyEvents[0].toModule);
    EXPECT_EQ(record.keyEvents[1].name, "TOGGLE_NAV_LIGHTS");
    EXPECT_EQ(record.keyEvents[1].argument, 7);
    EXPECT_FALSE(record.keyEvents[1].toModule);
    EXPECT_EQ(record.keyEvents[0].update, 9);
    // Read at update 0, before the scenario set them: said after the run in one line, never silently 0.
    ASSERT_EQ(record.warnings.size(), 1u);
    EXPECT_EQ(record.warnings[0],
              "gauges read A:GEAR TOTAL PCT EXTENDED, A:LIGHT STROBE:2 before the scenario set "
              "them ('set NAME VALUE UNIT'): they read 0");
    // The key event stands in the trace before the write that followed it.
    const std::string csv = TraceCsv(record);
    EXPECT_NE(csv.find("0.500,9,K:SOUND_OFF,,0,g.xml\n0.500,9,fsx_sound_status,1,0,module\n"
                       "0.500,9,K:TOGGLE_NAV_LIGHTS,,7,g.xml\n"),
              std::string::npos)
        << csv;
}

TEST_F(XmlGaugeBench, ClicksByNumberOrTooltipInTheNamedGauge) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* left = R"(<Gauge Name="Left"><Mouse><Area><Tooltip>Horn button</Tooltip>
        <Click Kind="LeftSingle+RightSingle">(M:Event) 'RightSingle' scmp 0 == 10 * 1 + (>L:beep)</Click>
        </Area></Mouse></Gauge>)";
    const char* right = R"(<Gauge><Mouse><Click>5 (>L:other)</Click></Mouse></Gauge>)";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunGauges("at u2 click \"horn BUTTON\" RightSingle in Left\nat u3 click 1 in right.xml\n"
                          "at u4 click 1 in left.xml\nend u6\n",
                          {{"left.xml", left}, {"right.xml", right}}, record, errors))
        << errors[0];
    const auto beep = Changes(record, "beep");
    ASSERT_GE(beep.size(), 2u);
    EXPECT_EQ(beep[0]->newValue, 11); // a right click: 10 + 1, written by the gauge in the click's update
    EXPECT_EQ(beep[0]->update, 2);
    EXPECT_EQ(record.variables.writers[static_cast<std::size_t>(beep[0]->writer)], "left.xml");
    EXPECT_EQ(Changes(record, "other").at(0)->update, 3);
}

TEST_F(XmlGaugeBench, AClickOfAKindTheAreaLacksDoesNothingAndIsNoted) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge =
        R"(<Gauge><Mouse><Click Kind="LeftSingle">(L:clicks) 1 + (>L:clicks)</Click></Mouse></Gauge>)";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunGauges("at u0 set clicks 0\nat u1 click 1 RightSingle\nat u2 expect clicks == 0\nat u3 click "
                          "1\nat u4 expect clicks == 1\n",
                          {{"g.xml", gauge}}, record, errors))
        << errors[0];
    EXPECT_TRUE(AllPassed(record));
    ASSERT_EQ(record.warnings.size(), 1u);
    EXPECT_EQ(record.warnings[0],
              "test.scn:2:7: click 1 RightSingle: g.xml: mouse area 1 has no RightSingle click; it did nothing");
}

// A script error at 1 s: the expectation before it passed, the one after it was never checked, and
// every output says the run stopped rather than that everything passed.
TEST_F(XmlGaugeBench, ARunThatStopsSaysSoAndLeavesLaterExpectationsNotReached) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = "<Gauge><Update>\n(E:ABSOLUTE TIME, seconds) 1 >= if{ 1 0 / (>L:beep) }</Update></Gauge>";
    RunRecord record;
    std::vector<std::string> errors;
    // Under --strict a gauge's first fault stops the run.
    EXPECT_FALSE(RunGauges("at 0.5s expect slot beep silent\nat 1.5s expect slot 0 silent\nend 2s\n",
                           {{"g.xml", gauge}}, record, errors, false, true));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(record.stop.stopped);
    EXPECT_EQ(record.stop.update, 18);
    const std::string stop =
        "g.xml:2:41: division by zero (it gives 0) (token '/') [in Update] [gauge-divide] (--strict)";
    EXPECT_EQ(record.stop.message, stop);
    EXPECT_FALSE(AllPassed(record));
    ASSERT_EQ(record.results.size(), 2u);
    EXPECT_TRUE(record.results[0].reached && record.results[0].passed);
    EXPECT_EQ(record.results[0].expected, "slot beep silent"); // the slot as the scenario names it
    EXPECT_FALSE(record.results[1].reached || record.results[1].passed);
    EXPECT_EQ(record.results[1].slot, 0);
    EXPECT_EQ(record.results[1].found, "not reached: the run stopped at 1.000 s");
    EXPECT_EQ(FailedCount(record), 0u);
    EXPECT_EQ(NotReachedCount(record), 1u);

    const std::string html = ReportHtml(record, "");
    EXPECT_NE(
        html.find("<dd class=\"fail stopped\">the run stopped at 1.000 s (update 18) of 2.000 s: g.xml:2:41: "
                  "division by zero"),
        std::string::npos);
    EXPECT_NE(html.find("<h2>Failed and not reached (1)</h2>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"notreached\"><td>2</td><td>1.500</td>"), std::string::npos);
    EXPECT_LT(html.find("Failed and not reached"), html.find("<h2>Mix</h2>")); // failures first
    EXPECT_EQ(html.find("every expectation passed"), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(RunJson(record, {{"mix", "m.wav"}}), nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    EXPECT_EQ(json["result"], "stopped");
    EXPECT_EQ(json["stopped"], nlohmann::json({{"update", 18}, {"seconds", 1.0}, {"message", stop}}));
    EXPECT_EQ(json["expectations"],
              nlohmann::json({{"total", 2}, {"passed", 1}, {"failed", 0}, {"notReached", 1}}));
    EXPECT_EQ(json["results"][1]["line"], 2);
    EXPECT_EQ(json["results"][1]["update"], 27);
    EXPECT_EQ(json["results"][1]["seconds"], 1.5);
    EXPECT_EQ(json["results"][1]["verdict"], "notReached");
    EXPECT_EQ(json["results"][1]["slot"], 0);
    EXPECT_EQ(json["files"], nlohmann::json({{"mix", "m.wav"}}));
}

struct RefusedRun {
    const char* name;
    const char* scenario;
    const char* gauge;
    const char* message; // part of the first error
    bool started;        // whether the run began (the module brought up) before the error
};

const RefusedRun REFUSED[] = {
    // A file the simulator does not load either.
    {"NotXml", "end u5\n", "<Gauge><Update>1</Gauge>", "g.xml:1:", false},
    {"ClickOnAMissingArea", "at u1 click 3 in g.xml\nend u5\n", "<Gauge><Mouse><Click>1</Click></Mouse></Gauge>",
     "test.scn:1:7: g.xml: no mouse area 3 (the gauge has 1 area with clicks)", false},
    // Every SDK-format gauge is named "Gauge" by its document: the name alone tells none apart.
    {"ClickByANameTwoGaugesHave", "at u1 click 1 in Gauge\nend u5\n",
     "<SimBase.Document><SimGauge.Gauge id=\"Gauge\"><MouseArea><MouseClick><ClickType>LeftSingle</ClickType>"
     "<Script>1 (>L:x)</Script></MouseClick></MouseArea></SimGauge.Gauge></SimBase.Document>",
     "more than one gauge is named 'Gauge' (g.xml, g2.xml): name the gauge's file after 'in'", false},
    {"ClickInAnUnknownGauge", "at u1 click 1 in other.xml\nend u5\n",
     "<Gauge><Mouse><Click>1</Click></Mouse></Gauge>", "no gauge 'other.xml' runs", false},
};

class RefusedRuns : public XmlGaugeBench, public testing::WithParamInterface<RefusedRun> {};

TEST_P(RefusedRuns, StopWithTheGaugeFilesPlace) {
    const RefusedRun& row = GetParam();
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    EXPECT_FALSE(RunGauges(row.scenario, {{"g.xml", row.gauge}, {"g2.xml", row.gauge}}, record, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(row.message), std::string::npos) << errors[0];
    EXPECT_EQ(record.started, row.started) << record.updates;
    // A run that started and broke off says where; one refused before it started leaves no mix file.
    EXPECT_EQ(record.stop.stopped, row.started);
    EXPECT_EQ(record.stop.message, row.started ? errors[0] : "");
    EXPECT_EQ(std::filesystem::exists(Path("mix.wav")), row.started);
}

INSTANTIATE_TEST_SUITE_P(XmlGauges, RefusedRuns, testing::ValuesIn(REFUSED),
                         [](const testing::TestParamInfo<RefusedRun>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(XmlGaugeBench, AClickWithoutAnyGaugeIsRefused) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    EXPECT_FALSE(Run("at u1 click 1\nend u3\n", record, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("a click, but no XML gauge runs"), std::string::npos) << errors[0];
}

} // namespace
} // namespace gaugebench

namespace gaugebench {
namespace {

// A gauge read out of a CAB file has no file of its own: it loads from its text, named by its label
// in the gauge and in a message, its path (the CAB) never opened.
TEST(XmlPanelFromText, LoadsUnderItsLabelAndNamesItInAnError) {
    const std::string cab = "/no/such/folder/bundle.cab";
    std::vector<GaugeFileOption> files = {
        {cab, "bundle!good", true, "", true, "<Gauge><Update>1 (>L:from_cab, number)</Update></Gauge>"},
        {cab, "bundle!bad", false, "", true, "<Gauge><Update>\n 1 </Gauge>"},
    };
    XmlPanel panel;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadXmlPanel(files, panel, errors));
    ASSERT_EQ(panel.gauges.size(), 1u);
    EXPECT_EQ(panel.gauges[0].label, "bundle!good");
    EXPECT_TRUE(panel.gauges[0].afterModule);
    EXPECT_EQ(panel.gauges[0].gauge.everyUpdate.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("bundle!bad:2:", 0), 0u) << errors[0];
}

// Every fault a gauge can have, with what the script sees after it (L:seen), the finding's code and
// place. The run goes on to its end, as the simulator does; under --strict the fault stops it.
struct GaugeFault {
    const char* name;
    const char* scenario; // lines before "end"
    const char* gauge;
    double seen;         // L:seen at the end of the run
    const char* code;    // the finding's code
    const char* place;   // the finding's place: "g.xml:LINE:COLUMN" (or its start)
    const char* message; // part of the finding's message
};

const GaugeFault FAULTS[] = {
    {"UnknownUnitOnL", "", "<Gauge><Update>5 (>L:v)\n(L:v, precent) (>L:seen)</Update></Gauge>", 5, "gauge-unit",
     "g.xml:2:1", "unknown unit 'precent' (nearest known: percent"},
    {"UnknownUnitOnA", "at u0 set A:INDICATED ALTITUDE 1000 feet\n",
     "<Gauge><Update>\n(A:INDICATED ALTITUDE, furlongs) (>L:seen)</Update></Gauge>", 1000, "gauge-unit",
     "g.xml:2:1", "read in the variable's own unit"},
    {"TwoUnits", "at u0 set A:INDICATED ALTITUDE 1000 feet\n",
     "<Gauge><Update>\n(A:INDICATED ALTITUDE, feet, meters) (>L:seen)</Update></Gauge>", 1000, "gauge-unit",
     "g.xml:2:1", "the first is taken"},
    {"BoolInPercent", "at u0 set A:GEAR HANDLE POSITION 1\n",
     "<Gauge><Update>\n(A:GEAR HANDLE POSITION, percent) (>L:seen)</Update></Gauge>", 100, "gauge-unit",
     "g.xml:2:1", "A:GEAR HANDLE POSITION is in bool"},
    {"EnumInPercent", "at u0 set A:GEAR POSITION 2\n",
     "<Gauge><Update>\n(A:GEAR POSITION, percent) (>L:seen)</Update></Gauge>", 200, "gauge-unit", "g.xml:2:1",
     "or set it in percent in the scenario"},
    {"UnknownMacro", "", "<Gauge><Update>\n@Nope 7 (>L:seen)</Update></Gauge>", 7, "gauge-macro", "g.xml:2:1",
     "unknown macro"},
    {"LabelTwiceThroughAMacro", "",
     "<Gauge><Macro Name=\"Skip\">g1 99 (>L:bad) :1</Macro>\n<Update>@Skip 4 (>L:seen) @Skip</Update></Gauge>", 4,
     "gauge-label", "g.xml:1:42", "label defined twice"},
    {"JumpToNoLabel", "", "<Gauge><Update>\n3 (>L:seen) g7 9 (>L:seen)</Update></Gauge>", 3, "gauge-label",
     "g.xml:2:13", "the script ends here"},
    {"UnmatchedClose", "", "<Gauge><Update>\n} 6 (>L:seen)</Update></Gauge>", 6, "gauge-block", "g.xml:2:1",
     "'}' without an open if{"},
    {"IfNeverClosed", "", "<Gauge><Update>\n1 if{ 6 (>L:seen)</Update></Gauge>", 6, "gauge-block", "g.xml:2:3",
     "block not closed"},
    {"ElseWithoutIf", "", "<Gauge><Update>\nels{ 9 (>L:seen) } 2 (>L:seen)</Update></Gauge>", 2, "gauge-block",
     "g.xml:2:1", "its block is skipped"},
    {"StackUnderflow", "", "<Gauge><Update>\n5 + (>L:seen)</Update></Gauge>", 5, "gauge-stack", "g.xml:2:3",
     "the missing ones read 0"},
    {"DivisionByZero", "", "<Gauge><Update>\n1 0 / 3 + (>L:seen)</Update></Gauge>", 3, "gauge-divide", "g.xml:2:5",
     "division by zero"},
    {"RemainderByZero", "", "<Gauge><Update>\n7 0 % 4 + (>L:seen)</Update></Gauge>", 4, "gauge-divide",
     "g.xml:2:5", "remainder of a division by zero"},
    {"UnknownOperator", "", "<Gauge><Update>\nfrob 8 (>L:seen)</Update></Gauge>", 8, "gauge-script", "g.xml:2:1",
     "unknown operator"},
    {"UnknownVariableKind", "", "<Gauge><Update>\n(Q:thing) 2 + (>L:seen)</Update></Gauge>", 2, "gauge-variable",
     "g.xml:2:1", "unknown variable kind 'Q:'"},
    {"WriteToReadOnly", "", "<Gauge><Update>\n5 (>A:INDICATED ALTITUDE, feet) 3 (>L:seen)</Update></Gauge>", 3,
     "gauge-variable", "g.xml:2:3", "the value is dropped"},
    {"TextWhereANumberIsNeeded", "", "<Gauge><Update>\n'abc' 1 + (>L:seen)</Update></Gauge>", 1, "gauge-text",
     "g.xml:2:9", "a text ('abc') where a number is needed"},
    {"CaseOutOfRange", "", "<Gauge><Update>\n1 2 3 3 7 case 5 + (>L:seen)</Update></Gauge>", 5, "gauge-limit",
     "g.xml:2:11", "case index 7 outside 0 to 2"},
    {"MouseOutsideAClick", "", "<Gauge><Update>\n(M:X) 4 + (>L:seen)</Update></Gauge>", 4, "gauge-variable",
     "g.xml:2:1", "read outside a click"},
    {"UnknownClockVariable", "", "<Gauge><Update>\n(E:LOCAL TEA TIME, seconds) 2 + (>L:seen)</Update></Gauge>", 2,
     "gauge-variable", "g.xml:2:1", "the bench has no E:LOCAL TEA TIME"},
    {"RegisterBeyondTheLast", "", "<Gauge><Update>\n5 s60 (>L:seen)</Update></Gauge>", 5, "gauge-script",
     "g.xml:2:3", "register number above 49"},
    {"OperationLimit", "",
     "<Gauge><Update>\n:1 (L:n) 1 + (>L:n) g1</Update><Element><Value>1 (>L:seen)</Value></Element></Gauge>", 1,
     "gauge-limit", "g.xml:2:", "stopped after 1000000 operations"},
    {"ClickScript", "at u1 click 1\n", "<Gauge><Mouse><Click>+ 3 + (>L:seen)</Click></Mouse></Gauge>", 3,
     "gauge-stack", "g.xml:1:22", "stack underflow"},
};

class GaugeFaults : public XmlGaugeBench, public testing::WithParamInterface<GaugeFault> {};

TEST_P(GaugeFaults, RunToTheEndWithAFindingOrStopUnderStrict) {
    const GaugeFault& row = GetParam();
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const std::string scenario = std::string(row.scenario) + "end u2\n";
    RunRecord record;
    std::vector<std::string> errors;
    EXPECT_TRUE(RunGauges(scenario, {{"g.xml", row.gauge}}, record, errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_FALSE(record.stop.stopped) << record.stop.message;
    EXPECT_EQ(record.updates, 2);
    const simhost::VariableId seen = simhost::CheckVariable(record.variables, "seen");
    std::string all;
    for (const RunFinding& f : record.findings) all += f.place + ": " + f.message + " [" + f.code + "]\n";
    ASSERT_NE(seen, 0) << "nothing wrote L:seen\n" << all;
    EXPECT_EQ(simhost::VariableValue(record.variables, seen), row.seen);
    const RunFinding* found = nullptr;
    for (const RunFinding& f : record.findings) {
        if (f.code == row.code && f.place.rfind(row.place, 0) == 0) found = &f;
    }
    ASSERT_NE(found, nullptr) << all;
    EXPECT_NE(found->message.find(row.message), std::string::npos) << all;
    EXPECT_GE(found->count, 1) << all;
    EXPECT_EQ(record.findings.size(), 1u) << all; // one finding per place, however often it happened

    // Under --strict the first finding stops the run, with its place and code.
    RunRecord strict;
    errors.clear();
    EXPECT_FALSE(RunGauges(scenario, {{"g.xml", row.gauge}}, strict, errors, false, true));
    EXPECT_TRUE(strict.stop.stopped);
    EXPECT_NE(strict.stop.message.find(row.place), std::string::npos) << strict.stop.message;
    EXPECT_NE(strict.stop.message.find(std::string("[") + row.code + "]"), std::string::npos)
        << strict.stop.message;
    EXPECT_LT(strict.updates, 2);
}

INSTANTIATE_TEST_SUITE_P(XmlGauges, GaugeFaults, testing::ValuesIn(FAULTS),
                         [](const testing::TestParamInfo<GaugeFault>& info) {
                             return std::string(info.param.name);
                         });

// Each piece of advice a finding gives, followed: the gauge then reads what it means, with no finding.
// The aircraft answers: a click's key event moves the state a gauge's sound logic reads, the gear
// travels its transit, a scenario's key acts as a gauge's does, an unmodelled event is noted once.
TEST_F(XmlGaugeBench, KeyEventsMoveTheAircraftThatTheGaugesRead) {
    Tone("tone.wav", 0.5);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = R"(<Gauge><Update>
        (A:ELECTRICAL MASTER BATTERY, bool) if{ (L:beep, number) 0 == if{ 2 (>L:beep) } } els{ 0 (>L:beep) }
        (A:GEAR TOTAL PCT EXTENDED, percent) (>L:gear)
        (A:ELECTRICAL MAIN BUS VOLTAGE, volts) (>L:volts)
      </Update>
      <Mouse><Area Left="0" Top="0" Width="9" Height="9"><Tooltip>Battery</Tooltip>
        <Click>0 (&gt;K:TOGGLE_MASTER_BATTERY) 1 (&gt;K:TOGGLE_FLIGHT_DIRECTOR) 1 (&gt;K:TOGGLE_FLIGHT_DIRECTOR)</Click>
      </Area></Mouse></Gauge>)";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        RunGauges("model gear_transit 2\nset A:GEAR HANDLE POSITION 1\nset A:GEAR TOTAL PCT EXTENDED 100\n"
                  "at u1 expect slot beep silent\n"
                  "at 1s click \"Battery\"\nkey gear_up\nat 1.5s expect slot beep audible\nexpect volts == 24\n"
                  "at u35 expect gear > 49.99\nexpect gear < 50.01\nat 3s key toggle_master_battery\nat 3.5s "
                  "expect slot beep silent\n"
                  "expect gear == 0\nexpect volts == 0\nend 4s\n",
                  {{"g.xml", gauge}}, record, errors))
        << errors[0];
    for (const ExpectationResult& r : record.results) EXPECT_TRUE(r.passed) << r.expected << ", found " << r.found;
    EXPECT_EQ(std::count(record.warnings.begin(), record.warnings.end(),
                         "K:TOGGLE_FLIGHT_DIRECTOR: the bench does not model this event; it changed nothing"),
              1);
}

// A script with <Update Frequency="6"> runs six times a second, evenly spread; the gauge's other
// scripts at every update.
TEST_F(XmlGaugeBench, UpdateFrequencyRunsThatManyTimesASecond) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    struct Case {
        const char* frequency;
        double runs; // in 10 s
    };
    for (const Case& c : {Case{"6", 60}, Case{"1", 10}, Case{"18", 180}, Case{"50", 180}, Case{"0.5", 5}}) {
        SCOPED_TRACE(c.frequency);
        const std::string gauge = std::string("<Gauge><Update Frequency=\"") + c.frequency +
                                  "\">(L:runs, number) 1 + (>L:runs)</Update>"
                                  "<Element><Visible>(L:all, number) 1 + (>L:all) 1</Visible></Element></Gauge>";
        RunRecord record;
        std::vector<std::string> errors;
        ASSERT_TRUE(RunGauges("at u179 expect runs == " + NumberText(c.runs) + "\nexpect all == 180\nend 10s\n",
                              {{"g.xml", gauge}}, record, errors))
            << errors[0];
        for (const ExpectationResult& r : record.results)
            EXPECT_TRUE(r.passed) << r.expected << ", found " << r.found;
    }
}

// A ramp moves its variable one step at every update, whatever the model does meanwhile, and the
// model goes on from its end value; a hold keeps a variable where the scenario put it.
TEST_F(XmlGaugeBench, RampsStepEveryUpdateAndHoldsKeep) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = "<Gauge><Update>(A:PROP RPM:1, rpm) (>L:rpm) (A:GENERAL ENG RPM:1, rpm) (>L:eng)</Update>"
                        "</Gauge>";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunGauges("key ENGINE_AUTO_SHUTDOWN\nset A:GENERAL ENG RPM:1 1200 rpm\nhold A:GENERAL ENG RPM:1\n"
                          "at u2 set A:PROP RPM:1 0 rpm\nramp A:PROP RPM:1 1800 rpm over 1s\nat u20 expect rpm == "
                          "1800\nexpect eng == 1200\n"
                          "at u21 expect rpm < 1800\nend 2s\n",
                          {{"g.xml", gauge}}, record, errors))
        << errors[0];
    for (const ExpectationResult& r : record.results) EXPECT_TRUE(r.passed) << r.expected << ", found " << r.found;
    std::vector<double> steps;
    for (const simhost::VariableChange* c : Changes(record, "rpm"))
        if (c->update >= 3 && c->update <= 20) steps.push_back(c->newValue - c->oldValue);
    ASSERT_EQ(steps.size(), 18u);
    for (double step : steps) EXPECT_NEAR(step, 100, 1e-6);
}

struct FollowedHint {
    const char* name;
    const char* scenario;
    const char* gauge;
    double seen;
};

const FollowedHint HINTS[] = {
    // "or set it in percent in the scenario if that is what it holds"
    {"SetItInPercent", "at u0 set A:GEAR POSITION 100 percent\n",
     "<Gauge><Update>(A:GEAR POSITION, percent) (>L:seen)</Update></Gauge>", 100},
    // "read it in number, ..." (the units of the variable's own dimension)
    {"ReadItInItsOwnUnit", "at u0 set A:GEAR POSITION 2\n",
     "<Gauge><Update>(A:GEAR POSITION, number) (>L:seen)</Update></Gauge>", 2},
    // "unknown unit 'precent' (nearest known: percent, ...)"
    {"TheNearestKnownUnit", "at u0 set A:GEAR TOTAL PCT EXTENDED 50 percent\n",
     "<Gauge><Update>(A:GEAR TOTAL PCT EXTENDED, percent) (>L:seen)</Update></Gauge>", 50},
    // "a variable takes one unit, as (A:INDICATED ALTITUDE, feet)"
    {"OneUnit", "at u0 set A:INDICATED ALTITUDE 1000 feet\n",
     "<Gauge><Update>(A:INDICATED ALTITUDE, feet) (>L:seen)</Update></Gauge>", 1000},
    // "write the unit, as (A:NAME, bool)"
    {"WriteTheUnit", "at u0 set A:LIGHT LANDING 1\n",
     "<Gauge><Update>(A:LIGHT LANDING, bool) (>L:seen)</Update></Gauge>", 1},
};

class FollowedHints : public XmlGaugeBench, public testing::WithParamInterface<FollowedHint> {};

TEST_P(FollowedHints, LeaveNoFinding) {
    const FollowedHint& row = GetParam();
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        RunGauges(std::string(row.scenario) + "end u2\n", {{"g.xml", row.gauge}}, record, errors, false, true))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(record.findings.empty()) << record.findings.front().message;
    const simhost::VariableId seen = simhost::CheckVariable(record.variables, "seen");
    ASSERT_NE(seen, 0);
    EXPECT_EQ(simhost::VariableValue(record.variables, seen), row.seen);
}

INSTANTIATE_TEST_SUITE_P(XmlGauges, FollowedHints, testing::ValuesIn(HINTS),
                         [](const testing::TestParamInfo<FollowedHint>& info) {
                             return std::string(info.param.name);
                         });

// What the simulator's own gauges write and the simulator runs without a fault: no finding either.
const FollowedHint ACCEPTED[] = {
    // The G1000's "(A:ATC TYPE, string) uc 'CESSNA' scmp": a text, '' when the scenario did not set it.
    {"StringUnitReadsAText", "",
     "<Gauge><Update>(A:ATC TYPE, string) uc 'CESSNA' scmp 0 == if{ 1 } els{ 2 } (>L:seen)</Update></Gauge>", 2},
    {"StringUnitOfANumberSet", "at u0 set A:ATC FLIGHT NUMBER 123\n",
     "<Gauge><Update>(A:ATC FLIGHT NUMBER, string) slen (>L:seen)</Update></Gauge>", 3},
    // The GPS's "%(l3 ++ sp3)" before plain text, and "%(...)" before the next "%(" on its own line.
    {"GaugeStringScriptBeforeText", "",
     "<Gauge><Element><String>%(3 (>L:seen))\n%((L:seen) 4 + (>L:seen))\nEnroute</String></Element></Gauge>", 7},
    // The GPS's "(C:fs9gps:WaypointAirportCity) uc": a module's variable the scenario did not set is
    // '' as a text and 0 as a number.
    {"ModuleVariableAsTextOrNumber", "",
     "<Gauge><Update>(C:fs9gps:WaypointAirportCity) uc slen (C:fs9gps:WaypointsNumber) 5 + + (>L:seen)</Update>"
     "</Gauge>",
     5},
    {"FrequencyAdfBcd32", "at u0 set A:ADF ACTIVE FREQUENCY:1 345.5 khz\n",
     "<Gauge><Update>(A:ADF ACTIVE FREQUENCY:1, Frequency ADF BCD32) (>L:seen)</Update></Gauge>", 0x00345500},
};

INSTANTIATE_TEST_SUITE_P(SimulatorAccepts, FollowedHints, testing::ValuesIn(ACCEPTED),
                         [](const testing::TestParamInfo<FollowedHint>& info) {
                             return std::string(info.param.name);
                         });

// A gauge of real size with several faults, shown in two windows (the 2D panel and the virtual
// cockpit): the run reaches its end and lists each fault once, with how often it happened.
TEST_F(XmlGaugeBench, ARealSizeGaugeWithSeveralFaultsRunsToItsEndAndListsEachOnce) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = R"(<Gauge Name="Gear" Version="1.0">
  <Macro Name="Down">(A:GEAR POSITION, percent) 99 &gt;</Macro>
  <Macro Name="Skip">g1 1 (&gt;L:never) :1</Macro>
  <Update>
    @Down if{ 1 (&gt;L:gear_down) } els{ 0 (&gt;L:gear_down) }
    @Skip @Skip
    (L:gear_down) (L:count) / (&gt;L:ratio)
  </Update>
  <Element>
    <Value>(A:FUEL TOTAL QUANTITY, gph) (&gt;L:flow) }</Value>
  </Element>
  <Element>
    <Value>(L:gear_down) if{ 1 (&gt;L:beep) } g9</Value>
  </Element>
  <Mouse>
    <Area Left="0" Top="0" Width="10" Height="10">
      <Tooltip>Horn</Tooltip>
      <Click Kind="LeftSingle">@Nope (L:beep) ! (&gt;L:beep)</Click>
    </Area>
  </Mouse>
</Gauge>
)";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunGauges("at u0 set A:GEAR POSITION 2\nat 1s click Horn in vc.xml\nat 2s expect beep == 1\n"
                          "end 3s\n",
                          {{"g.xml", gauge}, {"vc.xml", gauge}}, record, errors))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_FALSE(record.stop.stopped);
    EXPECT_EQ(record.updates, 54);
    EXPECT_TRUE(AllPassed(record));
    std::vector<std::string> found;
    for (const RunFinding& f : record.findings) found.push_back(f.place + " " + f.code);
    const std::vector<std::string> expected = {
        // In the gauges' text, for each file once.
        "g.xml:3:41 gauge-label",
        "g.xml:10:54 gauge-block",
        "g.xml:13:47 gauge-label",
        "g.xml:18:32 gauge-macro",
        "vc.xml:3:41 gauge-label",
        "vc.xml:10:54 gauge-block",
        "vc.xml:13:47 gauge-label",
        "vc.xml:18:32 gauge-macro",
        // As they happen.
        "g.xml:2:22 gauge-unit",
        "g.xml:7:29 gauge-divide",
        "vc.xml:2:22 gauge-unit",
        "vc.xml:7:29 gauge-divide",
    };
    std::vector<std::string> sortedFound = found, sortedExpected = expected;
    std::sort(sortedFound.begin(), sortedFound.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedFound, sortedExpected);
    for (const RunFinding& f : record.findings)
        if (!f.atLoad) {
            EXPECT_EQ(f.count, 54) << f.place;
        }
}

// One gauge file listed in the 2D panel and again in the virtual cockpit: each of its faults and
// notes is said once.
TEST_F(XmlGaugeBench, OneGaugeFileInTwoWindowsIsSaidOnce) {
    Tone("tone.wav", 0.1);
    Write("test.ini", ONE_SLOT_INI);
    const char* gauge = "<Gauge><Keys/><Update>\nfrob 1 0 / (>L:x)</Update></Gauge>";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunGauges("end u3\n", {{"g.xml", gauge}, {"g.xml", gauge}}, record, errors));
    std::vector<std::string> found;
    for (const RunFinding& f : record.findings) found.push_back(f.place + " " + f.code);
    EXPECT_EQ(found, (std::vector<std::string>{"g.xml:2:1 gauge-script", "g.xml:2:10 gauge-divide"}));
    EXPECT_EQ(record.findings[1].count, 6); // 3 updates, 2 windows
    EXPECT_EQ(std::count_if(record.warnings.begin(), record.warnings.end(),
                            [](const std::string& w) { return w.find("<Keys>") != std::string::npos; }),
              1);
}

} // namespace
} // namespace gaugebench
