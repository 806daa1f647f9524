// Gauges in the SDK's format (<SimBase.Document> with <SimGauge.Gauge>), written from the SDK's
// documentation, against their classic-format twins: loaded into the one model of a gauge, they
// give the same writes and key events, update after update and click after click. Then the lint's
// view: every construct the bench does not run, every fault, not only the first; and the encodings.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaugebench/gaugefile/gauge_file.h"
#include "tests/gaugebench/script/test_env.h"

namespace {

using namespace xmlgauge;
using xmlgauge_test::TestStore;

const char* const CLASSIC = R"(<Gauge Name="Twin" Version="1.0">
  <Macro Name="Clamp">@1 0 max 100 min</Macro>
  <Macro Name="Eng">(A:GENERAL ENG RPM:1, rpm)</Macro>
  <Update>@Eng 1000 &gt; (&gt;L:running, bool) (* engine state *)</Update>
  <Element>
    <Visible>(L:running, bool) d (&gt;L:seen)</Visible>
    <Element>
      <Select><Value>(L:running, bool) if{ @Clamp((L:level, number) 30 +) (&gt;L:level) } (L:level, number)</Value></Select>
    </Element>
    <Rotate><Value>(L:level, number) 2 / (&gt;L:needle)</Value></Rotate>
    <Shift><Value>(L:needle, number) 10 &lt; (&gt;L:low)</Value></Shift>
    <Text><String>Level %((L:level, number) d (&gt;L:shown))%!3d! %</String></Text>
  </Element>
  <Mouse>
    <Area Left="0" Top="0" Width="40" Height="20">
      <Tooltip>Master</Tooltip>
      <Click Kind="LeftSingle+RightSingle">(M:Event) 'LeftSingle' scmp 0 == if{ 1 } els{ 2 } (&gt;L:clicked) (M:X) (&gt;L:mx)</Click>
    </Area>
    <Area>
      <Area>
        <Click Kind="MiddleSingle+LeftDouble+RightDouble+MiddleDouble+LeftDrag+RightDrag+MiddleDrag+LeftRelease+RightRelease+MiddleRelease+Move+Leave+WheelUp+WheelDown+Lock+LeftSingleRelease">(M:Event) slen (&gt;L:kind_length) (L:kinds, number) ++ (&gt;L:kinds)</Click>
      </Area>
    </Area>
    <Area>
      <Tooltip>Sound</Tooltip>
      <Click Event="SOUND_TOGGLE"/>
    </Area>
  </Mouse>
</Gauge>)";

const char* const SDK = R"(<?xml version="1.0" encoding="UTF-8"?>
<SimBase.Document Type="AceXML" version="1,0" id="Twin">
  <Descr>AceXML Document</Descr>
  <SimGauge.Gauge id="Twin" ArtDirectory=".">
    <FloatPosition>0.000,0.000</FloatPosition>
    <Macro id="Clamp" Name="Clamp"><MacroValue>@1 0 max 100 min</MacroValue></Macro>
    <Macro id="Eng" Name="Eng"><MacroValue>(A:GENERAL ENG RPM:1, rpm)</MacroValue></Macro>
    <Update id="Update"><Script>@Eng 1000 &gt; (&gt;L:running, bool) (* engine state *)</Script></Update>
    <Element id="Outer">
      <FloatPosition>10.000,10.000</FloatPosition>
      <Visibility>(L:running, bool) d (&gt;L:seen)</Visibility>
      <Element id="Inner">
        <Select id="Select">
          <Expression id="Expression">
            <Script>(L:running, bool) if{ @Clamp((L:level, number) 30 +) (&gt;L:level) } (L:level, number)</Script>
            <Case id="Case" ExpressionResult="0"><Image id="off.bmp" Name="off.bmp"/></Case>
          </Expression>
        </Select>
      </Element>
      <Rotation id="Rotation">
        <Expression id="Expression"><Minimum>0</Minimum><Maximum>100</Maximum>
          <Script>(L:level, number) 2 / (&gt;L:needle)</Script></Expression>
      </Rotation>
      <Shift id="Shift"><Expression id="Expression"><Script>(L:needle, number) 10 &lt; (&gt;L:low)</Script></Expression></Shift>
      <GaugeText id="GaugeText">
        <FontFace>Arial</FontFace>
        <GaugeString>Level %((L:level, number) d (&gt;L:shown))%!3d! %</GaugeString>
      </GaugeText>
    </Element>
    <MouseArea id="Master">
      <FloatPosition>0.000,0.000</FloatPosition>
      <Size>40,20</Size>
      <Tooltip id="Tooltip"><DefaultScript>Master</DefaultScript></Tooltip>
      <CursorType>Hand</CursorType>
      <MouseClick id="MouseClick">
        <ClickType>LeftSingle+RightSingle</ClickType>
        <Script>(M:Event) 'LeftSingle' scmp 0 == if{ 1 } els{ 2 } (&gt;L:clicked) (M:X) (&gt;L:mx)</Script>
      </MouseClick>
    </MouseArea>
    <MouseArea id="Outer">
      <MouseArea id="Inner">
        <MouseClick id="MouseClick">
          <ClickType>MiddleSingle+LeftDouble+RightDouble+MiddleDouble+LeftDrag+RightDrag+MiddleDrag</ClickType>
          <ClickType>LeftRelease+RightRelease+MiddleRelease+Move+Leave+WheelUp+WheelDown+Lock+LeftSingleRelease</ClickType>
          <Script>(M:Event) slen (&gt;L:kind_length) (L:kinds, number) ++ (&gt;L:kinds)</Script>
        </MouseClick>
      </MouseArea>
    </MouseArea>
    <MouseArea id="Sound">
      <Tooltip id="Tooltip"><DefaultScript>Sound</DefaultScript></Tooltip>
      <MouseClick id="MouseClick"><ClickType>LeftSingle</ClickType><KeyEvent>SOUND_TOGGLE</KeyEvent></MouseClick>
    </MouseArea>
  </SimGauge.Gauge>
</SimBase.Document>)";

const char* const KINDS[] = {"MiddleSingle", "LeftDouble",    "RightDouble", "MiddleDouble",
                             "LeftDrag",     "RightDrag",     "MiddleDrag",  "LeftRelease",
                             "RightRelease", "MiddleRelease", "Move",        "Leave",
                             "WheelUp",      "WheelDown",     "Lock",        "LeftSingleRelease"};

// Everything the gauge did, in order: writes ("name=value") and key events ("K:NAME=argument").
std::vector<std::string> Trace(const char* xml) {
    Gauge gauge;
    ScriptError error;
    EXPECT_TRUE(ParseGauge(xml, "twin.xml", gauge, error)) << error.Describe();
    TestStore store;
    std::vector<std::string> trace;
    const auto take = [&] {
        trace.insert(trace.end(), store.writes.begin(), store.writes.end());
        for (const auto& k : store.keyEvents) trace.push_back("K:" + k.name + "=" + std::to_string(k.argument));
        store.writes.clear();
        store.keyEvents.clear();
    };
    for (int update = 0; update < 6; ++update) {
        store.a["GENERAL ENG RPM:1"] = update < 2 ? 0 : 2400;
        EXPECT_TRUE(RunGaugeUpdate(gauge, store.Env(), error)) << error.Describe();
        take();
    }
    std::string message;
    const MouseArea* master = FindArea(gauge, "master", message);
    const MouseArea* inner = FindArea(gauge, "2", message);
    const MouseArea* sound = FindArea(gauge, "Sound", message);
    EXPECT_TRUE(master != nullptr && inner != nullptr && sound != nullptr) << message;
    if (master == nullptr || inner == nullptr || sound == nullptr) return trace;
    EXPECT_EQ(master->width, 40);
    gauge.locals.mouseX = master->width / 2;
    for (const char* kind : {"LeftSingle", "RightSingle"}) {
        EXPECT_TRUE(ClickArea(gauge, *master, kind, store.Env(), error)) << error.Describe();
        take();
    }
    for (const char* kind : KINDS) {
        EXPECT_TRUE(ClickArea(gauge, *inner, kind, store.Env(), error)) << kind << ": " << error.Describe();
        take();
    }
    EXPECT_TRUE(ClickArea(gauge, *sound, "LeftSingle", store.Env(), error)) << error.Describe();
    take();
    return trace;
}

TEST(SdkFormat, GivesTheSameTraceAsItsClassicTwin) {
    const std::vector<std::string> classic = Trace(CLASSIC);
    const std::vector<std::string> sdk = Trace(SDK);
    EXPECT_EQ(sdk, classic);
    // A glance at what both did: the level climbs by 30 a run while the engine runs, to 100 at most.
    ASSERT_GT(classic.size(), 20u);
    EXPECT_NE(std::find(classic.begin(), classic.end(), "level=100"), classic.end());
    EXPECT_NE(std::find(classic.begin(), classic.end(), "kinds=16"), classic.end());
    EXPECT_EQ(classic.back(), "K:SOUND_TOGGLE=0.000000");
}

TEST(SdkFormat, LoadsIntoTheSameModel) {
    Gauge classic, sdk;
    ScriptError error;
    ASSERT_TRUE(ParseGauge(CLASSIC, "c.xml", classic, error)) << error.Describe();
    ASSERT_TRUE(ParseGauge(SDK, "s.xml", sdk, error)) << error.Describe();
    EXPECT_EQ(classic.format, "classic");
    EXPECT_EQ(sdk.format, "SDK");
    EXPECT_EQ(sdk.name, "Twin");
    EXPECT_EQ(sdk.everyUpdate.size(), classic.everyUpdate.size());
    ASSERT_EQ(sdk.areas.size(), classic.areas.size());
    for (std::size_t i = 0; i < sdk.areas.size(); ++i) EXPECT_EQ(sdk.areas[i].tooltip, classic.areas[i].tooltip);
}

// The simulator's own G1000 gauges group their macros in macros: the inner ones are the gauge's.
TEST(SdkFormat, MacrosGroupedInMacrosAreMacros) {
    const char* xml = R"(<SimBase.Document Type="AceXML"><SimGauge.Gauge id="Gauge">
  <Macro id="Macros"><Macro id="Other constants"><Macro id="g"><MacroValue>9.81</MacroValue></Macro></Macro>
    <Macro id="twice"><MacroValue>@g 2 *</MacroValue></Macro></Macro>
  <Update id="Update"><Script>@twice (&gt;L:x) @g (&gt;L:y)</Script></Update>
</SimGauge.Gauge></SimBase.Document>)";
    Gauge gauge;
    ScriptError error;
    ASSERT_TRUE(ParseGauge(xml, "g.xml", gauge, error));
    EXPECT_TRUE(gauge.errors.empty()) << error.Describe();
    TestStore store;
    std::vector<ScriptError> faults;
    RunGaugeUpdate(gauge, store.Env(), faults);
    EXPECT_TRUE(faults.empty());
    EXPECT_DOUBLE_EQ(store.l["x"], 19.62);
    EXPECT_DOUBLE_EQ(store.l["y"], 9.81);
}

// The SDK's samples write <Frequency> as a child of <Update>: followed as the attribute form is.
TEST(SdkFormat, AFrequencyElementIsFollowed) {
    const char* xml = R"(<SimBase.Document Type="AceXML"><SimGauge.Gauge id="Gauge">
  <Update id="Update"><Frequency>6</Frequency><Script>1 (&gt;L:x)</Script></Update>
</SimGauge.Gauge></SimBase.Document>)";
    Gauge gauge;
    ScriptError error;
    ASSERT_TRUE(ParseGauge(xml, "g.xml", gauge, error));
    EXPECT_TRUE(gauge.notRun.empty());
    EXPECT_EQ(gauge.everyUpdate.size(), 1u);
    EXPECT_EQ(gauge.frequencies, std::vector<double>{6});
}

// Every construct the bench does not run and every fault of a gauge, in the order of the file.
TEST(GaugeProblems, AreAllListedNotOnlyTheFirst) {
    const char* xml = R"(<SimBase.Document Type="AceXML"><SimGauge.Gauge id="G">
  <Update id="Update" Frequency="often"><Script>1 frob</Script></Update>
  <Element><Visibility>(A:GEAR POSITION, furlongs)</Visibility>
    <GaugeText><GaugeString>%(1 2 +)%!z!</GaugeString></GaugeText></Element>
  <Keys><On Key="A">1 (&gt;L:a)</On></Keys>
  <Failures><GAUGE_GENERAL Action="0"/></Failures>
  <MouseArea><MouseClick><ClickType>LeftSingle+RightSingel</ClickType><Script>1</Script></MouseClick></MouseArea>
  <MouseArea><MouseClick><Script>'open</Script></MouseClick></MouseArea>
</SimGauge.Gauge></SimBase.Document>)";
    Gauge gauge;
    ScriptError error;
    // The gauge loads all the same, as in the simulator: its faults are findings.
    EXPECT_TRUE(ParseGauge(xml, "g.xml", gauge, error));
    std::vector<std::string> errors, notRun;
    for (const ScriptError& e : gauge.errors) errors.push_back(std::to_string(e.line) + ": " + e.message);
    for (const ScriptError& e : gauge.notRun) notRun.push_back(std::to_string(e.line) + ": " + e.message);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "2: unknown operator: left out",
                          "3: unknown unit 'furlongs' (nearest known: flags, gallons, string): read in the "
                          "variable's own unit",
                          "4: not a format code of a gauge string (as !d!, !4.2f!, !02d!, !s!, !-5s!)",
                          "7: unknown click kind",
                          "8: text without its closing quote: it runs to the end",
                      }));
    EXPECT_EQ(notRun, (std::vector<std::string>{
                          "2: the Frequency of <Update> is 'often', no number of runs a second: it runs at every "
                          "update",
                          "5: <Keys> is not run by the bench",
                          "6: <Failures> is not run by the bench",
                      }));
    EXPECT_EQ(error.message, "unknown operator: left out"); // the first, for the run's message
}
TEST(GaugeEncodings, DeclaredLatinOneAndWindows1252ReadAsUtf8) {
    struct Case {
        std::string bytes;
        const char* name;
        bool noted;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Gauge Name=\"K\xF6ln\"/>", "K\xC3\xB6ln", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><Gauge Name=\"\x80 Euro\"/>", "\xE2\x82\xAC Euro",
         false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Gauge Name=\"Caf\xE9\"/>", "Caf\xC3\xA9", true},
        {"<Gauge Name=\"Caf\xC3\xA9\"/>", "Caf\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        Gauge gauge;
        ScriptError error;
        ASSERT_TRUE(ParseGauge(c.bytes, "e.xml", gauge, error)) << error.Describe();
        EXPECT_EQ(gauge.name, c.name);
        EXPECT_EQ(!gauge.notRun.empty(), c.noted) << c.bytes;
    }
}

} // namespace
