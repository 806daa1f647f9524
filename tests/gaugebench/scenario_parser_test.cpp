// The scenario format: tables of lines that must parse to a given event or expectation, and of lines
// that must be refused at a given line and column with a message that names the problem.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "gaugebench/scenario/scenario.h"

namespace gaugebench {
namespace {

// One command line and the single event it must give. variable, value, keyId and keyValue are all
// compared exactly, so the empty strings and zeros are expectations too.
struct GoodEvent {
    const char* text;
    std::int32_t update;
    EventKind kind;
    const char* variable;
    double value;
    std::uint32_t keyId;
    std::uint32_t keyValue;
};

// There are 18 updates per second: 1s is 18, 2.5s is 45 and 500ms is 9. "uN" names update N
// directly, and a line without "at" runs at update 0. Sound key events fill keyId and keyValue and
// leave variable empty, and a bare number such as 65552 (0x10010) is taken as the id. Aircraft key
// events instead keep their name, upper-cased and without "KEY_", in variable with the argument in
// value. "show" and "hide" become 1 and 0. Blanks inside an A: name collapse to one, and a quoted
// name is trimmed.
const GoodEvent GOOD_EVENTS[] = {
    {"at 0 set engine 2", 0, EventKind::SetVariable, "engine", 2, 0, 0},
    {"at 2.5s set qov_xml_id_03 -300001", 45, EventKind::SetVariable, "qov_xml_id_03", -300001, 0, 0},
    {"at 500ms set v +1.5", 9, EventKind::SetVariable, "v", 1.5, 0, 0},
    {"at 0.1 set v 1e30", 2, EventKind::SetVariable, "v", 1e30, 0, 0}, // 1.8 updates: the next one
    {"at u45 set v -0.25", 45, EventKind::SetVariable, "v", -0.25, 0, 0},
    {"set v 3", 0, EventKind::SetVariable, "v", 3, 0, 0},
    {"at 1s key sound_off", 18, EventKind::KeyEvent, "", 0, 0x1020F, 0},
    {"at 1s key sound_on", 18, EventKind::KeyEvent, "", 0, 0x1020E, 0},
    {"at 1s key sound_toggle", 18, EventKind::KeyEvent, "", 0, 0x10010, 0},
    {"at 1s key sound_set 5", 18, EventKind::KeyEvent, "", 0, 0x1009C, 5},
    {"at 1s key 0x10001 7", 18, EventKind::KeyEvent, "", 0, 0x10001, 7},
    {"at 1s key 65552", 18, EventKind::KeyEvent, "", 0, 0x10010, 0},
    {"at 2s pause", 36, EventKind::Pause, "", 0, 0, 0},
    {"at 2s resume # with a comment", 36, EventKind::Resume, "", 0, 0, 0},
    {"at 2s window show", 36, EventKind::Window, "", 1, 0, 0},
    {"at 2s window hide", 36, EventKind::Window, "", 0, 0, 0},
    {"at 2s window -3", 36, EventKind::Window, "", -3, 0, 0},
    {"\tat\t1s\tset\tv\t1\r", 18, EventKind::SetVariable, "v", 1, 0, 0},
    // A: variables for XML gauges: the name may hold blanks and is kept in upper case.
    {"at 1s set A:GEAR POSITION 50", 18, EventKind::SetSimVariable, "GEAR POSITION", 50, 0, 0},
    {"set a:general  eng combustion:1 1", 0, EventKind::SetSimVariable, "GENERAL ENG COMBUSTION:1", 1, 0, 0},
    {"set \"A: Light Strobe \" -2.5", 0, EventKind::SetSimVariable, "LIGHT STROBE", -2.5, 0, 0},
    {"at 2s click 3", 36, EventKind::Click, "3", 0, 0, 0},
    {"at 2s click \"Gear lever\" RightSingle in panel/gear.xml", 36, EventKind::Click, "Gear lever", 0, 0, 0},
    // Key events of the aircraft by name, in any letter case and with "KEY_", with any number as argument;
    // the sound events by name in any case.
    {"at 1s key TOGGLE_MASTER_BATTERY", 18, EventKind::KeyEvent, "TOGGLE_MASTER_BATTERY", 0, 0, 0},
    {"key throttle_set 16383", 0, EventKind::KeyEvent, "THROTTLE_SET", 16383, 0, 0},
    {"key KEY_ELEVATOR_TRIM_SET -90.5", 0, EventKind::KeyEvent, "ELEVATOR_TRIM_SET", -90.5, 0, 0},
    {"key COM_RADIO_SET 0x2290", 0, EventKind::KeyEvent, "COM_RADIO_SET", 0x2290, 0, 0},
    {"key SOUND_OFF", 0, EventKind::KeyEvent, "", 0, 0x1020F, 0},
    // Ramps, holds and releases of simulation variables.
    {"at 2s ramp A:PROP RPM:1 2400 rpm over 10s", 36, EventKind::Ramp, "PROP RPM:1", 2400, 0, 0},
    {"ramp C:fs9gps:Level 3 over u5", 0, EventKind::Ramp, "FS9GPS:LEVEL", 3, 0, 0},
    {"hold A:general  eng rpm:1", 0, EventKind::Hold, "GENERAL ENG RPM:1", 0, 0, 0},
    {"at 3s release A:GENERAL ENG RPM:1", 54, EventKind::Release, "GENERAL ENG RPM:1", 0, 0, 0},
};

// The A:, C:, E: and P: prefixes are each kept in simKind. Words after the value form the unit.
// "14:30" for E:LOCAL TIME becomes seconds: 14.5 * 3600 = 52200. A click's "at X,Y" sets a point,
// and a fractional coordinate is allowed.
TEST(ScenarioParser, SimulatorVariablesKeepTheirKindUnitAndTime) {
    const ParsedScenario parsed = ParseScenario(
        "set A:VERTICAL SPEED 1000 feet per minute\nset C:fs9gps:WaypointsNumber 3\nset E:LOCAL TIME 14:30\n"
        "set P:Units of measure 2\nclick 1 RightSingle at 4,-2.5 in x.xml\n",
        "sim.scn");
    // errors[0] in the message is reached only when the check fails, that is, only when errors is
    // non-empty.
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    const auto& e = parsed.scenario.events;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].variable, "VERTICAL SPEED");
    EXPECT_EQ(e[0].unit, "feet per minute");
    EXPECT_EQ(e[1].simKind, 'C');
    EXPECT_EQ(e[1].variable, "FS9GPS:WAYPOINTSNUMBER");
    EXPECT_EQ(e[2].simKind, 'E');
    EXPECT_EQ(e[2].value, 14.5 * 3600);
    EXPECT_EQ(e[3].variable, "UNITS OF MEASURE");
    EXPECT_TRUE(e[4].hasPoint);
    EXPECT_EQ(e[4].pointX, 4);
    EXPECT_EQ(e[4].pointY, -2.5);
    EXPECT_EQ(e[4].gauge, "x.xml");
}

// A click without a kind is LeftSingle. A written kind is accepted in any letter case but kept as
// written, and "in" names a gauge file or a gauge name.
TEST(ScenarioParser, ClicksKeepTheirKindAndGauge) {
    const ParsedScenario parsed =
        ParseScenario("click 1\nclick \"Gear lever\" rightsingle\nclick 2 in Logic\nclick 4 LeftDouble in x.xml\n",
                      "clicks.scn");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    const auto& e = parsed.scenario.events;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].clickKind, "LeftSingle");
    EXPECT_EQ(e[0].gauge, "");
    EXPECT_EQ(e[1].clickKind, "rightsingle");
    EXPECT_EQ(e[2].clickKind, "LeftSingle");
    EXPECT_EQ(e[2].gauge, "Logic");
    // The mouse area is carried in variable, as text.
    EXPECT_EQ(e[3].variable, "4");
    EXPECT_EQ(e[3].clickKind, "LeftDouble");
    EXPECT_EQ(e[3].gauge, "x.xml");
}

// "after" sets afterModule, while "before" or no word leaves it false. A quoted path may hold
// blanks.
TEST(ScenarioParser, GaugeLinesNameTheFilesAndTheirPlace) {
    const ParsedScenario parsed = ParseScenario(
        "gauge panel/logic.xml\ngauge \"my gauges/late.xml\" after\ngauge early.xml before\n", "g.scn");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    const auto& g = parsed.scenario.gauges;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].path, "panel/logic.xml");
    EXPECT_FALSE(g[0].afterModule);
    EXPECT_EQ(g[1].path, "my gauges/late.xml");
    EXPECT_TRUE(g[1].afterModule);
    EXPECT_FALSE(g[2].afterModule);
    // The place is that of the opening quote: "gauge " takes six columns, so the quote is at
    // column 7.
    EXPECT_EQ(g[1].place.line, 2);
    EXPECT_EQ(g[1].place.column, 7);
}

TEST(ScenarioParser, EachCommandLineBecomesItsEvent) {
    for (const GoodEvent& row : GOOD_EVENTS) {
        SCOPED_TRACE(row.text);
        const ParsedScenario parsed = ParseScenario(row.text, "good.scn");
        ASSERT_TRUE(parsed.errors.empty()) << FormatScenarioError("good.scn", parsed.errors[0]);
        ASSERT_EQ(parsed.scenario.events.size(), 1u);
        const ScenarioEvent& e = parsed.scenario.events[0];
        EXPECT_EQ(e.update, row.update);
        EXPECT_EQ(e.kind, row.kind);
        EXPECT_EQ(e.variable, row.variable);
        // Values are compared exactly, which holds because each row's value is the one its text
        // spells.
        EXPECT_EQ(e.value, row.value);
        EXPECT_EQ(e.keyId, row.keyId);
        EXPECT_EQ(e.keyValue, row.keyValue);
        EXPECT_EQ(e.place.line, 1);
    }
}

struct GoodExpectation {
    const char* text;
    ExpectKind kind;
    const char* variable;
    Comparison comparison;
    double value;
    const char* slot;
};

// "=" is read as "==". Slot checks put the slot, a number or a name, in slot and leave variable
// empty. audible and silent take no comparison and stay at Equal with value 0.
const GoodExpectation GOOD_EXPECTATIONS[] = {
    {"expect engine == 2", ExpectKind::Variable, "engine", Comparison::Equal, 2, ""},
    {"expect engine = 2", ExpectKind::Variable, "engine", Comparison::Equal, 2, ""},
    {"expect engine != 0", ExpectKind::Variable, "engine", Comparison::NotEqual, 0, ""},
    {"expect hrcount < 3", ExpectKind::Variable, "hrcount", Comparison::Less, 3, ""},
    {"expect hrcount <= 3", ExpectKind::Variable, "hrcount", Comparison::LessEqual, 3, ""},
    {"expect v > -1", ExpectKind::Variable, "v", Comparison::Greater, -1, ""},
    {"expect v >= -1", ExpectKind::Variable, "v", Comparison::GreaterEqual, -1, ""},
    {"expect slot 3 audible", ExpectKind::SlotAudible, "", Comparison::Equal, 0, "3"},
    {"expect slot engine silent", ExpectKind::SlotSilent, "", Comparison::Equal, 0, "engine"},
    {"expect slot engine volume > 60", ExpectKind::SlotVolume, "", Comparison::Greater, 60, "engine"},
    {"expect slot 0 volume <= 99.5", ExpectKind::SlotVolume, "", Comparison::LessEqual, 99.5, "0"},
};

TEST(ScenarioParser, EachExpectationLineBecomesItsCheck) {
    for (const GoodExpectation& row : GOOD_EXPECTATIONS) {
        SCOPED_TRACE(row.text);
        // Each row is prefixed with "at 1s ", so every check lands on update 18 and its "expect"
        // sits at column 7.
        const ParsedScenario parsed = ParseScenario(std::string("at 1s ") + row.text, "good.scn");
        ASSERT_TRUE(parsed.errors.empty()) << FormatScenarioError("good.scn", parsed.errors[0]);
        ASSERT_EQ(parsed.scenario.expectations.size(), 1u);
        const Expectation& e = parsed.scenario.expectations[0];
        EXPECT_EQ(e.update, 18);
        EXPECT_EQ(e.kind, row.kind);
        EXPECT_EQ(e.variable, row.variable);
        EXPECT_EQ(e.comparison, row.comparison);
        EXPECT_EQ(e.value, row.value);
        EXPECT_EQ(e.slot, row.slot);
        EXPECT_EQ(e.place.column, 7); // the "expect"
    }
}

// message is matched as a substring of the error, so a row may give only its telling part.
struct BadLine {
    const char* text;
    std::int32_t line;
    std::int32_t column;
    const char* message; // a part of the message
};

// Columns are 1-based. They point at the token at fault, or one past the line's end when something
// is missing: "at 1s set" has nine characters, so its error is at column 10. In "at 1s set A:GEAR
// POSITION up", "up" is read as part of the A: name, so the value is missing at column 29.
// Commands that take no time are refused at the command itself, column 7 after "at 1s ".
const BadLine BAD_LINES[] = {
    {"play engine", 1, 1, "unknown command 'play'"},
    {"at 1s jump", 1, 7, "unknown command 'jump'"},
    {"at", 1, 3, "missing time after 'at'"},
    {"at soon set v 1", 1, 4, "'soon' is not a time"},
    {"at -1s set v 1", 1, 4, "times run from 0"},
    {"at 1e9s set v 1", 1, 4, "times run from 0 to 6 hours"},
    {"at u-3 set v 1", 1, 4, "'u-3' is not a time"},
    {"at ux set v 1", 1, 4, "whole number"},
    {"at nan set v 1", 1, 4, "is not a time"},
    {"at 1s set", 1, 10, "missing variable name"},
    {"at 1s set v", 1, 12, "missing value"},
    {"at 1s set v one", 1, 13, "'one' is not a number"},
    {"at 1s set v 1 2", 1, 15, "unexpected '2'"},
    {"at 1s set v 1x", 1, 13, "'1x' is not a number"},
    {"at 1s set \"v\" \"1\"", 1, 15, "is not a number"},
    {"at 1s key", 1, 10, "missing key event"},
    {"at 1s key sound_loud", 1, 11, "unknown key event 'sound_loud'"},
    {"at 1s key sound_set", 1, 20, "missing value after 'sound_set'"},
    {"at 1s key sound_on -1", 1, 20, "whole number from 0 to 4294967295"},
    {"at 1s key 0x1FFFFFFFF", 1, 11, "whole number"},
    {"at 1s pause now", 1, 13, "unexpected 'now'"},
    {"at 1s window", 1, 13, "missing 'show', 'hide'"},
    {"at 1s window 1.5", 1, 14, "whole 32-bit number"},
    {"at 1s window open", 1, 14, "'open' is not a number"},
    {"at 1s expect", 1, 13, "missing what to expect"},
    {"at 1s expect v", 1, 15, "missing comparison"},
    {"at 1s expect v ~ 1", 1, 16, "'~' is not a comparison"},
    {"at 1s expect v == x", 1, 19, "'x' is not a number"},
    {"at 1s expect slot 2", 1, 20, "missing 'audible', 'silent' or 'volume'"},
    {"at 1s expect slot 2 loud", 1, 21, "a slot is 'audible' or 'silent'"},
    {"at 1s expect slot 2 volume", 1, 27, "missing comparison"},
    {"at 1s expect slot 2 volume ~ 3", 1, 28, "'~' is not a comparison"},
    {"at 1s expect slot 2 volume > loud", 1, 30, "'loud' is not a number"},
    {"at 1s expect slot 2 volume > 3 4", 1, 32, "unexpected '4'"},
    {"wait", 1, 5, "missing duration"},
    {"wait 1s 2s", 1, 9, "unexpected '2s'"},
    {"at 1s wait 1s", 1, 7, "'wait' takes no time before it"},
    {"ini a.ini\nini b.ini", 2, 1, "given twice (first on line 1)"},
    {"root \"\"", 1, 6, "an empty path"},
    {"ini \"a b.ini", 1, 5, "a quote that is not closed"},
    {"end 0", 1, 5, "at least one update"},
    {"end 1s\nat 2s set v 1", 2, 7, "at or after the 'end'"},
    {"end 1s\nat 1s expect v == 1", 2, 7, "checked at or after the 'end'"},
    {"set v\x01 1", 1, 6, "a control character"},
    {"# fine\n\n  set v 1\nat 1s bogus", 4, 7, "unknown command 'bogus'"},
    {"at 1s set A:GEAR", 1, 17, "missing value to set"},
    {"at 1s set A:GEAR POSITION up", 1, 29, "missing value to set"},
    {"at 1s set A:INDICATED ALTITUDE 1000 rpm", 1, 37,
     "A:INDICATED ALTITUDE is in feet (length); 'rpm' is a unit of angular velocity"},
    {"at 1s set A:INDICATED ALTITUDE 1000 fete", 1, 37, "unknown unit 'fete' (nearest known: "},
    {"at 1s set E:ABSOLUTE TIME 5", 1, 11, "the scenario cannot set E:ABSOLUTE TIME"},
    {"at 1s set E:LOCAL MONTH OF YEAR 13", 1, 35, "LOCAL MONTH OF YEAR cannot be set to 13"},
    {"at 1s click 1 at 10", 1, 18, "a point is 'X,Y'"},
    {"at 1s click 1 at 10,y", 1, 18, "'y' is not a number"},
    {"at 1s set A: 1", 1, 11, "an A: variable without a name"},
    {"at 1s click", 1, 12, "missing mouse area after 'click'"},
    {"at 1s click 2 RightSingel", 1, 15, "unknown click kind 'RightSingel'"},
    {"at 1s click 2 LeftSingle in", 1, 28, "missing gauge file or gauge name after 'in'"},
    {"at 1s click 2 LeftSingle in a.xml now", 1, 35, "unexpected 'now'"},
    {"at 1s gauge a.xml", 1, 7, "'gauge' takes no time before it"},
    {"gauge", 1, 6, "missing gauge file"},
    {"gauge a.xml later", 1, 13, "unexpected 'later'"},
    {"panel", 1, 6, "missing the panel's name"},
    {"panel alt\npanel other", 2, 1, "given twice (first on line 1)"},
    {"panel ../alt", 1, 7, "the NAME of the aircraft's panel.NAME folder"},
    {"at 1s panel alt", 1, 7, "'panel' takes no time before it"},
    {"key toggle_master_batery", 1, 5, "nearest known: TOGGLE_MASTER_BATTERY"},
    {"ramp A:PROP RPM:1 2400 rpm", 1, 27, "missing 'over DURATION'"},
    {"ramp E:LOCAL TIME 3 over 1s", 1, 6, "a ramp drives an A: or C: variable"},
    {"ramp A:PROP RPM:1 2400 feet over 1s", 1, 24, "'feet' is a unit of length"},
    {"ramp A:PROP RPM:1 over 1s", 1, 19, "missing value to set"},
    {"ramp A:PROP RPM:1 2400 over 0s", 1, 29, "a ramp lasts at least one update"},
    {"hold", 1, 5, "hold and release take an A: or C: variable"},
    {"release P:UNITS OF MEASURE", 1, 9, "hold and release take an A: or C: variable"},
    {"model gear_transit 0", 1, 20, "gear_transit runs from 0.1 to 120 s"},
    {"model gear_transit nan", 1, 20, "gear_transit runs from"},
    {"model warp 3", 1, 7, "the model has no constant 'warp'"},
    {"at 1s model gear_transit 3", 1, 7, "'model' takes no time before it"},
    {"include other.scn", 1, 9, "'include' reads files"},
};

TEST(ScenarioParser, EachBadLineIsRefusedWithItsPlace) {
    for (const BadLine& row : BAD_LINES) {
        SCOPED_TRACE(row.text);
        // No reader is passed, so the "include" row can only be refused.
        const ParsedScenario parsed = ParseScenario(row.text, "bad.scn");
        ASSERT_EQ(parsed.errors.size(), 1u);
        const ScenarioError& e = parsed.errors[0];
        EXPECT_EQ(e.place.line, row.line);
        EXPECT_EQ(e.place.column, row.column);
        EXPECT_NE(e.message.find(row.message), std::string::npos) << e.message;
        // Nothing of a scenario with a problem may run.
        EXPECT_TRUE(parsed.scenario.events.empty());
        EXPECT_TRUE(parsed.scenario.expectations.empty());
    }
}

// The files an include reads in these tests, by path as written.
bool ReadFromTable(const std::string&, const std::string& path, std::string& name, std::string& text,
                   std::string& error) {
    static const std::map<std::string, std::string> FILES = {
        {"leg.scn", "model gear_transit 3\nat 1s key GEAR_UP\nwait 2s\nexpect x == 1\ninclude inner.scn\n"},
        {"inner.scn", "at 0.5s set A:GEAR HANDLE POSITION 1\n"},
        {"self.scn", "include self.scn\n"},
        {"ends.scn", "end 3s\n"},
        {"broken.scn", "\n at 1s fly\n"},
    };
    const auto found = FILES.find(path);
    if (found == FILES.end()) {
        error = "cannot read the included scenario " + path;
        return false;
    }
    name = path;
    text = found->second;
    return true;
}

TEST(ScenarioParser, IncludedLinesShiftByTheIncludesTime) {
    // leg.scn's times add to the include's 10 s: GEAR_UP lands at 11 s = 198. Its wait 2s moves
    // the cursor to 13 s = 234, where its expectation falls. inner.scn is included at that cursor,
    // so its 0.5 s gives 13.5 s = 243. The model setting from the included file reaches the
    // scenario.
    const ParsedScenario parsed = ParseScenario("set v 1\nat 10s include leg.scn\n", "main.scn", ReadFromTable);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    const Scenario& s = parsed.scenario;
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[1].update, 198); // 11 s: the file's 1 s after its include's 10 s
    EXPECT_EQ(s.events[1].variable, "GEAR_UP");
    EXPECT_EQ(s.events[1].place.line, 2); // the include's line
    EXPECT_EQ(s.events[2].update, 243);   // the inner file's 0.5 s after its include, at 13 s
    EXPECT_EQ(s.events[2].kind, EventKind::SetSimVariable);
    ASSERT_EQ(s.expectations.size(), 1u);
    EXPECT_EQ(s.expectations[0].update, 234);
    EXPECT_EQ(s.modelSettings, (std::vector<std::pair<std::string, double>>{{"gear_transit", 3}}));
    // Without `end`, the run lasts one second past the last event, plus one update: 243 + 1 + 18 =
    // 262.
    EXPECT_EQ(s.endUpdate, 243 + 1 + UPDATES_PER_SECOND);
}

TEST(ScenarioParser, IncludesThatCannotBeTakenAreRefusedAtTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"include missing.scn", "cannot read the included scenario missing.scn"},
                          Case{"include self.scn", "nest deeper than 8 files"},
                          Case{"include ends.scn", "an included scenario holds timed lines only"},
                          Case{"include broken.scn", "in broken.scn:2:8: unknown command 'fly'"}}) {
        SCOPED_TRACE(c.text);
        const ParsedScenario parsed = ParseScenario(c.text, "main.scn", ReadFromTable);
        ASSERT_FALSE(parsed.errors.empty());
        EXPECT_EQ(parsed.errors[0].place.line, 1);
        EXPECT_EQ(parsed.errors[0].place.column, 9);
        EXPECT_NE(parsed.errors[0].message.find(c.message), std::string::npos) << parsed.errors[0].message;
    }
}

// FormatScenarioError gives "file:line:column: message". For an unknown command the message lists
// the commands the parser knows. Column 9 counts the two leading blanks.
TEST(ScenarioParser, ErrorsNameFileLineAndColumn) {
    const ParsedScenario parsed = ParseScenario("set v 1\n  at 1s fly\n", "flight.scn");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(
        FormatScenarioError("flight.scn", parsed.errors[0]),
        "flight.scn:2:9: unknown command 'fly' (set, key, ramp, hold, release, click, pause, resume, window, "
        "expect, wait, at, include, ini, root, end, gauge, aircraft, panel, model)");
}

TEST(ScenarioParser, EveryProblemIsReportedUpToALimit) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "bogus\n";
    const ParsedScenario parsed = ParseScenario(text, "many.scn");
    ASSERT_EQ(parsed.errors.size(), 21u);
    EXPECT_EQ(parsed.errors[19].place.line, 20);
    EXPECT_NE(parsed.errors[20].message.find("too many problems"), std::string::npos);
}

TEST(ScenarioParser, WaitMovesTheCursorAndAtSetsIt) {
    // "at" without a command sets the cursor and "wait" moves it. Events are a at 0, b at 18 after
    // wait 1s and c at 27 after wait u9. Then "at 0.5s" sets the cursor back to 9 for d, and wait
    // 0.25s puts the expectation at 13.5, rounded up to 14. Events are then sorted by update,
    // which puts d before b.
    const ParsedScenario parsed = ParseScenario("set a 1\nwait 1s\nset b 1\nwait u9\nset c 1\n"
                                                "at 0.5s\nset d 1\nwait 0.25s\nexpect d == 1\n",
                                                "cursor.scn");
    ASSERT_TRUE(parsed.errors.empty());
    const auto& events = parsed.scenario.events;
    ASSERT_EQ(events.size(), 4u);
    // Sorted by update, file order kept within an update.
    EXPECT_EQ(events[0].variable, "a");
    EXPECT_EQ(events[0].update, 0);
    EXPECT_EQ(events[1].variable, "d");
    EXPECT_EQ(events[1].update, 9);
    EXPECT_EQ(events[2].variable, "b");
    EXPECT_EQ(events[2].update, 18);
    EXPECT_EQ(events[3].variable, "c");
    EXPECT_EQ(events[3].update, 27);
    ASSERT_EQ(parsed.scenario.expectations.size(), 1u);
    EXPECT_EQ(parsed.scenario.expectations[0].update, 14); // 0.75 s = 13.5 updates: the next one
}

TEST(ScenarioParser, DirectivesAndTheRunsLength) {
    // The text opens with a byte order mark and uses CRLF ends. Quoted values keep their
    // backslashes and blanks, and `end 10s` sets the run to 180 updates.
    const ParsedScenario parsed = ParseScenario(
        "\xEF\xBB\xBFini \".\\Gauges\\My Sound.ini\"\r\nroot ../sim\r\naircraft \"Airplanes\\My Plane\"\r\npanel "
        "Alt\r\nend 10s\r\nat 2s set v 1\r\n",
        "dir.scn");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    EXPECT_TRUE(parsed.scenario.hasParameters);
    EXPECT_EQ(parsed.scenario.parameters, ".\\Gauges\\My Sound.ini");
    EXPECT_EQ(parsed.scenario.root, "../sim");
    EXPECT_EQ(parsed.scenario.aircraft, "Airplanes\\My Plane");
    EXPECT_EQ(parsed.scenario.panel, "Alt");
    EXPECT_EQ(parsed.scenario.endUpdate, 180);
    // Without `end` the run goes one second past the last event or check.
    EXPECT_EQ(ParseScenario("at 2s set v 1\nat 3s expect v == 1", "x").scenario.endUpdate, 54 + 1 + 18);
    // An empty scenario still runs 0 + 1 + 18 = 19 updates.
    EXPECT_EQ(ParseScenario("", "empty.scn").scenario.endUpdate, 19);
}

TEST(ScenarioParser, ArbitraryBytesAreRefusedNotCrashedOn) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // All 256 byte values, including NUL and control bytes, then a variable named by two high
    // bytes and a final NUL, must give errors and no events rather than a crash.
    const ParsedScenario parsed =
        ParseScenario(bytes + "\nat 1s set \xff\xfe 1\n" + std::string(1, '\0'), "bytes");
    EXPECT_FALSE(parsed.errors.empty());
    EXPECT_TRUE(parsed.scenario.events.empty());
}

TEST(ScenarioParser, ComparisonsTreatNanAsAValue) {
    const double nan = std::nan("");
    // Compare treats NaN as equal to NaN, unlike the built-in ==, so a check expecting NaN can
    // pass, while a number still differs from NaN.
    EXPECT_TRUE(Compare(nan, Comparison::Equal, nan));
    EXPECT_FALSE(Compare(nan, Comparison::NotEqual, nan));
    EXPECT_FALSE(Compare(1.0, Comparison::Equal, nan));
    EXPECT_TRUE(Compare(-1.0, Comparison::Less, 0.0));
    EXPECT_FALSE(Compare(0.0, Comparison::Greater, 0.0));
}

} // namespace
} // namespace gaugebench
