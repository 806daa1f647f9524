// The session as a scenario: the page's actions written as the lines that do the same, and the saved
// text read back by the scenario parser as those events at their updates.
#include <gtest/gtest.h>

#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/studio/session.h"

namespace gaugebench {
namespace {

PageCommand Command(const std::string& json) {
    PageCommand command;
    std::string error;
    EXPECT_TRUE(ParsePageMessage(json, command, error)) << error;
    return command;
}

TEST(StudioSession, WritesEachActionAsTheScenarioLineThatDoesIt) {
    XmlPanel panel;
    panel.gauges.resize(2);
    panel.gauges[0].label = "SoundDemo!engine_sounds";
    panel.gauges[1].label = "my gauge.xml";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"type":"click","gauge":0,"area":1,"kind":"LeftSingle"})",
         "click 1 LeftSingle in SoundDemo!engine_sounds"},
        {R"({"type":"click","gauge":1,"area":2,"kind":"RightSingle"})", "click 2 RightSingle in \"my gauge.xml\""},
        {R"({"type":"set","variable":"A:GEAR TOTAL PCT EXTENDED","unit":"percent","value":50})",
         "set A:GEAR TOTAL PCT EXTENDED 50 percent"},
        {R"({"type":"set","variable":"E:LOCAL TIME","value":0.5})", "set E:LOCAL TIME 0.5"},
        {R"({"type":"set","variable":"L:demo_engine","value":-2002})", "set demo_engine -2002"},
        {R"({"type":"pause"})", "pause"},
        {R"({"type":"resume"})", "resume"},
    };
    for (const auto& [json, line] : cases) {
        std::string error;
        EXPECT_EQ(CommandLine(Command(json), panel, error), line) << json << ": " << error;
    }
    std::string error;
    EXPECT_EQ(CommandLine(Command(R"({"type":"click","gauge":2,"area":1,"kind":"LeftSingle"})"), panel, error),
              "");
    EXPECT_NE(error.find("no gauge 2"), std::string::npos) << error;
}

TEST(StudioSession, SavedScenarioReadsBackAsTheSession) {
    const std::vector<SessionLine> lines = {
        {18, "set A:GENERAL ENG COMBUSTION:1 1 bool"},
        {18, "expect slot 0 audible"},
        {95, "click 1 LeftSingle in SoundDemo!engine_sounds"},
        {95, "expect slot 1 audible"},
        {200, "pause"},
    };
    const std::string text = SessionScenario("aircraft SimObjects/Airplanes/SoundDemo\nroot .\n", lines, 250);
    const ParsedScenario parsed = ParseScenario(text, "saved.scn");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message << "\n" << text;
    const Scenario& s = parsed.scenario;
    EXPECT_EQ(s.endUpdate, 250);
    EXPECT_EQ(s.aircraft, "SimObjects/Airplanes/SoundDemo");
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].update, 18);
    EXPECT_EQ(s.events[0].kind, EventKind::SetSimVariable);
    EXPECT_EQ(s.events[1].update, 95);
    EXPECT_EQ(s.events[1].kind, EventKind::Click);
    EXPECT_EQ(s.events[1].gauge, "SoundDemo!engine_sounds");
    EXPECT_EQ(s.events[2].kind, EventKind::Pause);
    ASSERT_EQ(s.expectations.size(), 2u);
    EXPECT_EQ(s.expectations[0].update, 18);
    EXPECT_EQ(s.expectations[0].kind, ExpectKind::SlotAudible);
    EXPECT_EQ(s.expectations[1].update, 95);
    EXPECT_EQ(s.expectations[1].slot, "1");
    // Times to the millisecond, readable.
    EXPECT_NE(text.find("\nat 1s "), std::string::npos) << text;
    EXPECT_NE(text.find("\nat 5.277s "), std::string::npos) << text;
    EXPECT_NE(text.find("\nat 11.111s "), std::string::npos) << text;
}

// A saved time reads back as its own update, for every update a scenario can hold, in seconds and in
// the milliseconds it shows.
TEST(StudioSession, SavedTimesReadBackAsTheirUpdates) {
    const std::pair<std::int32_t, const char*> shown[] = {
        {0, "0s"}, {1, "0.055s"}, {9, "0.5s"}, {18, "1s"}, {105, "5.833s"}, {MAX_UPDATES, "21600s"},
    };
    for (const auto& [update, text] : shown) EXPECT_EQ(TimeText(update), text) << update;
    for (std::int32_t update = 0; update <= MAX_UPDATES; ++update) {
        const std::string seconds = TimeText(update);
        const std::string ms = seconds.substr(0, seconds.size() - 1);
        std::int32_t back = -1;
        std::string problem;
        ASSERT_TRUE(ParseTime(seconds, back, problem)) << seconds << ": " << problem;
        ASSERT_EQ(back, update) << seconds;
        const std::size_t dot = ms.find('.');
        const std::string millis = dot == std::string::npos
                                       ? ms + "000ms"
                                       : ms.substr(0, dot) + (ms.substr(dot + 1) + "00").substr(0, 3) + "ms";
        ASSERT_TRUE(ParseTime(millis, back, problem)) << millis << ": " << problem;
        ASSERT_EQ(back, update) << millis;
    }
}

TEST(StudioSession, QueuesGoodMessagesAndRefusesBadOnesWithTheReason) {
    StudioLink link;
    EXPECT_EQ(TakePageMessage(link, R"({"type":"pause"})"), "");
    const std::string reply = TakePageMessage(link, R"({"type":"pause")");
    EXPECT_NE(reply.find("message refused: a message must be a JSON object"), std::string::npos) << reply;
    EXPECT_EQ(link.commands.size(), 1u);
}

// A scenario's events given to the studio are saved as lines that do them again: read back, each is the
// same event (a click's quoted names quoted again, where the parser's text of it has lost the quotes).
TEST(StudioSession, WritesAScenariosEventsAsLinesThatReadBackTheSame) {
    const char* lines[] = {
        "click \"Master Battery\" RightSingle in \"my gauge.xml\"",
        "click 2 LeftSingle at 10,20.5 in SoundDemo!engine_sounds",
        "click 1",
        "set A:GEAR TOTAL PCT EXTENDED 50 percent",
        "ramp A:AIRSPEED INDICATED 120 knots over 10s",
        "key TOGGLE_MASTER_BATTERY",
        "set demo_engine 2",
        "pause",
    };
    for (const char* line : lines) {
        const ParsedScenario first = ParseScenario(std::string(line) + "\n", "given.scn");
        ASSERT_TRUE(first.errors.empty()) << line << ": " << first.errors[0].message;
        ASSERT_EQ(first.scenario.events.size(), 1u) << line;
        const ScenarioEvent& event = first.scenario.events[0];
        const std::string written = ScriptedLine(event);
        const ParsedScenario again = ParseScenario(written + "\n", "saved.scn");
        ASSERT_TRUE(again.errors.empty()) << written << ": " << again.errors[0].message;
        ASSERT_EQ(again.scenario.events.size(), 1u) << written;
        const ScenarioEvent& back = again.scenario.events[0];
        EXPECT_EQ(back.kind, event.kind) << written;
        EXPECT_EQ(back.variable, event.variable) << written;
        EXPECT_EQ(back.gauge, event.gauge) << written;
        EXPECT_EQ(back.clickKind, event.clickKind) << written;
        EXPECT_EQ(back.value, event.value) << written;
        EXPECT_EQ(back.unit, event.unit) << written;
        EXPECT_EQ(back.duration, event.duration) << written;
        EXPECT_EQ(back.pointY, event.pointY) << written;
    }
}

// A whole scenario given to the studio, saved as its session: every event comes back the same at its
// update, ramps with their duration and unit, key events with their argument, holds and releases, the
// shipped flight's included lines too. The comments, waits and includes that placed them are gone.
TEST(StudioSession, ASavedSessionKeepsAScenariosRampsKeysAndHolds) {
    const std::string own = "at 0s   set A:GEAR HANDLE POSITION 1 # down\n"
                            "        key COM_RADIO_SET 0x2290\n"
                            "        key sound_set 1\n"
                            "at 1.5s ramp A:PROP RPM:1 2400 rpm over 10s\n"
                            "        hold A:GENERAL ENG RPM:1\n"
                            "wait 500ms\n"
                            "        ramp C:fs9gps:WaypointDistance 3 nmiles over u7\n"
                            "at 4s   key THROTTLE_SET 8192\n"
                            "        release A:GENERAL ENG RPM:1\n"
                            "        set E:LOCAL TIME 14:30\n"
                            "at 5s   include flight.scn\n";
    const std::string given = std::string(SG_EXAMPLES_DIR) + "/given.scn";
    const ParsedScenario first = ParseScenario(own, given, ReadIncludedScenario);
    ASSERT_TRUE(first.errors.empty()) << FormatScenarioError(given, first.errors[0]);
    std::vector<SessionLine> lines;
    for (const ScenarioEvent& event : first.scenario.events)
        lines.push_back({event.update, ScriptedLine(event), true});
    const std::string text = SessionScenario("root .\n", lines, first.scenario.events.back().update + 1);
    const ParsedScenario again = ParseScenario(text, "saved.scn");
    ASSERT_TRUE(again.errors.empty()) << FormatScenarioError("saved.scn", again.errors[0]) << "\n" << text;
    const std::vector<ScenarioEvent>& a = first.scenario.events;
    const std::vector<ScenarioEvent>& b = again.scenario.events;
    ASSERT_EQ(b.size(), a.size());
    std::size_t ramps = 0, keys = 0, holds = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].text);
        EXPECT_EQ(b[i].update, a[i].update);
        EXPECT_EQ(b[i].kind, a[i].kind);
        EXPECT_EQ(b[i].variable, a[i].variable);
        EXPECT_EQ(b[i].value, a[i].value);
        EXPECT_EQ(b[i].unit, a[i].unit);
        EXPECT_EQ(b[i].simKind, a[i].simKind);
        EXPECT_EQ(b[i].duration, a[i].duration);
        EXPECT_EQ(b[i].keyId, a[i].keyId);
        EXPECT_EQ(b[i].keyValue, a[i].keyValue);
        ramps += a[i].kind == EventKind::Ramp;
        keys += a[i].kind == EventKind::KeyEvent;
        holds += a[i].kind == EventKind::Hold || a[i].kind == EventKind::Release;
    }
    // The round trip above means something only if the scenario held each kind.
    EXPECT_GT(ramps, 2u);
    EXPECT_GT(keys, 3u);
    EXPECT_EQ(holds, 2u);
}

} // namespace
} // namespace gaugebench
