// The session's lines: the page's actions as scenario lines, the saved scenario, and the page's
// messages taken for the run (see session.h).
#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/studio/session.h"

namespace gaugebench {

std::string ErrorMessage(const std::string& text) {
    return nlohmann::json{{"type", "error"}, {"error", text}}.dump();
}

bool ReadPanelBitmap(StudioLink& link, std::size_t id, std::string& bytes) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(link.mutex);
        if (id >= link.bitmaps.size()) return false;
        path = link.bitmaps[id];
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

std::string TakePageMessage(StudioLink& link, const std::string& text) {
    PageCommand command;
    std::string error;
    if (!ParsePageMessage(text, command, error)) return ErrorMessage("message refused: " + error);
    std::lock_guard<std::mutex> lock(link.mutex);
    if (link.commands.size() >= 256) return ErrorMessage("message refused: too many waiting");
    link.commands.push_back(std::move(command));
    return {};
}

std::string CommandLine(const PageCommand& command, const XmlPanel& panel, std::string& error) {
    switch (command.kind) {
    case PageCommandKind::Pause:
        return "pause";
    case PageCommandKind::Resume:
        return "resume";
    case PageCommandKind::Click: {
        if (command.gauge >= panel.gauges.size()) {
            error = "no gauge " + std::to_string(command.gauge) + " in the panel";
            return {};
        }
        const std::string gauge = Token(panel.gauges[command.gauge].label);
        if (gauge.empty()) {
            error = "the gauge's name cannot be written in a scenario";
            return {};
        }
        return "click " + std::to_string(command.area) + " " + command.clickKind + " in " + gauge;
    }
    case PageCommandKind::Set: {
        const std::string value = NumberText(command.value);
        if (command.variable.rfind("L:", 0) == 0) return "set " + command.variable.substr(2) + " " + value;
        return "set " + command.variable + " " + value + (command.unit.empty() ? "" : " " + command.unit);
    }
    default:
        error = "not an action";
        return {};
    }
}

std::string ScriptedLine(const ScenarioEvent& event) {
    if (event.kind != EventKind::Click) return event.text;
    std::string line = "click " + Token(event.variable) + " " + event.clickKind;
    if (event.hasPoint) line += " at " + NumberText(event.pointX) + "," + NumberText(event.pointY);
    if (!event.gauge.empty()) line += " in " + Token(event.gauge);
    return line;
}

std::string SessionScenario(const std::string& header, const std::vector<SessionLine>& lines, std::int32_t end) {
    ScenarioText text;
    text.Comment("A session of gaugebench studio: its actions, and after each the slots it started or stopped.");
    text.text += header;
    text.text += "end " + TimeText(std::max(end, 1)) + "\n";
    text.Blank();
    for (const SessionLine& line : lines) text.Line(line.update, line.command);
    return text.text;
}

} // namespace gaugebench
