// What the page offers of a panel: each area without a tooltip named by what its click does, and the
// variables an author can move: the simulator's the scripts read, and the L: variables no gauge writes,
// each with the gauges that read it.
#include <gtest/gtest.h>

#include "gaugebench/studio/panel_model.h"

namespace gaugebench {
namespace {

XmlPanel PanelOf(const std::vector<std::pair<std::string, std::string>>& gauges) {
    XmlPanel panel;
    for (const auto& [label, text] : gauges) {
        XmlPanel::Entry entry;
        entry.label = label;
        xmlgauge::ScriptError error;
        EXPECT_TRUE(xmlgauge::ParseGauge(text, label, entry.gauge, error)) << label << ": " << error.message;
        panel.gauges.push_back(std::move(entry));
    }
    return panel;
}

TEST(StudioPanel, AnAreaIsNamedByTheFirstEventItSendsOrElseTheVariableItWrites) {
    const XmlPanel panel = PanelOf({{"g.xml", R"(<Gauge><Mouse>
<Area><Click Kind="LeftSingle">1 (>L:pump_on) (>K:toggle_master_battery)</Click></Area>
<Area><Click Kind="LeftSingle">(L:FUEL_PUMP) ! (>L:FUEL_PUMP)</Click></Area>
<Area><Click Kind="LeftSingle" Event="PITOT_HEAT_TOGGLE">1 (>L:heat)</Click></Area>
<Area><Click Kind="LeftSingle">(L:x) 2 * (>L:Target, number) (>K:ELEV_TRIM_UP)</Click></Area>
<Area><Click Kind="LeftSingle">1 2 +</Click></Area>
<Area><Tooltip>Master</Tooltip><Click Kind="LeftSingle">(>K:STROBES_TOGGLE)</Click></Area>
</Mouse></Gauge>)"}});
    const std::string expected[] = {
        "K:TOGGLE_MASTER_BATTERY", "L:FUEL_PUMP", "K:PITOT_HEAT_TOGGLE", "K:ELEV_TRIM_UP", "", "K:STROBES_TOGGLE"};
    const std::vector<xmlgauge::MouseArea>& areas = panel.gauges[0].gauge.areas;
    ASSERT_EQ(areas.size(), std::size(expected));
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_EQ(ClickEffect(areas[i]), expected[i]) << i;
}

TEST(StudioPanel, OffersTheLVariablesNoGaugeWritesWithTheGaugesThatReadThem) {
    const XmlPanel panel = PanelOf({
        {"switches.xml", "<Gauge><Update>(L:Master_Switch, bool) (A:ELECTRICAL MASTER BATTERY, bool) and "
                         "(L:light, number) + (>L:lamp)</Update></Gauge>"},
        {"lamp.xml", "<Gauge><Update>(L:LAMP) (L:master_switch) (E:LOCAL TIME, seconds) 3600 &gt; + + p"
                     "</Update><Mouse><Click>(L:light) 10 + (>L:light)</Click></Mouse></Gauge>"},
    });
    // name, unit, gauges: lamp and light are written by a gauge; the switch is one whatever its case.
    const std::tuple<const char*, const char*, std::vector<std::size_t>> expected[] = {
        {"A:ELECTRICAL MASTER BATTERY", "bool", {0}},
        {"E:LOCAL TIME", "", {1}},
        {"L:Master_Switch", "", {0, 1}},
    };
    const std::vector<PanelVariable> variables = PanelVariables(panel);
    ASSERT_EQ(variables.size(), std::size(expected));
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const auto& [name, unit, gauges] = expected[i];
        EXPECT_EQ(variables[i].name, name) << i;
        EXPECT_EQ(variables[i].unit, unit) << i;
        EXPECT_EQ(variables[i].gauges, gauges) << i;
    }
    // The range reaches past the constant the time is compared with.
    EXPECT_GT(variables[1].high, 3600);
}

} // namespace
} // namespace gaugebench
