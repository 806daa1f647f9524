// The timeline picture (see outputs.h): time runs to the right; one lane per slot shows when its sound
// played once (orange) or looped (blue), the bar's height its volume (with a scale in the legend), its
// volume written above it, a dashed outline when silenced; above the lanes the scenario's events
// (numbered, listed under the picture), stop-all (red), key events of gauges (purple) and the spans in
// which the simulator muted the sounds (sound switched off, or paused); a red cross where an
// expectation failed, in the lane of its slot (or above the lanes for a variable). Under the slots, a
// lane of the mix's momentary loudness with its loudest moment and where the mix clipped.
//
// No two texts overlap: every text's width is estimated from its font size and its characters, and
// labels are placed in rows by that estimate. Close event markers share one label ("17-21"); a bar's
// label takes the first of its lane's label rows where it fits, up to ten rows (then its volume alone;
// where even that finds no room the lane says how many volumes it left out, and the bar's tooltip
// keeps it); labels of stop-all, key events and mutes that find no room are left out (their line or
// band keeps its tooltip).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {
namespace {

constexpr double LABEL_W = 250;
constexpr double PLOT_W = 900;
constexpr double RIGHT_W = 20;
constexpr double WIDTH = LABEL_W + PLOT_W + RIGHT_W;
constexpr double FONT = 11;      // every text: at least this size
constexpr double NAME_FONT = 12; // a lane's variable
constexpr double TITLE_FONT = 13;
// Width of a character as a share of the font size: a little more than sans-serif digits and
// lower case letters take, so that estimated boxes never underestimate.
constexpr double CHAR_EM = 0.62;
constexpr double LABEL_GAP = 4;
constexpr double AXIS_TEXT_Y = 32;
constexpr double AXIS_Y = 36;
constexpr double MARK_Y = 38;       // top of the marker lines
constexpr double EVENT_TEXT_Y = 50; // numbers of the scenario's events
constexpr double OTHER_TEXT_Y = 64; // first row of stop-all, key event and mute labels
constexpr int OTHER_ROWS = 2;       // rows for those
constexpr double ROW_H = 14;        // one row of labels
constexpr double FAIL_ROW_Y = 88;   // crosses of failed expectations of variables
constexpr double LANES_Y = 98;
constexpr double BAR_MAX = 28;          // the bar of a sound at 0 dB
constexpr double BAR_MIN = 3;           // the bar of a silenced sound
constexpr int MAX_LANE_LABEL_ROWS = 10; // beyond this a lane's labels are left out
constexpr double LIST_LINE_H = 16;
// The mix's loudness lane: a row for the loudest moment's label, then the plot, linear in LUFS from
// LOUDNESS_FLOOR (quieter reads as silence) to 0 LUFS at its top.
constexpr double LOUDNESS_LABEL_H = 18;
constexpr double LOUDNESS_H = 60;
constexpr double LOUDNESS_FLOOR = -60;
constexpr double LOUDNESS_GRID = 20; // LUFS between grid lines

std::string Fixed(double v, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Hundredths of a decibel as the shortest text: "-30 dB", "-2.5 dB", "-0.01 dB".
std::string Decibels(std::int32_t hundredths) {
    std::string text = Fixed(hundredths / 100.0, 2);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text + " dB";
}

double TextWidth(const std::string& text, double size) {
    // Characters, not bytes: continuation bytes of UTF-8 take no room of their own.
    std::size_t chars = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return static_cast<double>(chars) * size * CHAR_EM;
}

// Cuts a text to fit `width`, keeping its end (a file's name) or its start, with "..." for what is
// left out.
std::string Fit(const std::string& text, double size, double width, bool keepEnd) {
    if (TextWidth(text, size) <= width) return text;
    const auto room = static_cast<std::size_t>(std::max(0.0, width / (size * CHAR_EM) - 3));
    std::string cut = keepEnd ? text.substr(text.size() - std::min(room, text.size())) : text.substr(0, room);
    // Never leave half a UTF-8 character at the cut.
    if (keepEnd)
        while (!cut.empty() && (static_cast<unsigned char>(cut.front()) & 0xC0) == 0x80) cut.erase(0, 1);
    else
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80) != 0) cut.pop_back();
    return keepEnd ? "..." + cut : cut + "...";
}

std::string Text(double x, double y, const std::string& attributes, const std::string& text) {
    return "<text x=\"" + Fixed(x, 2) + "\" y=\"" + Fixed(y, 2) + "\"" + (attributes.empty() ? "" : " ") +
           attributes + ">" + XmlEscape(text) + "</text>\n";
}

// A text at the left edge cut to fit the lane labels' column (or, for the lists under the picture,
// the picture's width), whole in its tooltip when cut.
std::string FittedText(double y, const std::string& attributes, const std::string& text, double size, bool keepEnd,
                       double width = LABEL_W - 12) {
    const std::string fitted = Fit(text, size, width, keepEnd);
    if (fitted == text) return Text(6, y, attributes, text);
    return "<text x=\"6\" y=\"" + Fixed(y, 2) + "\" " + attributes + "><title>" + XmlEscape(text) + "</title>" +
           XmlEscape(fitted) + "</text>\n";
}

std::string ListLine(double y, const std::string& attributes, const std::string& text) {
    return FittedText(y, attributes, text, FONT, false, WIDTH - 12);
}

// Rows of labels: each keeps the horizontal extents of the labels it holds.
struct LabelRows {
    std::vector<std::vector<std::pair<double, double>>> rows;
    int maxRows = 1;

    // The first row where [x0, x1) keeps clear of every label (a new row if there is room for one),
    // or -1; only the first `limit` rows when given.
    int Place(double x0, double x1, int limit = -1) {
        const int most = limit < 0 ? maxRows : std::min(limit, maxRows);
        for (std::size_t r = 0; r < rows.size() && static_cast<int>(r) < most; ++r) {
            const bool clear = std::all_of(rows[r].begin(), rows[r].end(), [&](const auto& e) {
                return x1 + LABEL_GAP <= e.first || e.second + LABEL_GAP <= x0;
            });
            if (clear) {
                rows[r].push_back({x0, x1});
                return static_cast<int>(r);
            }
        }
        if (static_cast<int>(rows.size()) >= most) return -1;
        rows.push_back({{x0, x1}});
        return static_cast<int>(rows.size()) - 1;
    }
};

// A label's left edge: at the mark, but never past the picture's right edge.
double LabelX(double x, double width) { return std::max(LABEL_W, std::min(x + 2, WIDTH - 2 - width)); }

struct Scale {
    std::int32_t updates;
    double X(std::int32_t update) const { return LABEL_W + PLOT_W * update / std::max(updates, 1); }
};

// Bar height linear in decibels from silence (-100 dB) to full volume, so that -30 dB and -60 dB
// differ as much as -60 dB and -90 dB do.
double BarHeight(std::int32_t volume) {
    const double clamped = std::clamp(volume, -10000, 0);
    return BAR_MIN + (BAR_MAX - BAR_MIN) * (clamped + 10000.0) / 10000.0;
}

// About ten ticks of a round number of seconds.
double TickStep(double seconds) {
    static constexpr double STEPS[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    for (const double step : STEPS)
        if (seconds / step <= 12) return step;
    return 7200;
}

std::string PanText(std::int32_t pan) {
    // The pan as the side and how far: L 30 is 30 dB down on the right.
    if (pan == 0) return "";
    return std::string(pan < 0 ? "L " : "R ") + Fixed(std::abs(pan) / 100.0, std::abs(pan) % 100 ? 2 : 0);
}

std::string SpanTitle(const SlotLane& lane, std::size_t index, const SlotSpan& span) {
    std::string text = "slot " + std::to_string(index) + " (" + std::string(lane.slot->varName) +
                       "): " + (span.looping ? "looping" : "playing once") + " from " + Seconds(span.first) +
                       " s to " + Seconds(span.end) + " s, ";
    text += span.volume <= -10000 ? "silenced (-100 dB)" : "volume " + Fixed(span.volume / 100.0, 2) + " dB";
    return text + ", pan " + std::to_string(span.pan) + " (hundredths of a decibel)";
}

// The lane an expectation of a slot names (its number or its variable), or -1.
int LaneOf(const Expectation& e, const RunRecord& r) {
    if (e.kind == ExpectKind::Variable) return -1;
    if (!e.slot.empty() && e.slot.size() <= 3 && e.slot.find_first_not_of("0123456789") == std::string::npos) {
        const int index = std::stoi(e.slot);
        return index < static_cast<int>(r.lanes.size()) ? index : -1;
    }
    for (std::size_t i = 0; i < r.lanes.size(); ++i)
        if (r.lanes[i].slot->varName == e.slot) return static_cast<int>(i);
    return -1;
}

std::string FailureTitle(const ExpectationResult& f) {
    return "line " + std::to_string(f.expectation.place.line) + ", " + Seconds(f.expectation.update) +
           " s: expected " + f.expected + ", found " + f.found;
}

// A red cross centred at (x, y), with what failed in its tooltip.
std::string Cross(double x, double y, const ExpectationResult& f) {
    const double d = 5;
    return "<path class=\"failed\" data-line=\"" + std::to_string(f.expectation.place.line) + "\" d=\"M" +
           Fixed(x - d, 2) + " " + Fixed(y - d, 2) + "L" + Fixed(x + d, 2) + " " + Fixed(y + d, 2) + "M" +
           Fixed(x - d, 2) + " " + Fixed(y + d, 2) + "L" + Fixed(x + d, 2) + " " + Fixed(y - d, 2) + "\"><title>" +
           XmlEscape(FailureTitle(f)) + "</title></path>\n";
}

struct LaneLabel {
    std::size_t span = 0;
    double x = 0;
    int row = -1;
    std::string text;
};

// One lane: its labels placed first, as they decide its height. Returns the lane's height.
double Lane(std::string& svg, const RunRecord& r, const Scale& s, std::size_t i, double top) {
    const SlotLane& lane = r.lanes[i];
    LabelRows rows{{}, MAX_LANE_LABEL_ROWS};
    std::vector<LaneLabel> labels;
    std::size_t leftOut = 0;
    for (std::size_t k = 0; k < lane.spans.size(); ++k) {
        const SlotSpan& span = lane.spans[k];
        const double x = s.X(span.first), w = std::max(1.0, s.X(span.end) - x);
        // The volume and the pan; the kind too where the bar is long enough to carry it.
        const std::string pan = PanText(span.pan);
        std::string text = Decibels(std::clamp(span.volume, -10000, 0)) + (pan.empty() ? "" : ", " + pan);
        const std::string longer = std::string(span.looping ? "loop " : "once ") + text;
        if (TextWidth(longer, FONT) <= w) text = longer;
        // The pan only where it finds room in the first two rows: crowded bars show their volume alone,
        // which needs less room.
        LaneLabel label{k, 0, -1, ""};
        const std::pair<std::string, int> candidates[] = {{text, pan.empty() ? -1 : 2},
                                                          {Decibels(std::clamp(span.volume, -10000, 0)), -1}};
        for (const auto& [candidate, limit] : candidates) {
            const double width = TextWidth(candidate, FONT);
            label.x = LabelX(x - 1, width);
            label.text = candidate;
            label.row = rows.Place(label.x, label.x + width, limit);
            if (label.row >= 0) break;
        }
        if (label.row < 0) ++leftOut;
        labels.push_back(label);
    }
    const double rowCount = static_cast<double>(rows.rows.size());
    const double barsTop = top + 4 + ROW_H * rowCount;
    const double height = std::max(leftOut > 0 ? 54.0 : 40.0, barsTop + BAR_MAX + 4 - top);

    svg += "<g class=\"lane\" data-slot=\"" + std::to_string(i) + "\">\n";
    svg += "<rect class=\"stripe\" x=\"0\" y=\"" + Fixed(top) + "\" width=\"" + Fixed(WIDTH) + "\" height=\"" +
           Fixed(height) + "\" fill=\"" + (i % 2 ? "#f4f4f4" : "#ffffff") + "\"/>\n";
    const std::string name = std::to_string(i) + " " + std::string(lane.slot->varName);
    const std::string file = std::string(lane.slot->wavePath) + (lane.loaded ? "" : "  (never loaded)");
    svg += FittedText(top + 15, "class=\"name\"", name, NAME_FONT, false);
    svg += FittedText(top + 31, "class=\"file\"", file, FONT, true);
    if (leftOut > 0)
        svg += Text(6, top + 47, "class=\"leftout\"",
                    std::to_string(leftOut) + " volume" + (leftOut == 1 ? "" : "s") + " not written (crowded)");
    for (const LaneLabel& label : labels) {
        const SlotSpan& span = lane.spans[label.span];
        const double x = s.X(span.first);
        const double w = std::max(1.0, s.X(span.end) - x);
        const bool silenced = span.volume <= -10000;
        const double h = BarHeight(span.volume);
        const std::string kind = span.looping ? "loop" : "once";
        const std::string index = " data-span=\"" + std::to_string(label.span) + "\"";
        svg += "<rect class=\"span " + kind + (silenced ? " silenced" : "") + "\"" + index + " data-volume=\"" +
               std::to_string(span.volume) + "\" x=\"" + Fixed(x, 2) + "\" y=\"" +
               Fixed(barsTop + BAR_MAX - h, 2) + "\" width=\"" + Fixed(w, 2) + "\" height=\"" + Fixed(h, 2) +
               "\"><title>" + XmlEscape(SpanTitle(lane, i, span)) + "</title></rect>\n";
        if (label.row >= 0)
            svg += Text(label.x, top + 4 + ROW_H * label.row + FONT, "class=\"spanlabel\"" + index, label.text);
    }
    for (const ExpectationResult& f : r.results)
        if (!f.passed && LaneOf(f.expectation, r) == static_cast<int>(i))
            svg += Cross(s.X(f.expectation.update), barsTop + BAR_MAX / 2, f);
    svg += "</g>\n";
    return height;
}

// The mix's momentary loudness as a line under the slots (one point per update, the loudest of an
// update's pixel column where they crowd), its loudest moment marked and named, and the stretches in
// which the mix clipped in red: how loud the run is to a listener, and where it distorts. Returns the
// lane's height.
double LoudnessLane(std::string& svg, const RunRecord& r, const Scale& s, double top) {
    const double plotTop = top + LOUDNESS_LABEL_H;
    const auto y = [&](double lufs) {
        const double v = std::isfinite(lufs) ? std::clamp(lufs, LOUDNESS_FLOOR, 0.0) : LOUDNESS_FLOOR;
        return plotTop + LOUDNESS_H * v / LOUDNESS_FLOOR;
    };
    const double height = LOUDNESS_LABEL_H + LOUDNESS_H + 8;
    svg += "<g class=\"loudnesslane\">\n<rect class=\"stripe\" x=\"0\" y=\"" + Fixed(top) + "\" width=\"" +
           Fixed(WIDTH) + "\" height=\"" + Fixed(height) + "\" fill=\"#f8fbf6\"/>\n";
    svg += Text(6, top + 15, "class=\"name\"", "mix loudness");
    svg += Text(6, top + 31, "class=\"file\"", "momentary, LUFS");
    for (double lufs = 0; lufs >= LOUDNESS_FLOOR; lufs -= LOUDNESS_GRID) {
        const std::string text = Fixed(lufs, 0);
        svg += "<line class=\"grid\" x1=\"" + Fixed(LABEL_W) + "\" y1=\"" + Fixed(y(lufs), 2) + "\" x2=\"" +
               Fixed(LABEL_W + PLOT_W) + "\" y2=\"" + Fixed(y(lufs), 2) + "\"/>\n";
        svg += Text(LABEL_W - 4 - TextWidth(text, FONT), y(lufs) + 4, "class=\"loudnessscale\"", text);
    }
    for (const MixClip& clip : r.mix.clips) {
        const double x = s.X(clip.first), w = std::max(1.0, s.X(clip.end) - x);
        svg += "<rect class=\"mixclip\" data-first=\"" + std::to_string(clip.first) + "\" x=\"" + Fixed(x, 2) +
               "\" y=\"" + Fixed(plotTop) + "\" width=\"" + Fixed(w, 2) + "\" height=\"" + Fixed(LOUDNESS_H) +
               "\"><title>the mix clipped from " + Seconds(clip.first) + " s to " + Seconds(clip.end) + " s (" +
               std::to_string(clip.samples) + " samples at full scale)</title></rect>\n";
    }
    // A value is the loudness of the 400 ms up to its update's end.
    std::string points;
    double column = -1, loudest = -HUGE_VAL;
    const auto flush = [&] {
        if (column >= 0) points += (points.empty() ? "" : " ") + Fixed(column, 1) + "," + Fixed(y(loudest), 2);
    };
    for (std::size_t u = 0; u < r.mix.momentary.size(); ++u) {
        const double x = std::floor(s.X(static_cast<std::int32_t>(u) + 1));
        if (x != column) {
            flush();
            column = x, loudest = -HUGE_VAL;
        }
        loudest = std::max(loudest, r.mix.momentary[u]);
    }
    flush();
    svg += "<polyline class=\"loudness\" points=\"" + points + "\"/>\n";
    if (r.mix.loudestUpdate >= 0) {
        const double lufs = r.mix.momentary[static_cast<std::size_t>(r.mix.loudestUpdate)];
        const double x = s.X(r.mix.loudestUpdate + 1);
        const std::string text = "loudest " + Fixed(lufs) + " LUFS at " + Seconds(r.mix.loudestUpdate + 1) + " s";
        svg += "<circle class=\"loudest\" data-update=\"" + std::to_string(r.mix.loudestUpdate) + "\" cx=\"" +
               Fixed(x, 2) + "\" cy=\"" + Fixed(y(lufs), 2) + "\" r=\"3.5\"><title>" + text +
               " (momentary)</title></circle>\n";
        svg += Text(LabelX(x, TextWidth(text, FONT)), top + 13, "class=\"loudesttext\"", text);
    }
    svg += "</g>\n";
    return height;
}

// The legend: the bar kinds, the colours of the marks, and the scale of bar heights.
double Legend(std::string& svg, double y) {
    double x = 6;
    const auto swatch = [&](const char* cls, const std::string& text) {
        svg += "<rect class=\"" + std::string(cls) + "\" x=\"" + Fixed(x) + "\" y=\"" + Fixed(y - 9) +
               "\" width=\"14\" height=\"10\"/>\n";
        svg += Text(x + 18, y, "", text);
        x += 18 + TextWidth(text, FONT) + 14;
    };
    swatch("once", "once");
    swatch("loop", "loop");
    swatch("silenced", "silenced");
    svg += Text(x, y, "",
                "grey: muted by the simulator; red line: stop all; purple: key events of gauges; red cross: "
                "a failed expectation");
    // Bars of the heights of 0 dB down to silence in steps of 20 dB, each with its volume under it.
    y += 14;
    svg += Text(6, y + BAR_MAX, "", "bar height by volume:");
    x = 6 + TextWidth("bar height by volume:", FONT) + 14;
    for (std::int32_t volume = 0; volume >= -10000; volume -= 2000) {
        const double h = BarHeight(volume);
        const std::string text = Decibels(volume);
        svg += "<rect class=\"scale loop\" data-volume=\"" + std::to_string(volume) + "\" x=\"" + Fixed(x) +
               "\" y=\"" + Fixed(y + BAR_MAX - h - 10) + "\" width=\"16\" height=\"" + Fixed(h, 2) + "\"/>\n";
        svg += Text(x, y + BAR_MAX + 4, "", text);
        x += std::max(16.0, TextWidth(text, FONT)) + 12;
    }
    return y + BAR_MAX + 4;
}

} // namespace

std::string TimelineSvg(const RunRecord& r) {
    const Scale s{r.updates};
    // Lanes first, into a buffer of their own: their heights depend on their labels.
    std::string lanes;
    double lanesBottom = LANES_Y;
    for (std::size_t i = 0; i < r.lanes.size(); ++i) lanesBottom += Lane(lanes, r, s, i, lanesBottom);
    if (r.lanes.empty()) {
        lanes += Text(6, LANES_Y + 18, "", "The INI file configures no sound slots.");
        lanesBottom += 30;
    }
    if (!r.mix.momentary.empty()) lanesBottom += LoudnessLane(lanes, r, s, lanesBottom);

    // Scenario events numbered in file order, grouped by update for their markers.
    std::map<std::int32_t, std::pair<std::size_t, std::size_t>> numbersAt; // first and last number
    std::vector<const TimelineMark*> listed;
    for (const TimelineMark& m : r.marks) {
        if (m.kind != MarkKind::ScenarioEvent) continue;
        listed.push_back(&m);
        auto [it, added] = numbersAt.try_emplace(m.update, listed.size(), listed.size());
        if (!added) it->second.second = listed.size();
    }
    std::vector<const ExpectationResult*> failed;
    for (const ExpectationResult& f : r.results)
        if (!f.passed) failed.push_back(&f);
    const double listLines =
        static_cast<double>(listed.size() + failed.size() + (failed.empty() ? 0 : 1) + r.panel.size());
    const double height = lanesBottom + 70 + LIST_LINE_H * listLines;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"" + Fixed(WIDTH, 0) +
                      "\" height=\"" + Fixed(height, 0) + "\" viewBox=\"0 0 " + Fixed(WIDTH, 0) + " " +
                      Fixed(height, 0) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    svg += "<style>.name{font-weight:bold;font-size:12px}.file{fill:#555}.once{fill:#e8833a}.loop{fill:#3a7be8}"
           ".silenced{fill:none;stroke:#555;stroke-dasharray:3 2}.spanlabel{fill:#111}"
           ".event{stroke:#888;stroke-dasharray:2 3}.stopall{stroke:#d22;stroke-width:2}"
           ".keyevent{stroke:#7a3ab8;stroke-dasharray:1 2}.finding{stroke:#c60;stroke-dasharray:4 "
           "2}.mute{fill:#888;opacity:0.2}.axis{stroke:#999}"
           ".failed{stroke:#d00;stroke-width:2.5;fill:none}.failtext{fill:#b00}"
           ".grid{stroke:#ddd}.loudnessscale{fill:#555}.loudness{fill:none;stroke:#2a8a2a;stroke-width:1.5}"
           ".loudest{fill:#d22}.loudesttext{fill:#2a6a2a}.mixclip{fill:#d22;opacity:0.3}</style>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Fixed(WIDTH, 0) + "\" height=\"" + Fixed(height, 0) +
           "\" fill=\"#fff\"/>\n";
    svg += "<text x=\"6\" y=\"16\" font-size=\"" + Fixed(TITLE_FONT, 0) + "\" font-weight=\"bold\">" +
           XmlEscape(Fit(r.scenario.fileName, TITLE_FONT, WIDTH - 12, true)) + "</text>\n";

    // Time axis: its labels centred on their ticks, the last one kept inside the picture.
    const double seconds = UpdateSeconds(r.updates);
    const double step = TickStep(seconds);
    svg += "<g class=\"axis\">\n<line x1=\"" + Fixed(LABEL_W) + "\" y1=\"" + Fixed(AXIS_Y) + "\" x2=\"" +
           Fixed(LABEL_W + PLOT_W) + "\" y2=\"" + Fixed(AXIS_Y) + "\"/>\n";
    for (int k = 0; k * step <= seconds + 1e-9; ++k) {
        const double x = LABEL_W + PLOT_W * (k * step) / std::max(seconds, 1e-9);
        svg += "<line x1=\"" + Fixed(x) + "\" y1=\"" + Fixed(AXIS_Y - 4) + "\" x2=\"" + Fixed(x) + "\" y2=\"" +
               Fixed(lanesBottom) + "\" stroke=\"#eee\"/>\n";
        svg += Text(x, AXIS_TEXT_Y, "text-anchor=\"middle\" stroke=\"none\"",
                    Fixed(k * step, step < 1 ? 1 : 0) + " s");
    }
    svg += "</g>\n";
    svg += lanes;

    // Labels of stop-all, key events and mutes share two rows; one without room is left out.
    LabelRows other{{}, OTHER_ROWS};
    const auto otherLabel = [&](double x, const std::string& text, const char* colour) {
        const double width = TextWidth(text, FONT);
        const double lx = LabelX(x, width);
        const int row = other.Place(lx, lx + width);
        if (row >= 0) svg += Text(lx, OTHER_TEXT_Y + ROW_H * row, "fill=\"" + std::string(colour) + "\"", text);
    };
    // Mutes over the lanes, with their cause in a label row.
    for (const MuteSpan& m : r.mutes) {
        const double x = s.X(m.first), w = std::max(1.0, s.X(m.end) - x);
        const char* cause = m.cause == MuteCause::Paused ? "paused" : "sound off";
        svg += "<rect class=\"mute\" data-cause=\"" + std::string(cause) + "\" x=\"" + Fixed(x, 2) + "\" y=\"" +
               Fixed(MARK_Y + 16) + "\" width=\"" + Fixed(w, 2) + "\" height=\"" +
               Fixed(lanesBottom - MARK_Y - 16) + "\"><title>muted: " + cause + " from " + Seconds(m.first) +
               " s to " + Seconds(m.end) + " s</title></rect>\n";
        otherLabel(x, cause, "#555");
    }
    for (const TimelineMark& m : r.marks) {
        if (m.kind != MarkKind::StopAll) continue;
        const double x = s.X(m.update);
        svg += "<line class=\"stopall\" x1=\"" + Fixed(x, 2) + "\" y1=\"" + Fixed(MARK_Y) + "\" x2=\"" +
               Fixed(x, 2) + "\" y2=\"" + Fixed(lanesBottom) + "\"><title>stop all at " + Seconds(m.update) +
               " s</title></line>\n";
        otherLabel(x, "stop all", "#d22");
    }
    for (const TimelineMark& m : r.marks) {
        if (m.kind != MarkKind::KeyEvent) continue;
        const double x = s.X(m.update);
        svg += "<line class=\"keyevent\" x1=\"" + Fixed(x, 2) + "\" y1=\"" + Fixed(MARK_Y) + "\" x2=\"" +
               Fixed(x, 2) + "\" y2=\"" + Fixed(lanesBottom) + "\"><title>" + XmlEscape(m.text) + " at " +
               Seconds(m.update) + " s</title></line>\n";
        otherLabel(x, m.text.substr(0, m.text.find(' ')), "#7a3ab8");
    }
    // A gauge's finding where it first happened: an orange line named by its code.
    for (const TimelineMark& m : r.marks) {
        if (m.kind != MarkKind::Finding) continue;
        const double x = s.X(m.update);
        svg += "<line class=\"finding\" x1=\"" + Fixed(x, 2) + "\" y1=\"" + Fixed(MARK_Y) + "\" x2=\"" +
               Fixed(x, 2) + "\" y2=\"" + Fixed(lanesBottom) + "\"><title>finding " + XmlEscape(m.text) +
               " first at " + Seconds(m.update) + " s</title></line>\n";
        otherLabel(x, m.text.substr(0, m.text.find(' ')), "#c60");
    }

    // Scenario events: a line at each update with events; markers closer than their label's width
    // share one label that names the first and the last number ("17-21").
    struct EventLabel {
        double x;
        std::size_t first, last;
        std::string Text() const {
            return std::to_string(first) +
                   (last == first ? "" : (last == first + 1 ? "," : "-") + std::to_string(last));
        }
    };
    std::vector<EventLabel> eventLabels;
    for (const auto& [update, numbers] : numbersAt) {
        const double x = s.X(update);
        svg += "<line class=\"event\" x1=\"" + Fixed(x, 2) + "\" y1=\"" + Fixed(MARK_Y) + "\" x2=\"" +
               Fixed(x, 2) + "\" y2=\"" + Fixed(lanesBottom) + "\"/>\n";
        if (!eventLabels.empty()) {
            EventLabel& last = eventLabels.back();
            EventLabel joined{last.x, last.first, numbers.second};
            if (x < last.x + TextWidth(joined.Text(), FONT) + LABEL_GAP) {
                last = joined;
                continue;
            }
        }
        eventLabels.push_back({x, numbers.first, numbers.second});
    }
    for (EventLabel& label : eventLabels) {
        // Keep the last labels inside the picture; the one before makes room by ending earlier.
        label.x = LabelX(label.x, TextWidth(label.Text(), FONT));
    }
    for (std::size_t i = eventLabels.size(); i-- > 1;) {
        const double limit = eventLabels[i].x - LABEL_GAP - TextWidth(eventLabels[i - 1].Text(), FONT);
        eventLabels[i - 1].x = std::min(eventLabels[i - 1].x, limit);
    }
    for (const EventLabel& label : eventLabels)
        svg += Text(label.x, EVENT_TEXT_Y, "class=\"eventnumber\"", label.Text());

    // Failed expectations of variables, above the lanes.
    for (const ExpectationResult* f : failed)
        if (LaneOf(f->expectation, r) < 0) svg += Cross(s.X(f->expectation.update), FAIL_ROW_Y, *f);

    // Legend, the aircraft's panel, the failed expectations and the list of events.
    double y = Legend(svg, lanesBottom + 18);
    for (std::size_t i = 0; i < r.panel.size(); ++i) {
        y += LIST_LINE_H;
        svg +=
            ListLine(y, i == 0 ? "font-weight=\"bold\" class=\"panellist\"" : "class=\"panellist\"", r.panel[i]);
    }
    if (!failed.empty()) {
        y += LIST_LINE_H;
        svg += Text(6, y, "font-weight=\"bold\" class=\"failtext\"",
                    std::to_string(failed.size()) + " failed expectation" + (failed.size() == 1 ? "" : "s") + ":");
        for (const ExpectationResult* f : failed) {
            y += LIST_LINE_H;
            svg += ListLine(y, "class=\"failtext faillist\"", FailureTitle(*f));
        }
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        y += LIST_LINE_H;
        svg += ListLine(y, "class=\"eventlist\"",
                        std::to_string(i + 1) + "  " + Seconds(listed[i]->update) + " s  (line " +
                            std::to_string(listed[i]->line) + ")  " + listed[i]->text);
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace gaugebench
