// The starter scenario's construction: for each kind of slot (a file that plays, one that is missing,
// cut short or unplayable, a long one, one at 0 %, one a gauge drives, one sharing a variable), what
// the scenario commands and expects, read back through the scenario parser; and its head's paths.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaugebench/scenario/scenario.h"
#include "gaugebench/scenario/starter_scenario.h"

namespace gaugebench {
namespace {

struct StarterRow {
    const char* name;
    StarterSlot slot;
    const char* gaugeXml;                // a panel gauge beside the slot, or null
    std::vector<const char*> expected;   // expectations the scenario holds, as written
    std::vector<const char*> unexpected; // ones it must not hold
    const char* note;                    // in the notes, or null
};

// A row by its name in the test's output.
void PrintTo(const StarterRow& row, std::ostream* os) { *os << row.name; }

std::vector<std::string> ExpectationTexts(const Scenario& scenario) {
    std::vector<std::string> texts;
    for (const Expectation& e : scenario.expectations) texts.push_back(e.text);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

StarterInput OneSlot(const StarterRow& row) {
    StarterInput input;
    input.iniPath = "./Gauges/test.ini";
    input.head = {"/sim", "/sim", "./Gauges/test.ini", true, false, "", "", {}};
    input.slots.push_back(row.slot);
    input.errorFlag = 5;
    input.stopVariable = "stop_all";
    input.moduleVariables = {row.slot.variable, "stop_all"};
    if (row.gaugeXml != nullptr) {
        StarterGauge g;
        xmlgauge::ScriptError problem;
        EXPECT_TRUE(xmlgauge::ParseGauge(row.gaugeXml, "g.xml", g.gauge, problem)) << problem.Describe();
        g.label = g.clickName = "g.xml";
        input.gauges.push_back(std::move(g));
    }
    return input;
}

class StarterSlots : public testing::TestWithParam<StarterRow> {};

TEST_P(StarterSlots, ExpectWhatTheModuleDoesWithTheFile) {
    const StarterRow& row = GetParam();
    const StarterScenario starter = WriteStarterScenario(OneSlot(row));
    ASSERT_TRUE(starter.written);
    const ParsedScenario parsed = ParseScenario(starter.text, "starter.scn");
    ASSERT_TRUE(parsed.errors.empty()) << FormatScenarioError("starter.scn", parsed.errors[0]) << "\n"
                                       << starter.text;
    const std::vector<std::string> texts = ExpectationTexts(parsed.scenario);
    for (const char* e : row.expected) EXPECT_TRUE(Has(texts, e)) << e << "\n" << starter.text;
    for (const char* e : row.unexpected) EXPECT_FALSE(Has(texts, e)) << e << "\n" << starter.text;
    if (row.note != nullptr) {
        const bool said = std::any_of(starter.notes.begin(), starter.notes.end(),
                                      [&](const std::string& n) { return n.find(row.note) != std::string::npos; });
        EXPECT_TRUE(said) << row.note;
    }
    // The scenario runs past its last event and expectation.
    for (const ScenarioEvent& e : parsed.scenario.events) EXPECT_LT(e.update, parsed.scenario.endUpdate);
}

const StarterSlot PLAYS{0, "beep", "./s/beep.wav", "16-bit mono", StarterSound::Plays, 0.5, 100};

StarterSlot With(StarterSlot slot, StarterSound sound, double seconds, double volume) {
    slot.sound = sound;
    slot.seconds = seconds;
    slot.volumePercent = volume;
    return slot;
}

const StarterRow ROWS[] = {
    {"Plays",
     PLAYS,
     nullptr,
     {"expect slot beep audible", "expect beep == 2", "expect slot beep silent"},
     {},
     nullptr},
    {"MissingFileWritesErrorFlag",
     With(PLAYS, StarterSound::Missing, 0, 100),
     nullptr,
     {"expect beep == 5", "expect slot beep silent"},
     {"expect slot beep audible"},
     "cannot be opened"},
    {"UnplayableFileStaysSilent",
     With(PLAYS, StarterSound::Unplayable, 0, 100),
     nullptr,
     {"expect beep == 0", "expect slot beep silent"},
     {"expect slot beep audible"},
     "expects the slot silent"},
    {"TruncatedFileOnlyEnds",
     With(PLAYS, StarterSound::Truncated, 0.5, 100),
     nullptr,
     {"expect beep == 0"},
     {"expect slot beep audible", "expect slot beep silent"},
     "warning: slot 0"},
    {"ZeroVolumePlaysInSilence",
     With(PLAYS, StarterSound::Plays, 0.5, 0),
     nullptr,
     {"expect slot beep silent"},
     {"expect slot beep audible"},
     nullptr},
    {"GaugeWritingTheVariableLeavesTheSlotOut",
     PLAYS,
     "<Gauge Name=\"g\" Version=\"1.0\"><Update>0 (&gt;L:beep)</Update></Gauge>",
     {},
     {"expect slot beep audible", "expect beep == 2"},
     "g.xml writes its variable at every update"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, StarterSlots, testing::ValuesIn(ROWS),
                         [](const testing::TestParamInfo<StarterRow>& info) { return info.param.name; });

// A long one-shot is stopped rather than waited for: the scenario stays short.
TEST(StarterScenario, StopsALongOneShotAfterASecond) {
    StarterRow row{"Long", With(PLAYS, StarterSound::Plays, 600, 100), nullptr, {}, {}, nullptr};
    const ParsedScenario parsed = ParseScenario(WriteStarterScenario(OneSlot(row)).text, "starter.scn");
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_LT(parsed.scenario.endUpdate, 20 * UPDATES_PER_SECOND);
}

// A second slot on the same variable is left out: the first one's commands drive both.
TEST(StarterScenario, LeavesOutASlotSharingAnEarlierOnesVariable) {
    StarterRow row{"Shared", PLAYS, nullptr, {}, {}, nullptr};
    StarterInput input = OneSlot(row);
    StarterSlot second = PLAYS;
    second.index = 1;
    input.slots.push_back(second);
    const StarterScenario starter = WriteStarterScenario(input);
    EXPECT_NE(starter.text.find("Slot 1 (beep) is left out"), std::string::npos) << starter.text;
    EXPECT_EQ(std::count_if(starter.notes.begin(), starter.notes.end(),
                            [](const std::string& n) { return n.find("slot 1 left out") != std::string::npos; }),
              1);
}

// The head names paths from the scenario's folder, and an aircraft's INI only when the author gave it.
TEST(StarterScenario, HeadNamesPathsFromTheScenariosFolder) {
    StarterRow row{"Head", PLAYS, nullptr, {}, {}, nullptr};
    StarterInput input = OneSlot(row);
    input.head = {"/work/scn", "/work/sim", "./Gauges/test.ini", false, true, "/work/sim/SimObjects/A", "", {}};
    const ParsedScenario parsed = ParseScenario(WriteStarterScenario(input).text, "starter.scn");
    ASSERT_TRUE(parsed.errors.empty());
    EXPECT_EQ(parsed.scenario.root, "../sim");
    EXPECT_EQ(parsed.scenario.aircraft, "../sim/SimObjects/A");
    EXPECT_FALSE(parsed.scenario.hasParameters);
    input.head.namesIni = true;
    EXPECT_TRUE(ParseScenario(WriteStarterScenario(input).text, "starter.scn").scenario.hasParameters);
}

// A name the scenario format cannot hold stops the starter with the reason.
TEST(StarterScenario, RefusesAnIniPathWithAQuote) {
    StarterRow row{"Quote", PLAYS, nullptr, {}, {}, nullptr};
    StarterInput input = OneSlot(row);
    input.head.parameters = "./Gauges/a\"b.ini";
    const StarterScenario starter = WriteStarterScenario(input);
    EXPECT_FALSE(starter.written);
    ASSERT_FALSE(starter.notes.empty());
    EXPECT_NE(starter.notes[0].find("nothing written"), std::string::npos);
}

} // namespace
} // namespace gaugebench
