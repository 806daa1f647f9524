// The report's Loudness section (see outputs.h): what a listener hears in the mix and in each slot's
// file, with the lint's own figures and codes, so that a run's report and the lint agree.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {
namespace {

// The seam's picture: its size, and the sample range it spans at the least (1/8 of full scale), so
// that a quiet wrap is not blown up into a jump.
constexpr double SEAM_W = 160;
constexpr double SEAM_H = 48;
constexpr double SEAM_LEAST = 0.125;

std::string Formatted(const char* format, double value, const char* unit = "") {
    if (!std::isfinite(value)) return "&#8212;";
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text + std::string(*unit ? " " : "") + unit;
}

bool Looped(const SlotLane& lane) {
    return std::any_of(lane.spans.begin(), lane.spans.end(), [](const SlotSpan& s) { return s.looping; });
}

bool PlayedOnce(const SlotLane& lane) {
    return std::any_of(lane.spans.begin(), lane.spans.end(), [](const SlotSpan& s) { return !s.looping; });
}

// The lint's codes for this file as this run played it (gaugebench/lint/sound_findings.cpp).
std::vector<const char*> SoundCodes(const SlotLane& lane) {
    const sound::SoundAnalysis& a = lane.sound;
    std::vector<const char*> codes;
    if (!a.measured) return codes;
    if (Looped(lane) && a.SeamClicks()) codes.push_back("wav-loop-seam");
    if (!a.clipRuns.empty()) codes.push_back("wav-clipped");
    if (a.Offset()) codes.push_back("wav-dc-offset");
    if (PlayedOnce(lane) && a.StartsLate()) codes.push_back("wav-lead-silence");
    if (Looped(lane) && a.LoopGaps()) codes.push_back("wav-loop-gap");
    return codes;
}

// A cell, marked when its figure raises a finding.
std::string FigureCell(const std::string& text, bool raised) {
    return std::string(raised ? "<td class=\"heard\">" : "<td>") + text + "</td>";
}

// The last and first milliseconds of the loop joined at its wrap (a dashed line), the end in grey and
// the start in blue: a clean wrap reads as one wave, a click as a step at the line.
std::string SeamSvg(const sound::SoundAnalysis& a) {
    const std::vector<float>& p = a.seamPicture;
    if (p.size() < 2) return "";
    double range = SEAM_LEAST;
    for (const float v : p) range = std::max(range, static_cast<double>(std::fabs(v)));
    const double step = SEAM_W / static_cast<double>(p.size() - 1);
    const auto point = [&](std::size_t i) {
        return Formatted("%.1f", step * static_cast<double>(i)) + "," +
               Formatted("%.1f", SEAM_H / 2 - (SEAM_H / 2 - 2) * p[i] / range);
    };
    std::string before, after;
    for (std::size_t i = 0; i < a.seamPictureSplit; ++i) before += (before.empty() ? "" : " ") + point(i);
    // The end's line reaches the start's first point: the jump is drawn, not left as a gap.
    for (std::size_t i = a.seamPictureSplit == 0 ? 0 : a.seamPictureSplit - 1; i < p.size(); ++i)
        after += (after.empty() ? "" : " ") + point(i);
    const double wrap = step * static_cast<double>(a.seamPictureSplit) - step / 2;
    const std::string ms = Formatted("%.1f", 1000.0 * static_cast<double>(a.seamPictureSplit) / a.rate);
    return "<svg class=\"seam\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Formatted("%.0f", SEAM_W) +
           "\" height=\"" + Formatted("%.0f", SEAM_H) + "\" viewBox=\"0 0 " + Formatted("%.0f", SEAM_W) + " " +
           Formatted("%.0f", SEAM_H) + "\"><title>channel " + std::to_string(a.seamChannel + 1) + ": its last " +
           ms + " ms and first " + ms + " ms, joined at the wrap; a jump of " + Formatted("%.4f", a.seamJump) +
           " (full scale 1), up to " + Formatted("%.3f", range) + " drawn</title>" +
           "<rect width=\"100%\" height=\"100%\" fill=\"#fafafa\" stroke=\"#ccc\"/>" + "<line x1=\"0\" y1=\"" +
           Formatted("%.0f", SEAM_H / 2) + "\" x2=\"" + Formatted("%.0f", SEAM_W) + "\" y2=\"" +
           Formatted("%.0f", SEAM_H / 2) + "\" stroke=\"#e4e4e4\"/>" + "<line class=\"wrap\" x1=\"" +
           Formatted("%.1f", wrap) + "\" y1=\"0\" x2=\"" + Formatted("%.1f", wrap) + "\" y2=\"" +
           Formatted("%.0f", SEAM_H) + "\" stroke=\"#d22\" stroke-dasharray=\"2 2\"/>" +
           "<polyline class=\"end\" fill=\"none\" stroke=\"#888\" points=\"" + before + "\"/>" +
           "<polyline class=\"start\" fill=\"none\" stroke=\"#36c\" points=\"" + after + "\"/></svg>";
}

// One slot's row: loudness, then the lint's figures of its file.
std::string SlotRow(const RunRecord& r, std::size_t i) {
    const SlotLane& lane = r.lanes[i];
    const sound::SoundAnalysis& a = lane.sound;
    std::string row = "<tr data-slot=\"" + std::to_string(i) + "\"><td>" + std::to_string(i) + "</td><td>" +
                      XmlEscape(lane.slot->varName) + "</td><td>" + XmlEscape(lane.slot->wavePath) + "</td><td>" +
                      Formatted("%.1f", lane.fileLoudness, "LUFS") + "</td><td>" +
                      Formatted("%.1f", lane.truePeak, "dBTP") + "</td><td>" +
                      Formatted("%.1f", lane.heardLoudness, "LUFS") + "</td>";
    if (!a.measured) return row + "<td colspan=\"5\">not measured</td></tr>\n";
    const bool looped = Looped(lane);
    // The seam: its jump against the sound's own steps, for a looped slot only.
    row += looped ? FigureCell(Formatted("%.1f", a.SeamRatio()) + "&#215; (" + Formatted("%.4f", a.seamJump) + ")",
                               a.SeamClicks())
                  : "<td>not looped</td>";
    row += FigureCell(a.clipRuns.empty()
                          ? "none"
                          : std::to_string(a.clipRuns.size()) + " run" + (a.clipRuns.size() == 1 ? "" : "s") +
                                ", " + std::to_string(a.clippedSamples) + " samples",
                      !a.clipRuns.empty());
    row += FigureCell(a.silent
                          ? "silent"
                          : Formatted("%.3f", a.leadSilence, "s") + " / " + Formatted("%.3f", a.tailSilence, "s"),
                      (PlayedOnce(lane) && a.StartsLate()) || (looped && a.LoopGaps()));
    std::string codes;
    for (const char* code : SoundCodes(lane)) codes += (codes.empty() ? "" : ", ") + std::string(code);
    row += "<td>" + codes + "</td><td>" + (looped ? SeamSvg(a) : "") + "</td></tr>\n";
    return row;
}

} // namespace

std::string LoudnessHtml(const RunRecord& r) {
    std::string html = "<h2>Loudness</h2>\n<p>The mix: " + Formatted("%.1f", r.mix.integrated, "LUFS") +
                       " integrated, true peak " + Formatted("%.1f", r.mix.truePeak, "dBTP");
    if (r.mix.loudestUpdate >= 0)
        html += ", loudest " +
                Formatted("%.1f", r.mix.momentary[static_cast<std::size_t>(r.mix.loudestUpdate)], "LUFS") +
                " (momentary) at " + Seconds(r.mix.loudestUpdate + 1) + " s";
    html += ".</p>\n";
    for (const MixClip& clip : r.mix.clips) {
        std::string slots;
        for (std::int32_t i : clip.slots)
            slots += (slots.empty() ? "" : ", ") + XmlEscape(r.lanes[static_cast<std::size_t>(i)].slot->varName);
        html += "<p class=\"fail\">mix-clipped: the mix reached full scale from " + Seconds(clip.first) +
                " s to " + Seconds(clip.end) + " s (" + std::to_string(clip.samples) + " samples), with " +
                (slots.empty() ? "no slot" : slots) + " sounding</p>\n";
    }
    html += "<table class=\"slots\"><tr><th>slot</th><th>variable</th><th>file</th><th>file loudness</th>"
            "<th>true peak</th><th>as heard</th><th>seam (&#215; its steps' 99th percentile, jump)</th>"
            "<th>clipping</th><th>silence at start / end</th><th>lint</th><th>seam at the wrap</th></tr>\n";
    for (std::size_t i = 0; i < r.lanes.size(); ++i)
        if (!r.lanes[i].spans.empty()) html += SlotRow(r, i);
    html += "</table>\n";
    return html;
}

} // namespace gaugebench
