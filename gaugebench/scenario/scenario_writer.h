// Writing scenarios: numbers and times as the scenario format reads them back, names as tokens, and
// lines of commands at their updates, for the tools that write scenarios (gaugebench init).
#pragma once

#include <cstdint>
#include <string>

#include "gaugebench/scenario/scenario.h"

namespace gaugebench {

// The shortest text that reads back as the same number ("0.5", "-1", "1e+30", "nan", "inf").
std::string NumberText(double value);
// Seconds of an update's start.
inline double UpdateSeconds(std::int32_t update) { return static_cast<double>(update) / UPDATES_PER_SECOND; }

// An update's time as a scenario writes it: seconds to the millisecond ("5.833s", "0.5s"), which
// reads back as the same update.
std::string TimeText(std::int32_t update);

// A name or path as a scenario token: quoted when it holds blanks or '#'; empty when it cannot be
// written at all (a quote or a control character in it).
std::string Token(const std::string& text);

// A scenario's text as it is written, line by line.
struct ScenarioText {
    std::string text;
    std::int32_t now = -1;
    std::size_t expectations = 0;

    // A command at an update: "at TIME" only where the time moves, the commands in one column.
    void Line(std::int32_t update, const std::string& command, const std::string& comment = "");
    void Comment(const std::string& comment) { text += "# " + comment + "\n"; }
    void Blank() { text += "\n"; }
};

} // namespace gaugebench
