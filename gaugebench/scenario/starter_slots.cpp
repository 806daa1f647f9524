// The starter's slot sections: each slot played once, looped and stopped, with what the module does
// with its file (see starter_scenario.h).
#include <algorithm>
#include <cmath>
#include <set>

#include "gaugebench/scenario/starter_parts.h"
#include "gaugebench/text/chars.h"

namespace gaugebench::starter {
namespace {

// A one-shot longer than this is stopped after a second rather than waited for.
constexpr double LONGEST_WAIT_SECONDS = 8.0;

// Updates of at least `seconds`, rounded up to whole half seconds.
std::int32_t HalfSecondsAtLeast(double seconds) {
    return static_cast<std::int32_t>(std::ceil(std::max(seconds, 0.0) * 2 - 1e-9)) * HALF_SECOND;
}

std::string Percent(double percent) { return NumberText(std::round(percent * 100) / 100) + " %"; }

// Why a slot gets no commands of its own, or empty.
std::string SkipReason(const StarterSlot& slot, const StarterInput& input, const std::set<std::string>& earlier,
                       const std::map<std::string, PanelWriter>& writers) {
    if (Token(slot.variable).empty()) return "its variable's name cannot be written in a scenario";
    if (earlier.count(slot.variable)) return "it shares its variable with an earlier slot, which commands both";
    if (slot.variable == input.volumeVariable || slot.variable == input.stopVariable)
        return "its variable is the volume or the stop-all variable";
    // The module matches variable names without letter case.
    for (const auto& [name, writer] : writers)
        if (text::EqualNoCase(name, slot.variable))
            return "the panel's gauge " + writer.gauge + " writes its variable " +
                   (writer.always ? "at every update"
                                  : "when a condition of its script holds (inside an if{, or an element "
                                    "shown only at times)") +
                   ": drive it through what that gauge reads";
    return "";
}

// A one-shot that ends by itself: its end, or stopped after a second when it is long. Returns the
// update at which the slot is expected ended.
std::int32_t OneShotEnd(ScenarioText& s, const StarterSlot& slot, const std::string& var, std::int32_t t) {
    if (slot.seconds > LONGEST_WAIT_SECONDS) {
        s.Line(t + 2 * HALF_SECOND, "set " + var + " 0", "stop it: it is long");
        return t + 3 * HALF_SECOND;
    }
    return t + HalfSecondsAtLeast(slot.seconds + 0.3);
}

// One slot: played once, looped and stopped, with what the module does. Returns the update after it.
std::int32_t SlotSection(ScenarioText& s, const StarterSlot& slot, const StarterInput& input, std::int32_t t,
                         std::vector<std::string>& notes) {
    const std::string var = Token(slot.variable);
    const std::string place = "slot " + std::to_string(slot.index);
    s.Comment("Slot " + std::to_string(slot.index) + ": " + slot.variable + ", " + slot.wavePath + " (" +
              slot.detail + "), at " + Percent(slot.volumePercent) + ".");
    switch (slot.sound) {
    case StarterSound::Missing: {
        // The module writes the ErrorFlag value into the variable in place of the command.
        const std::string flag = std::to_string(input.errorFlag);
        notes.push_back("warning: " + place + ": " + slot.wavePath +
                        " cannot be opened; the scenario expects the slot silent and its variable " + flag);
        s.Comment("The file is missing: the module writes ErrorFlag (" + flag +
                  ") into the variable in place of the command" +
                  (input.errorFlag == -1 ? " and plays the sound once the file appears." : "."));
        s.Line(t, "set " + var + " 1", "play once");
        s.Line(t + HALF_SECOND, "expect " + var + " == " + flag);
        s.Line(t + HALF_SECOND, "expect slot " + var + " silent");
        return t + 2 * HALF_SECOND;
    }
    case StarterSound::Truncated: {
        // The module plays what the file holds, or nothing when the data cannot be read: either way
        // the one-shot has ended once the declared length is over.
        notes.push_back("warning: " + place + ": " + slot.detail);
        s.Comment("The file is cut short: the scenario expects only that the one-shot ends.");
        s.Line(t, "set " + var + " 1", "play once");
        const std::int32_t end = OneShotEnd(s, slot, var, t);
        s.Line(end, "expect " + var + " == 0");
        return end + HALF_SECOND;
    }
    case StarterSound::Unplayable: {
        // A file the module loads but cannot play: the slot stays silent and a one-shot ends at once.
        notes.push_back("warning: " + place + ": " + slot.wavePath + ": " + slot.detail +
                        "; the scenario expects the slot silent");
        s.Comment("The module cannot play this file: the slot stays silent and a one-shot ends at once.");
        s.Line(t, "set " + var + " 1", "play once");
        s.Line(t + HALF_SECOND, "expect " + var + " == 0");
        s.Line(t + HALF_SECOND, "expect slot " + var + " silent");
        return t + 2 * HALF_SECOND;
    }
    case StarterSound::Plays:
        break;
    }

    // A sound at 0 % plays in silence.
    const std::string heard = slot.volumePercent > 0 ? "audible" : "silent";
    if (slot.volumePercent <= 0) s.Comment("Its volume is 0 %: it plays in silence.");
    s.Line(t, "set " + var + " 1", "play once");
    s.Line(t, "expect slot " + var + " " + heard);
    s.Line(t, "expect " + var + " == 1");
    const std::int32_t end = OneShotEnd(s, slot, var, t);
    s.Line(end, "expect " + var + " == 0", "the module writes 0 once it has ended");
    s.Line(end, "expect slot " + var + " silent");

    const std::int32_t loop = end + HALF_SECOND;
    s.Line(loop, "set " + var + " 2", "loop");
    s.Line(loop, "expect slot " + var + " " + heard);
    s.Line(loop + HALF_SECOND, "expect " + var + " == 2");
    s.Line(loop + HALF_SECOND, "expect slot " + var + " " + heard);
    s.Line(loop + 2 * HALF_SECOND, "set " + var + " 0", "stop");
    s.Line(loop + 3 * HALF_SECOND, "expect " + var + " == 0");
    s.Line(loop + 3 * HALF_SECOND, "expect slot " + var + " silent");
    return loop + 4 * HALF_SECOND;
}

} // namespace

std::int32_t WriteSlots(ScenarioText& s, const StarterInput& input,
                        const std::map<std::string, PanelWriter>& writers, std::vector<std::string>& notes) {
    std::int32_t t = HALF_SECOND;
    std::set<std::string> earlier;
    const StarterSlot* firstPlaying = nullptr;
    for (const StarterSlot& slot : input.slots) {
        const std::string skip = SkipReason(slot, input, earlier, writers);
        earlier.insert(slot.variable);
        if (!skip.empty()) {
            s.Comment("Slot " + std::to_string(slot.index) + " (" + slot.variable + ") is left out: " + skip +
                      ".");
            notes.push_back("warning: slot " + std::to_string(slot.index) + " left out: " + skip);
            s.Blank();
            continue;
        }
        t = SlotSection(s, slot, input, t, notes);
        if (firstPlaying == nullptr && slot.sound == StarterSound::Plays && slot.volumePercent > 0)
            firstPlaying = &slot;
        s.Blank();
    }
    if (input.slots.empty()) s.Comment("The INI file configures no sound slots.");

    // Stop all: a loop stopped by the stop-all variable, which the module sets back to 0.
    if (firstPlaying != nullptr && !Token(input.stopVariable).empty()) {
        const std::string var = Token(firstPlaying->variable), stop = Token(input.stopVariable);
        s.Comment("Stop all: the module stops every sound and writes 0 into " + input.stopVariable +
                  " and the slots' variables.");
        s.Line(t, "set " + var + " 2", "loop");
        s.Line(t + HALF_SECOND, "set " + stop + " 1", "stop all");
        s.Line(t + 2 * HALF_SECOND, "expect " + stop + " == 0");
        s.Line(t + 2 * HALF_SECOND, "expect " + var + " == 0");
        s.Line(t + 2 * HALF_SECOND, "expect slot " + var + " silent");
        t += 3 * HALF_SECOND;
    }
    return t;
}

} // namespace gaugebench::starter
