// The panel's picture: each gauge's rectangle where panel.cfg puts it (its height from the gauge's own
// shape when panel.cfg gives none), each mouse area scaled from the gauge's units into it (nested
// areas from their outer area's place), in the window's units, and each bitmap given an id.
#include <gtest/gtest.h>

#include "gaugebench/studio/panel_picture.h"

namespace gaugebench {
namespace {

XmlPanel::Entry Entry(const std::string& label, const std::string& xml) {
    XmlPanel::Entry entry;
    entry.label = label;
    xmlgauge::ScriptError error;
    EXPECT_TRUE(xmlgauge::ParseGauge(xml, label, entry.gauge, error)) << error.message;
    return entry;
}

WindowPicture::Gauge Line(const std::string& name, std::vector<int> place, std::int32_t runs) {
    WindowPicture::Gauge g;
    g.name = name;
    g.runs = runs;
    g.line.x = place[0];
    g.line.y = place[1];
    g.line.hasWidth = place.size() > 2;
    g.line.width = place.size() > 2 ? place[2] : 0;
    g.line.hasHeight = place.size() > 3;
    g.line.height = place.size() > 3 ? place[3] : 0;
    return g;
}

const char* SDK_GAUGE = R"(<SimBase.Document Type="AceXML"><SimGauge.Gauge id="s"><Size>100,50</Size>
<MouseArea><FloatPosition>10,10</FloatPosition><Size>20,10</Size>
<MouseClick><Script>1 (&gt;L:a)</Script></MouseClick>
<MouseArea><FloatPosition>5,5</FloatPosition><Size>4,4</Size><MouseClick><Script>1 (&gt;L:b)</Script></MouseClick></MouseArea>
</MouseArea></SimGauge.Gauge></SimBase.Document>)";

const char* CLASSIC_GAUGE = R"(<Gauge Name="c"><Mouse>
<Area Left="40" Top="0" Width="40" Height="20"><Click>1 (&gt;L:c)</Click></Area>
<Area Left="0" Top="20" Right="80" Bottom="40"><Area Left="10" Top="10" Width="10" Height="10"><Click>1 (&gt;L:d)</Click></Area></Area>
</Mouse></Gauge>)";

TEST(PanelPicture, PlacesGaugesAndTheirAreasInTheWindowsUnits) {
    XmlPanel panel;
    panel.gauges.push_back(Entry("A!sdk", SDK_GAUGE));
    panel.gauges.push_back(Entry("A!classic", CLASSIC_GAUGE));
    WindowPicture window;
    window.window.name = "Window00";
    window.window.bitmap = "/panel/main.bmp";
    window.window.bitmapWidth = 800;
    window.window.bitmapHeight = 600;
    window.window.sizeWidth = 1600;
    window.window.sizeHeight = 1200;
    window.gauges = {Line("A!sdk", {200, 100, 200}, 0), Line("A!classic", {0, 0, 160, 80}, 1),
                     Line("B!dll", {500, 500}, -1)};
    WindowPicture second;
    second.window.name = "Window01";
    second.gauges = {Line("A!classic", {30, 40, 80, 40}, 1)};
    std::vector<std::string> bitmaps;
    const std::vector<PicturePane> panes = PanelPicture({window, second}, panel, bitmaps);
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(bitmaps, std::vector<std::string>({"/panel/main.bmp"}));
    EXPECT_EQ(panes[0].bitmap, 0);
    EXPECT_EQ(panes[1].bitmap, -1);
    // size_mm before the bitmap's pixels; a window with neither spans its gauges.
    EXPECT_EQ(std::make_pair(panes[0].width, panes[0].height), std::make_pair(1600.0, 1200.0));
    EXPECT_EQ(std::make_pair(panes[1].width, panes[1].height), std::make_pair(110.0, 80.0));

    struct Box {
        double x, y, w, h;
    };
    const auto expectBox = [](const auto& r, Box b, const char* what) {
        EXPECT_DOUBLE_EQ(r.x, b.x) << what;
        EXPECT_DOUBLE_EQ(r.y, b.y) << what;
        EXPECT_DOUBLE_EQ(r.width, b.w) << what;
        EXPECT_DOUBLE_EQ(r.height, b.h) << what;
    };
    const PictureGauge& sdk = panes[0].gauges[0];
    EXPECT_EQ(sdk.gauge, 0);
    // 100x50 units into 200 wide: twice, the height from the gauge's shape.
    expectBox(sdk, {200, 100, 200, 100}, "sdk gauge");
    ASSERT_EQ(sdk.areas.size(), 2u);
    expectBox(sdk.areas[0], {220, 120, 40, 20}, "sdk area");
    expectBox(sdk.areas[1], {230, 130, 8, 8}, "sdk inner area");
    const PictureGauge& classic = panes[0].gauges[1];
    // The classic gauge's units are its areas' extent, 80x40, into 160x80.
    ASSERT_EQ(classic.areas.size(), 2u);
    expectBox(classic.areas[0], {80, 0, 80, 40}, "classic area");
    expectBox(classic.areas[1], {20, 60, 20, 20}, "classic inner area");
    const PictureGauge& dll = panes[0].gauges[2];
    EXPECT_EQ(dll.gauge, -1);
    EXPECT_TRUE(dll.areas.empty());
    EXPECT_GT(dll.width, 0);
}

// A picture line whose gauge is not the one running at that index (a gauge that failed to load) gets
// no areas rather than another gauge's.
TEST(PanelPicture, GivesNoAreasToALineWhoseGaugeDoesNotRun) {
    XmlPanel panel;
    panel.gauges.push_back(Entry("A!other", CLASSIC_GAUGE));
    WindowPicture window;
    window.window.name = "Window00";
    window.gauges = {Line("A!sdk", {0, 0, 10, 10}, 0)};
    std::vector<std::string> bitmaps;
    const std::vector<PicturePane> panes = PanelPicture({window}, panel, bitmaps);
    EXPECT_EQ(panes[0].gauges[0].gauge, -1);
    EXPECT_TRUE(panes[0].gauges[0].areas.empty());
}

} // namespace
} // namespace gaugebench
