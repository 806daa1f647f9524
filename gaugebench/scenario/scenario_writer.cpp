// Writing scenarios (see scenario_writer.h).
#include "gaugebench/scenario/scenario_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gaugebench {

std::string NumberText(double value) {
    if (std::isnan(value)) return "nan"; // whatever its sign bit
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "?";
}

std::string Token(const std::string& text) {
    if (text.empty()) return "";
    bool quote = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || b < 0x20 || b == 0x7F) return "";
        if (c == ' ' || c == '#') quote = true;
    }
    return quote ? "\"" + text + "\"" : text;
}

std::string TimeText(std::int32_t update) {
    // Milliseconds rounded down: the time falls within the update's eighteenth of a second, so it
    // reads back as the same update (an event takes the first update at or after its time).
    const std::int64_t ms = static_cast<std::int64_t>(std::max(update, 0)) * 1000 / UPDATES_PER_SECOND;
    std::string text = std::to_string(ms / 1000);
    if (const std::int64_t part = ms % 1000; part != 0) {
        std::string digits = std::to_string(1000 + part).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text + "s";
}

void ScenarioText::Line(std::int32_t update, const std::string& command, const std::string& comment) {
    std::string line;
    if (update != now) {
        line = "at " + TimeText(update);
        now = update;
    }
    // The command column starts at 10, and always after a blank: "at 106.5s" fills nine characters.
    line.resize(std::max<std::size_t>(line.empty() ? 0 : line.size() + 1, 9), ' ');
    line += command;
    if (!comment.empty()) {
        line.resize(std::max<std::size_t>(line.size() + 1, 40), ' ');
        line += "# " + comment;
    }
    text += line + "\n";
    if (command.rfind("expect ", 0) == 0) ++expectations;
}

} // namespace gaugebench
