// Coverage of a run: small gauges whose branches are known, run through the bench with the module,
// with the counts exact (each if{ either way, each case arm, quits, sound writes, key events, clicks,
// the slots' commands); the lines marked; the lcov tracefile; a gauge of a CAB file named by its
// member; and a table of near-copies counted through the gauge layer alone.
#include <nlohmann/json.hpp>

#include "bench_fixture.h"
#include "gaugebench/coverage/coverage.h"
#include "gaugebench/outputs/outputs.h"
#include "script/test_env.h"

namespace gaugebench {
namespace {

const char* TWO_SLOT_INI = "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./tone.wav\nSound01=./tone.wav\n"
                           "[LVars]\nLvar00=beep\nLvar01=horn\n";

// Line by line: 3 counts x up from 1 at every update; 4 loops beep (pan -10) and sends a key event
// while x < 5, else stops it; 5 a case over three values whose index the script computes; 6 and 7 a
// branch never taken, with a sound write, a case and a quit behind it; 10 a tooltip's script (not
// run by the bench); 11 a click for two kinds.
const char* BRANCHES_GAUGE = R"(<Gauge Name="Branches" Version="1.0">
<Update>
(L:x, number) 1 + (>L:x, number)
(L:x, number) 5 &lt; if{ -1002 (>L:beep, number) (>K:PITOT_HEAT_TOGGLE) } els{ 0 (>L:beep, number) }
7 8 9 3 (L:x, number) 7 &lt; (L:x, number) 12 &lt; + case (>L:arm, number)
(L:x, number) 100 &gt; if{
 1 (>L:horn, number) 10 20 2 (L:x, number) case (>L:never, number) quit }
</Update><Mouse>
<Area Left="0" Top="0" Width="10" Height="10">
<Tooltip>Speed %((L:x, number) 2 *)%!d!</Tooltip>
<Click Kind="LeftSingle+RightSingle">(M:Event) 'LeftSingle' scmp 0 == if{ 1 (>L:left, number) } els{ 1 (>L:right, number) }</Click>
</Area></Mouse>
</Gauge>
)";

// One second: 18 updates, x from 1 to 18; two left clicks.
const char* BRANCHES_SCENARIO = "end 1s\nat 0.5s click 1\nat 0.7s click 1\n";

class CoverageRun : public BenchTest {
protected:
    void RunBranches(RunRecord& record) {
        Tone("tone.wav", 0.5);
        Write("test.ini", TWO_SLOT_INI);
        Write("branches.xml", BRANCHES_GAUGE);
        std::vector<std::string> errors;
        ASSERT_TRUE(Run(BRANCHES_SCENARIO, record, errors, {{Path("branches.xml"), "branches.xml", false}}))
            << errors[0];
        ASSERT_TRUE(record.coverage.counted);
        ASSERT_EQ(record.coverage.gauges.size(), 1u);
    }

    static const CoverageBranch& BranchAt(const GaugeCoverage& g, std::int32_t line) {
        for (const CoverageBranch& b : g.branches)
            if (b.line == line) return b;
        static const CoverageBranch none;
        ADD_FAILURE() << "no branch point on line " << line;
        return none;
    }

    static const CoverageLine* LineAt(const GaugeCoverage& g, std::int32_t line) {
        for (const CoverageLine& l : g.lines)
            if (l.line == line) return &l;
        return nullptr;
    }
};

TEST_F(CoverageRun, CountsEveryBranchEitherWayEachCaseArmAndQuitExactly) {
    RunRecord record;
    RunBranches(record);
    const GaugeCoverage& g = record.coverage.gauges[0];
    EXPECT_EQ(g.path, Path("branches.xml"));
    // x < 5 holds for x = 1..4; x > 100 never.
    EXPECT_EQ(BranchAt(g, 4).taken, (std::vector<std::uint64_t>{4, 14}));
    EXPECT_EQ(BranchAt(g, 6).taken, (std::vector<std::uint64_t>{0, 18}));
    // The index (x < 7) + (x < 12): 0 for x = 12..18, 1 for 7..11, 2 for 1..6.
    EXPECT_TRUE(BranchAt(g, 5).isCase);
    EXPECT_EQ(BranchAt(g, 5).taken, (std::vector<std::uint64_t>{7, 5, 6}));
    // Never reached: its two values as written.
    EXPECT_FALSE(BranchAt(g, 7).reached);
    EXPECT_EQ(BranchAt(g, 7).taken, (std::vector<std::uint64_t>{0, 0}));
    // The click: two left clicks, the if{ true both times.
    EXPECT_EQ(BranchAt(g, 11).taken, (std::vector<std::uint64_t>{2, 0}));
    EXPECT_EQ(g.branchCount, 11);
    EXPECT_EQ(g.branchesTaken, 7);
}

TEST_F(CoverageRun, MarksEachScriptLineByWhatRanOnIt) {
    RunRecord record;
    RunBranches(record);
    const GaugeCoverage& g = record.coverage.gauges[0];
    struct Expected {
        std::int32_t line;
        LineMark mark;
        std::uint64_t hits;
    };
    for (const Expected& e :
         {Expected{3, LineMark::Ran, 18}, Expected{4, LineMark::Ran, 18}, Expected{5, LineMark::Ran, 18},
          Expected{6, LineMark::OneWay, 18}, Expected{7, LineMark::Never, 0}, Expected{10, LineMark::NotRun, 0},
          Expected{11, LineMark::OneWay, 2}}) {
        const CoverageLine* line = LineAt(g, e.line);
        ASSERT_NE(line, nullptr) << "line " << e.line;
        EXPECT_EQ(line->mark, e.mark) << "line " << e.line << ": " << LineMarkName(line->mark);
        EXPECT_EQ(line->hits, e.hits) << "line " << e.line;
    }
    // Lines without a script are not marked.
    EXPECT_EQ(LineAt(g, 1), nullptr);
    EXPECT_EQ(LineAt(g, 8), nullptr);
    EXPECT_EQ(g.notRunCount, 1);
    ASSERT_GE(g.source.size(), 13u);
    EXPECT_EQ(g.source[2], "(L:x, number) 1 + (>L:x, number)");
}

TEST_F(CoverageRun, CountsSoundWritesKeyEventsQuitsAndClickKinds) {
    RunRecord record;
    RunBranches(record);
    const GaugeCoverage& g = record.coverage.gauges[0];
    struct Expected {
        PointKind kind;
        std::int32_t line;
        std::string name;
        std::int32_t slot;
        std::uint64_t count;
    };
    const std::vector<Expected> expected = {{PointKind::SoundWrite, 4, "L:beep", 0, 4},
                                            {PointKind::KeyEvent, 4, "K:PITOT_HEAT_TOGGLE", -1, 4},
                                            {PointKind::SoundWrite, 4, "L:beep", 0, 14},
                                            {PointKind::SoundWrite, 7, "L:horn", 1, 0},
                                            {PointKind::Quit, 7, "quit", -1, 0}};
    ASSERT_EQ(g.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g.points[i].kind, expected[i].kind) << i;
        EXPECT_EQ(g.points[i].line, expected[i].line) << i;
        EXPECT_EQ(g.points[i].name, expected[i].name) << i;
        EXPECT_EQ(g.points[i].slot, expected[i].slot) << i;
        EXPECT_EQ(g.points[i].count, expected[i].count) << i;
        EXPECT_FALSE(g.points[i].notRun) << i;
    }
    ASSERT_EQ(g.clicks.size(), 2u);
    EXPECT_EQ(g.clicks[0].kind, "LeftSingle");
    EXPECT_EQ(g.clicks[0].count, 2u);
    EXPECT_EQ(g.clicks[1].kind, "RightSingle");
    EXPECT_EQ(g.clicks[1].count, 0u);
}

TEST_F(CoverageRun, CountsTheCommandsEachSlotReceivedAndTheSlotsNeverCommanded) {
    RunRecord record;
    RunBranches(record);
    ASSERT_EQ(record.coverage.slots.size(), 2u);
    const SlotCoverage& beep = record.coverage.slots[0];
    EXPECT_EQ(beep.variable, "beep");
    EXPECT_TRUE(beep.commanded);
    // A loop with a pan at the first update, a stop when x reaches 5; the same word again is no new command.
    EXPECT_EQ(beep.commands.given[2], 1u);
    EXPECT_EQ(beep.commands.given[0], 1u);
    EXPECT_EQ(beep.commands.given[1], 0u);
    EXPECT_EQ(beep.commands.panned, 1u);
    EXPECT_EQ(beep.commands.firstUpdate, 0);
    const SlotCoverage& horn = record.coverage.slots[1];
    EXPECT_EQ(horn.variable, "horn");
    EXPECT_FALSE(horn.commanded);
}

TEST_F(CoverageRun, LcovTraceHasTheGaugeFilesOwnLines) {
    RunRecord record;
    RunBranches(record);
    const std::string trace = LcovTrace(record.coverage, "branch test");
    EXPECT_EQ(trace.rfind("TN:branch_test\nSF:" + Path("branches.xml") + "\n", 0), 0u) << trace;
    for (const char* line :
         {"\nBRDA:4,0,0,4\n", "\nBRDA:4,0,1,14\n", "\nBRDA:5,0,0,7\n", "\nBRDA:5,0,2,6\n", "\nBRDA:6,0,0,0\n",
          "\nBRDA:7,0,0,-\n", "\nBRDA:7,0,1,-\n", "\nBRF:11\nBRH:7\n", "\nDA:3,18\n", "\nDA:7,0\n", "\nDA:11,2\n",
          "\nFN:3,Update_line_3\n", "\nFNDA:18,Update_line_3\n", "\nend_of_record\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << " in\n" << trace;
    // The tooltip's script is not run by the bench: neither covered nor missed.
    EXPECT_EQ(trace.find("\nDA:10,"), std::string::npos) << trace;
}

TEST_F(CoverageRun, ReportAndJsonCarryTheCoverage) {
    RunRecord record;
    RunBranches(record);
    const std::string html = ReportHtml(record, "");
    const std::size_t section = html.find("<h2>Coverage</h2>");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(html.find("<td>7 of 11 (64 %)</td>", section), std::string::npos);
    // The sound write that never ran comes before those that did.
    const std::size_t horn = html.find("<td>L:horn</td>", section);
    const std::size_t beep = html.find("<td>L:beep</td>", section);
    ASSERT_NE(horn, std::string::npos);
    EXPECT_LT(horn, beep);
    EXPECT_NE(html.find("never commanded: 1 (horn)", section), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"notrun\" title=\"not run by the bench\"><td>10</td>", section),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"oneway\" title=\"one way only\"><td>6</td>", section), std::string::npos);

    const nlohmann::json doc = nlohmann::json::parse(RunJson(record, {}));
    const nlohmann::json& gauge = doc["coverage"]["gauges"][0];
    EXPECT_EQ(gauge["branchCount"], 11);
    EXPECT_EQ(gauge["branchesTaken"], 7);
    EXPECT_EQ(gauge["branches"][0]["taken"], nlohmann::json({4, 14}));
    EXPECT_EQ(doc["coverage"]["slots"][1]["commanded"], false);
    EXPECT_EQ(doc["coverage"]["slots"][0]["commands"]["loop"], 1);
}

TEST_F(CoverageRun, TurnedOffItCountsNothing) {
    Tone("tone.wav", 0.5);
    Write("test.ini", TWO_SLOT_INI);
    Write("branches.xml", BRANCHES_GAUGE);
    const ParsedScenario parsed = ParseScenario(BRANCHES_SCENARIO, "test.scn");
    RunOptions options;
    options.modulePath = SG_MODULE_PATH;
    options.parameters = "./test.ini";
    options.root = folder.string();
    options.gauges = {{Path("branches.xml"), "branches.xml", false}};
    options.coverage = false;
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunScenario(parsed.scenario, options, record, errors)) << errors[0];
    EXPECT_FALSE(record.coverage.counted);
    EXPECT_TRUE(record.coverage.gauges.empty());
    EXPECT_EQ(CoverageHtml(record.coverage), "");
    EXPECT_TRUE(nlohmann::json::parse(RunJson(record, {}))["coverage"].is_null());
}

// A gauge shown in two windows is one file: its counts are added.
TEST_F(CoverageRun, AGaugeInTwoWindowsIsOneFileWithTheCountsAdded) {
    Tone("tone.wav", 0.5);
    Write("test.ini", TWO_SLOT_INI);
    Write("g.xml", "<Gauge><Update>(L:x, number) 9 &lt; if{ 1 (>L:x, number) }</Update></Gauge>");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("end 1s\n", record, errors, {{Path("g.xml"), "g.xml", false}, {Path("g.xml"), "g.xml", true}}))
        << errors[0];
    ASSERT_EQ(record.coverage.gauges.size(), 1u);
    EXPECT_EQ(record.coverage.gauges[0].branches[0].taken, (std::vector<std::uint64_t>{36, 0}));
}

// A gauge of a CAB file is named for lcov by the CAB's path with the member's name after it.
TEST_F(CoverageRun, ACabGaugeIsNamedByTheCabAndItsMember) {
    Tone("tone.wav", 0.5);
    Write("test.ini", TWO_SLOT_INI);
    const std::string cab = Path("Panel/Bundle.CAB");
    GaugeFileOption inside{cab,
                           "bundle!inside",
                           false,
                           "",
                           true,
                           "<Gauge>\n<Update>\n1 if{ 2 (>L:beep, number) }\n</Update>\n</Gauge>\n",
                           "Bundle.CAB:inside.xml"};
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("end 1s\n", record, errors, {inside})) << errors[0];
    ASSERT_EQ(record.coverage.gauges.size(), 1u);
    const GaugeCoverage& g = record.coverage.gauges[0];
    EXPECT_EQ(g.file, "Bundle.CAB:inside.xml");
    EXPECT_EQ(g.path, cab + "/inside.xml");
    EXPECT_EQ(g.branches[0].line, 3);
    EXPECT_NE(LcovTrace(record.coverage, "cab").find("\nSF:" + cab + "/inside.xml\nFN:3,Update_line_3\n"),
              std::string::npos);
    EXPECT_EQ(g.points[0].count, 18u);
}

// Near-copies of one update script, counted through the gauge layer alone over `runs` updates: the
// first branch point's ways, and the line's mark.
struct BranchCase {
    const char* name;
    const char* script;
    std::vector<std::uint64_t> taken;
    LineMark mark;
};

class CoverageTable : public testing::TestWithParam<BranchCase> {};

TEST_P(CoverageTable, CountsTheFirstBranchPoint) {
    const BranchCase& c = GetParam();
    xmlgauge::Gauge gauge;
    xmlgauge::ScriptError error;
    ASSERT_TRUE(xmlgauge::ParseGauge(std::string("<Gauge><Update>") + c.script + "</Update></Gauge>", "t.xml",
                                     gauge, error))
        << error.Describe();
    xmlgauge::StartCounting(gauge);
    xmlgauge_test::TestStore store;
    const xmlgauge::ScriptEnv env = store.Env();
    std::vector<xmlgauge::ScriptError> faults;
    for (int update = 0; update < 6; ++update) xmlgauge::RunGaugeUpdate(gauge, env, faults);
    const GaugeCoverage g = GaugeCoverageOf(gauge, "t.xml", {"beep"});
    ASSERT_FALSE(g.branches.empty());
    EXPECT_EQ(g.branches[0].taken, c.taken);
    ASSERT_FALSE(g.lines.empty());
    EXPECT_EQ(g.lines[0].mark, c.mark) << LineMarkName(g.lines[0].mark);
}

INSTANTIATE_TEST_SUITE_P(
    NearCopies, CoverageTable,
    testing::Values(
        BranchCase{"AlwaysTrue", "1 if{ 2 (>L:beep, number) }", {6, 0}, LineMark::OneWay},
        BranchCase{"AlwaysFalse", "0 if{ 2 (>L:beep, number) }", {0, 6}, LineMark::OneWay},
        BranchCase{"EveryOther",
                   "(L:n, number) ++ d (>L:n, number) 2 % if{ 2 (>L:beep, number) }",
                   {3, 3},
                   LineMark::Ran},
        BranchCase{
            "ElseTaken", "(L:n, number) ++ d (>L:n, number) 3 &gt; if{ 1 } els{ 0 } p", {3, 3}, LineMark::Ran},
        BranchCase{
            "CaseEveryArm", "1 2 3 3 (L:n, number) ++ d (>L:n, number) 3 % case p", {2, 2, 2}, LineMark::Ran},
        BranchCase{"CaseOneArm", "1 2 3 3 0 case p", {6, 0, 0}, LineMark::OneWay},
        BranchCase{"CaseOutsideCountsNoArm", "1 2 2 5 case p", {0, 0}, LineMark::OneWay},
        BranchCase{"AfterQuitNever", "quit 1 if{ 2 (>L:beep, number) }", {0, 0}, LineMark::OneWay}),
    [](const testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace gaugebench
