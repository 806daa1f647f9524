// The timeline picture read back as XML: over crowded runs no two texts overlap (their boxes estimated
// from font size and characters), no text is smaller than 11 px, every bar carries its volume, bar
// heights grow with the volume in decibels, and failed expectations are marked at their time and lane.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {
namespace {

struct Box {
    double x0, y0, x1, y1;
    std::string text;
};

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

std::size_t Characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Font sizes the style sheet gives to classes.
std::map<std::string, double> ClassFontSizes(const std::string& css) {
    std::map<std::string, double> sizes;
    const std::regex rule(R"(\.([\w-]+)\{[^}]*font-size:([0-9.]+)px)");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), rule); it != std::sregex_iterator(); ++it)
        sizes[(*it)[1]] = std::stod((*it)[2]);
    return sizes;
}

double FontSize(const pugi::xml_node& text, const std::map<std::string, double>& classes, double inherited) {
    if (const pugi::xml_attribute a = text.attribute("font-size")) return a.as_double();
    const std::string cls = text.attribute("class").value();
    for (const auto& [name, size] : classes)
        if (std::regex_search(cls, std::regex("(^| )" + name + "( |$)"))) return size;
    return inherited;
}

struct Read {
    pugi::xml_document doc;
    pugi::xml_node root;
    std::vector<Box> boxes;
    std::vector<double> sizes;
};

// Parses the picture and estimates a box for every text: 0.6 em per character, the font size above
// the baseline and a quarter of it below.
void ReadSvg(const std::string& svg, Read& read) {
    const pugi::xml_parse_result parsed = read.doc.load_string(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    read.root = read.doc.child("svg");
    ASSERT_TRUE(read.root);
    const double inherited = read.root.attribute("font-size").as_double();
    const auto classes = ClassFontSizes(read.root.child("style").child_value());
    for (const auto& [name, size] : classes) read.sizes.push_back(size);
    for (const pugi::xpath_node& n : read.root.select_nodes("//text")) {
        const pugi::xml_node t = n.node();
        const double size = FontSize(t, classes, inherited);
        read.sizes.push_back(size);
        const std::string text = t.child_value();
        const double width = 0.6 * size * static_cast<double>(Characters(text));
        double x = t.attribute("x").as_double();
        if (std::string(t.attribute("text-anchor").value()) == "middle") x -= width / 2;
        const double y = t.attribute("y").as_double();
        read.boxes.push_back({x, y - size, x + width, y + 0.25 * size, text});
    }
}

// A slot as a run's configuration holds it, alive for the whole program as the configuration is for
// its record; names longer than the module's capacity are cut as the module cuts them.
const SoundSlot* SlotOf(const std::string& variable, const std::string& wavePath) {
    static std::deque<SoundSlot> slots;
    SoundSlot& slot = slots.emplace_back();
    slot.varName[variable.copy(slot.varName, sizeof slot.varName - 1)] = '\0';
    slot.wavePath[wavePath.copy(slot.wavePath, sizeof slot.wavePath - 1)] = '\0';
    return &slot;
}

SlotLane LaneOf(const std::string& variable, std::vector<SlotSpan> spans) {
    return {SlotOf(variable, ".\\Sound\\" + variable + ".wav"), true, std::move(spans)};
}

RunRecord Events(std::int32_t updates, const std::vector<std::int32_t>& at) {
    RunRecord r;
    r.scenario.fileName = "crowded.scn";
    r.updates = updates;
    for (std::size_t i = 0; i < at.size(); ++i)
        r.marks.push_back({at[i], MarkKind::ScenarioEvent, "set v " + std::to_string(i), static_cast<int>(i) + 1});
    return r;
}

// Runs whose marks and bars crowd each other.
struct CrowdedRun {
    const char* name;
    RunRecord record;
    bool everyLabel; // room for the label of every bar
};

std::vector<CrowdedRun> CrowdedRuns() {
    std::vector<CrowdedRun> runs;
    {
        // Events on consecutive updates, twice at the same update, and at the very end.
        RunRecord r = Events(252, {0, 1, 2, 2, 3, 4, 5, 6, 40, 41, 100, 101, 102, 103, 104, 105, 250, 251, 252});
        r.lanes.push_back(LaneOf("engine", {{9, 252, true, -2000, 0}}));
        runs.push_back({"events on consecutive updates", std::move(r), true});
    }
    {
        // Short bars side by side in one lane, each with another volume and pan, and at the end.
        RunRecord r = Events(1000, {10, 500});
        std::vector<SlotSpan> spans;
        for (std::int32_t k = 0; k < 20; ++k)
            spans.push_back({100 + 9 * k, 109 + 9 * k, k % 2 == 0, -123 * k, k % 3 == 0 ? 0 : -1550 * (k % 4)});
        spans.push_back({995, 1000, false, -10000, 10000});
        r.lanes.push_back(LaneOf("clicks", spans));
        r.lanes.push_back(LaneOf("idle", {}));
        runs.push_back({"short bars side by side", std::move(r), true});
    }
    {
        // Stop-all, key events and mutes at nearly the same time; a long scenario name and long names.
        RunRecord r = Events(36, {1, 2, 3});
        r.scenario.fileName = std::string(300, 'n') + ".scn";
        for (std::int32_t u = 10; u < 20; ++u) {
            r.marks.push_back({u, MarkKind::StopAll, "", 0});
            r.marks.push_back({u, MarkKind::KeyEvent, "SOUND_TOGGLE 1 from panel.xml", 0});
        }
        r.mutes = {{10, 12, MuteCause::SoundOff}, {12, 14, MuteCause::Paused}, {14, 15, MuteCause::SoundOff}};
        SlotLane lane = LaneOf(std::string(200, 'v'), {{0, 36, true, -5000, -300}});
        lane.slot = SlotOf(std::string(200, 'v'), "./Sound/" + std::string(110, 'w') + "/\xc3\xa9t\xc3\xa9.wav");
        r.lanes.push_back(lane);
        // An aircraft's panel, listed under the legend: long lines are cut to the picture's width.
        r.panel = {"panel /sim/SimObjects/Airplanes/A/panel/panel.cfg: 2 gauge lines",
                   "[Window00] gauge00=A!" + std::string(300, 'g') + ": runs before the module",
                   "[Window00] gauge01=soundgauge!sound: the sound gauge"};
        runs.push_back({"marks at one time, long names", std::move(r), true});
    }
    {
        // A loop whose volume changes at every update: more labels than the lane's rows hold.
        RunRecord r = Events(400, {});
        std::vector<SlotSpan> spans;
        for (std::int32_t u = 0; u < 400; ++u) spans.push_back({u, u + 1, true, -25 * u, 0});
        r.lanes.push_back(LaneOf("engine", spans));
        runs.push_back({"a volume at every update", std::move(r), false});
    }
    {
        // The mix's loudness lane, its loudest moment at the very end and a clipped stretch.
        RunRecord r = Events(90, {5, 80});
        r.lanes.push_back(LaneOf("engine", {{0, 90, true, 0, 0}}));
        for (std::int32_t u = 0; u < 90; ++u) r.mix.momentary.push_back(u == 0 ? -HUGE_VAL : -40.0 + u * 0.4);
        r.mix.loudestUpdate = 89;
        r.mix.clips.push_back({70, 89, 1000, {0}});
        runs.push_back({"the mix's loudness", std::move(r), true});
    }
    return runs;
}

TEST(Timeline, TextsNeverOverlapAreLargeEnoughAndEveryBarShowsItsVolume) {
    for (const auto& [name, record, everyLabel] : CrowdedRuns()) {
        SCOPED_TRACE(name);
        Read read;
        ReadSvg(TimelineSvg(record), read);
        for (const double size : read.sizes) EXPECT_GE(size, 11.0);
        for (std::size_t i = 0; i < read.boxes.size(); ++i)
            for (std::size_t j = i + 1; j < read.boxes.size(); ++j)
                EXPECT_FALSE(Overlap(read.boxes[i], read.boxes[j]))
                    << "'" << read.boxes[i].text << "' and '" << read.boxes[j].text << "'";
        // Every text stays inside the picture.
        const double width = read.root.attribute("width").as_double();
        for (const Box& b : read.boxes) {
            EXPECT_GE(b.x0, 0.0) << b.text;
            EXPECT_LE(b.x1, width) << b.text;
        }
        // Each bar's label, in its lane, holds its volume in decibels; a lane without room for some
        // says how many it left out.
        std::size_t bars = 0;
        for (const pugi::xpath_node& lane : read.root.select_nodes("//g[@class='lane']")) {
            std::size_t unlabelled = 0;
            for (const pugi::xpath_node& bar : lane.node().select_nodes("rect[contains(@class,'span')]")) {
                ++bars;
                const std::string span = bar.node().attribute("data-span").value();
                const double db = bar.node().attribute("data-volume").as_double() / 100.0;
                const pugi::xpath_node label =
                    lane.node().select_node(("text[@class='spanlabel'][@data-span='" + span + "']").c_str());
                if (!label) {
                    ++unlabelled;
                    continue;
                }
                const std::string text = label.node().child_value();
                const std::smatch m = [&] {
                    std::smatch found;
                    std::regex_search(text, found, std::regex(R"((-?[0-9.]+) dB)"));
                    return found;
                }();
                ASSERT_FALSE(m.empty()) << text;
                EXPECT_NEAR(std::stod(m[1]), db, 0.005) << text;
            }
            const pugi::xpath_node leftOut = lane.node().select_node("text[@class='leftout']");
            if (everyLabel || unlabelled == 0) {
                EXPECT_EQ(unlabelled, 0u);
                EXPECT_FALSE(leftOut);
            } else {
                ASSERT_TRUE(leftOut);
                EXPECT_EQ(
                    std::string(leftOut.node().child_value()).rfind(std::to_string(unlabelled) + " volumes", 0),
                    0u)
                    << leftOut.node().child_value();
            }
        }
        std::size_t expected = 0;
        for (const SlotLane& lane : record.lanes) expected += lane.spans.size();
        EXPECT_EQ(bars, expected);
    }
}

TEST(Timeline, AnAircraftsPanelIsListedInOrderUnderTheLegend) {
    RunRecord r = Events(36, {1});
    r.panel = {"panel p.cfg: 2 gauge lines", "[Window00] gauge00=A!b: runs before the module",
               "[Window00] gauge01=soundgauge!sound: the sound gauge"};
    Read read;
    ReadSvg(TimelineSvg(r), read);
    const pugi::xpath_node_set lines = read.root.select_nodes("//text[contains(@class,'panellist')]");
    ASSERT_EQ(lines.size(), r.panel.size());
    double last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(std::string(lines[i].node().child_value()).find(r.panel[i]), std::string::npos);
        EXPECT_GT(lines[i].node().attribute("y").as_double(), last);
        last = lines[i].node().attribute("y").as_double();
    }
    EXPECT_LE(last, read.root.attribute("height").as_double());
    // Without an aircraft there is no panel list.
    Read without;
    ReadSvg(TimelineSvg(Events(36, {1})), without);
    EXPECT_TRUE(without.root.select_nodes("//text[contains(@class,'panellist')]").empty());
}

TEST(Timeline, CloseEventsShareOneLabelThatNamesTheirNumbers) {
    const RunRecord r = Events(252, {17, 18, 19, 20, 21, 200});
    Read read;
    ReadSvg(TimelineSvg(r), read);
    std::vector<std::string> labels;
    for (const pugi::xpath_node& n : read.root.select_nodes("//text[@class='eventnumber']"))
        labels.push_back(n.node().child_value());
    EXPECT_EQ(labels, (std::vector<std::string>{"1-5", "6"}));
}

TEST(Timeline, BarHeightsGrowWithTheVolumeInDecibels) {
    // Hundredths of a decibel, from silence to full volume.
    const std::int32_t volumes[] = {-10000, -9000, -6000, -3000, -1000, -600, -100, -50, 0};
    RunRecord r = Events(180, {});
    std::vector<SlotSpan> spans;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(std::size(volumes)); ++k)
        spans.push_back({20 * k, 20 * k + 20, true, volumes[k], 0});
    r.lanes.push_back(LaneOf("engine", spans));
    Read read;
    ReadSvg(TimelineSvg(r), read);
    std::map<std::int32_t, double> height;
    for (const pugi::xpath_node& n : read.root.select_nodes("//g[@class='lane']/rect[contains(@class,'span')]"))
        height[n.node().attribute("data-volume").as_int()] = n.node().attribute("height").as_double();
    ASSERT_EQ(height.size(), std::size(volumes));
    for (std::size_t k = 1; k < std::size(volumes); ++k)
        EXPECT_GT(height[volumes[k]], height[volumes[k - 1]]) << volumes[k] << " against " << volumes[k - 1];
    // -30 dB and -60 dB differ by a fifth of the tallest bar at least.
    EXPECT_GE(height[-3000] - height[-6000], 0.2 * height[0]);
    // The legend's scale draws bars the same way, one per volume it names.
    std::map<std::int32_t, double> scale;
    for (const pugi::xpath_node& n : read.root.select_nodes("//rect[contains(@class,'scale')]"))
        scale[n.node().attribute("data-volume").as_int()] = n.node().attribute("height").as_double();
    ASSERT_GE(scale.size(), 4u);
    for (const auto& [volume, h] : scale)
        if (height.count(volume)) {
            EXPECT_DOUBLE_EQ(h, height[volume]) << volume;
        }
}

TEST(Timeline, FailedExpectationsAreMarkedAtTheirTimeAndLane) {
    RunRecord r = Events(180, {});
    r.lanes.push_back(LaneOf("engine", {{0, 180, true, 0, 0}}));
    r.lanes.push_back(LaneOf("horn", {}));
    struct Case {
        ExpectKind kind;
        const char* slot;
        std::int32_t update;
        bool passed;
        int lane; // where the cross goes: -1 above the lanes, -2 nowhere
    };
    const Case cases[] = {
        {ExpectKind::SlotSilent, "engine", 36, false, 0}, {ExpectKind::SlotAudible, "1", 90, false, 1},
        {ExpectKind::Variable, "", 45, false, -1},        {ExpectKind::SlotAudible, "0", 50, true, -2},
        {ExpectKind::SlotAudible, "horn", 170, false, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ExpectationResult result;
        result.expectation.kind = cases[i].kind;
        result.expectation.slot = cases[i].slot;
        result.expectation.update = cases[i].update;
        result.expectation.place.line = static_cast<int>(i) + 10;
        result.passed = cases[i].passed;
        result.expected = "something";
        result.found = "something else";
        r.results.push_back(result);
    }
    Read read;
    ReadSvg(TimelineSvg(r), read);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const std::string line = std::to_string(i + 10);
        const pugi::xpath_node cross =
            read.root.select_node(("//path[@class='failed'][@data-line='" + line + "']").c_str());
        if (cases[i].lane == -2) {
            EXPECT_FALSE(cross);
            continue;
        }
        ASSERT_TRUE(cross);
        const pugi::xml_node parent = cross.node().parent();
        if (cases[i].lane < 0) {
            EXPECT_STREQ(parent.name(), "svg");
        } else {
            EXPECT_EQ(parent.attribute("data-slot").as_int(-1), cases[i].lane);
        }
        // The cross is centred on the expectation's time.
        double x0 = 0, y0 = 0;
        ASSERT_EQ(std::sscanf(cross.node().attribute("d").value(), "M%lf %lf", &x0, &y0), 2);
        const pugi::xml_node axis = read.root.select_node("//g[@class='axis']/line").node();
        const double left = axis.attribute("x1").as_double(), right = axis.attribute("x2").as_double();
        EXPECT_NEAR(x0 + 5, left + (right - left) * cases[i].update / r.updates, 0.01);
        EXPECT_NE(std::string(cross.node().child("title").child_value()).find("line " + line), std::string::npos);
    }
    EXPECT_EQ(read.root.select_nodes("//text[contains(@class,'faillist')]").size(), 4u);
}

} // namespace
} // namespace gaugebench

namespace gaugebench {
namespace {

// The loudness lane's plot as the picture draws it: x of an update's end, y of a loudness.
struct LoudnessPlot {
    double left, right, top, bottom, floor;
    double X(double update, double updates) const { return left + (right - left) * update / updates; }
    double Y(double lufs) const { return top + (bottom - top) * std::clamp(lufs, floor, 0.0) / floor; }
};

LoudnessPlot ReadPlot(const pugi::xml_node& root) {
    const pugi::xml_node axis = root.select_node("//g[@class='axis']/line").node();
    std::vector<double> grid;
    for (const pugi::xpath_node& n : root.select_nodes("//g[@class='loudnesslane']/line[@class='grid']"))
        grid.push_back(n.node().attribute("y1").as_double());
    double floor = 0;
    for (const pugi::xpath_node& n : root.select_nodes("//text[@class='loudnessscale']"))
        floor = std::min(floor, std::stod(n.node().child_value()));
    if (grid.empty()) return {0, 0, 0, 0, 0};
    return {axis.attribute("x1").as_double(), axis.attribute("x2").as_double(),
            *std::min_element(grid.begin(), grid.end()), *std::max_element(grid.begin(), grid.end()), floor};
}

// The line follows the momentary loudness (silence at the floor); a long run keeps one point per pixel
// column, its loudest; the loudest moment is a dot at its time and level, named in a label; clipped
// stretches are bands at their time.
TEST(Timeline, TheMixsLoudnessIsALineWithItsLoudestMomentAndClippedStretches) {
    struct Case {
        const char* name;
        std::int32_t updates;
        std::int32_t loudest;
        std::vector<MixClip> clips;
    };
    const Case cases[] = {
        {"short", 40, 25, {{10, 14, 300, {0}}}},
        {"longer than the plot is wide", 4000, 3999, {{100, 101, 2, {0}}, {2000, 2400, 9000, {0}}}},
        {"silent throughout", 30, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord r = Events(c.updates, {});
        r.lanes.push_back(LaneOf("engine", {{0, c.updates, true, 0, 0}}));
        // A slow rise and fall with silence at the start; the loudest update stands out.
        for (std::int32_t u = 0; u < c.updates; ++u)
            r.mix.momentary.push_back(c.loudest < 0 || u < 3 ? -HUGE_VAL : -50.0 + 20.0 * std::sin(u * 0.01));
        if (c.loudest >= 0) r.mix.momentary[static_cast<std::size_t>(c.loudest)] = -6.5;
        r.mix.loudestUpdate = c.loudest;
        r.mix.clips = c.clips;
        Read read;
        ReadSvg(TimelineSvg(r), read);
        const LoudnessPlot plot = ReadPlot(read.root);
        ASSERT_LT(plot.top, plot.bottom);
        ASSERT_LT(plot.floor, -20);

        const pugi::xml_node line = read.root.select_node("//polyline[@class='loudness']").node();
        ASSERT_TRUE(line);
        std::vector<std::pair<double, double>> points;
        std::istringstream text(line.attribute("points").value());
        for (double x = 0, y = 0; text >> x && text.ignore(1) && text >> y;) points.emplace_back(x, y);
        EXPECT_LE(points.size(), static_cast<std::size_t>(plot.right - plot.left) + 1);
        EXPECT_GE(points.size(), std::min<std::size_t>(static_cast<std::size_t>(c.updates), 800));
        for (const auto& [x, y] : points) {
            // Each point is the loudest of the updates whose end falls in its pixel column.
            double loudest = -HUGE_VAL;
            for (std::int32_t u = 0; u < c.updates; ++u)
                if (std::floor(plot.X(u + 1, c.updates)) == x)
                    loudest = std::max(loudest, r.mix.momentary[static_cast<std::size_t>(u)]);
            EXPECT_NEAR(y, plot.Y(std::isfinite(loudest) ? loudest : plot.floor), 0.01) << x;
        }

        const pugi::xml_node dot = read.root.select_node("//circle[@class='loudest']").node();
        const pugi::xml_node label = read.root.select_node("//text[@class='loudesttext']").node();
        if (c.loudest < 0) {
            EXPECT_FALSE(dot);
            EXPECT_FALSE(label);
        } else {
            ASSERT_TRUE(dot);
            EXPECT_NEAR(dot.attribute("cx").as_double(), plot.X(c.loudest + 1, c.updates), 0.01);
            EXPECT_NEAR(dot.attribute("cy").as_double(), plot.Y(-6.5), 0.01);
            ASSERT_TRUE(label);
            EXPECT_NE(std::string(label.child_value()).find("-6.5 LUFS at " + Seconds(c.loudest + 1) + " s"),
                      std::string::npos)
                << label.child_value();
            EXPECT_LE(label.attribute("x").as_double() + 0.62 * 11 * Characters(label.child_value()),
                      read.root.attribute("width").as_double());
        }

        const pugi::xpath_node_set bands = read.root.select_nodes("//rect[@class='mixclip']");
        ASSERT_EQ(bands.size(), c.clips.size());
        for (std::size_t k = 0; k < c.clips.size(); ++k) {
            const pugi::xml_node band = bands[k].node();
            EXPECT_NEAR(band.attribute("x").as_double(), plot.X(c.clips[k].first, c.updates), 0.01);
            // At least a pixel wide, however short.
            const double width = plot.X(c.clips[k].end, c.updates) - plot.X(c.clips[k].first, c.updates);
            EXPECT_NEAR(band.attribute("width").as_double(), std::max(1.0, width), 0.01);
        }
    }
}

// A record without a rendered mix (a refused or empty run) has no loudness lane.
TEST(Timeline, NoMixNoLoudnessLane) {
    RunRecord r = Events(20, {});
    r.lanes.push_back(LaneOf("engine", {{0, 20, true, 0, 0}}));
    Read read;
    ReadSvg(TimelineSvg(r), read);
    EXPECT_FALSE(read.root.select_node("//g[@class='loudnesslane']"));
    EXPECT_TRUE(read.root.select_node("//g[@class='lane']"));
}

} // namespace
} // namespace gaugebench
