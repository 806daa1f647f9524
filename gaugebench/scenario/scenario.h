// A scenario: what happens in the cockpit while the bench runs a gauge module, and what the author
// expects to come of it. Times are update numbers (18 updates per simulated second); every entry
// remembers the line of the file it came from, for messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gaugebench {

constexpr std::int32_t UPDATES_PER_SECOND = 18;
// Longer runs are refused: six hours of 16-bit stereo at 44100 Hz is about the most a WAV file holds.
constexpr std::int32_t MAX_UPDATES = 6 * 3600 * UPDATES_PER_SECOND;

struct SourcePlace {
    std::int32_t line = 0;
    std::int32_t column = 0;
};

enum class EventKind { SetVariable, KeyEvent, Pause, Resume, Window, SetSimVariable, Click, Ramp, Hold, Release };

struct ScenarioEvent {
    std::int32_t update = 0;
    SourcePlace place;
    EventKind kind = EventKind::SetVariable;
    // SetVariable; SetSimVariable, Ramp, Hold, Release: the variable's name (without its kind); Click: the
    // area; KeyEvent of the aircraft: the event's name ("TOGGLE_MASTER_BATTERY")
    std::string variable;
    double value = 0.0; // SetVariable, SetSimVariable, Ramp; KeyEvent: the argument; Window: the visibility result
    std::uint32_t keyId = 0;    // KeyEvent: the module's event number, or 0 for an event of the aircraft
    std::uint32_t keyValue = 0; // KeyEvent: the module's event's argument
    std::int32_t duration = 0;  // Ramp: its updates
    std::string clickKind;      // Click: LeftSingle, RightSingle, ...
    std::string gauge;          // Click: the gauge named after 'in', or empty
    std::string text;           // the command as written, for the trace and the picture
    char simKind = 'A';         // SetSimVariable: A, C, E or P; Ramp, Hold, Release: A or C
    std::string unit;           // SetSimVariable, Ramp: the unit the value is in, or empty
    bool hasPoint = false;      // Click: 'at X,Y' given
    double pointX = 0;
    double pointY = 0;
};

// `gauge FILE [after]`: an XML gauge of the panel that the bench runs beside the module.
struct ScenarioGauge {
    std::string path; // relative to the scenario file's folder
    bool afterModule = false;
    SourcePlace place;
};

enum class Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class ExpectKind { Variable, SlotAudible, SlotSilent, SlotVolume };

struct Expectation {
    std::int32_t update = 0;
    SourcePlace place;
    ExpectKind kind = ExpectKind::Variable;
    std::string variable;                      // Variable
    Comparison comparison = Comparison::Equal; // Variable, SlotVolume
    double value = 0.0;                        // Variable; SlotVolume: percent, as the INI gives volumes
    std::string slot;                          // Slot*: an index ("3") or a slot's variable name
    SourcePlace slotAt;                        // where the slot was named, for a message when it names no slot
    std::string text;                          // the expectation as written
};

struct Scenario {
    std::string fileName;
    std::string parameters; // `ini`: the placement's parameter string
    bool hasParameters = false;
    std::string root; // `root`: the simulator's folder, relative to the scenario file's folder
    bool hasRoot = false;
    std::string aircraft; // `aircraft`: an aircraft's folder whose panel runs, relative to the scenario's folder
    bool hasAircraft = false;
    std::string panel; // `panel`: the aircraft's panel.NAME folder to use instead of panel; empty for panel
    std::int32_t endUpdate = -1;           // `end`: number of updates to run; -1 until decided
    std::vector<ScenarioEvent> events;     // by update, then file order
    std::vector<Expectation> expectations; // by update, then file order
    std::vector<ScenarioGauge> gauges;     // in file order
    // `model NAME VALUE`: the aircraft model's constants for this run, in file order.
    std::vector<std::pair<std::string, double>> modelSettings;
};

// An A: variable's name as the bench keeps it: upper case, single blanks ("GEAR POSITION",
// "GENERAL ENG COMBUSTION:1"), as the simulator does not tell letter case apart in them.
std::string SimVariableKey(std::string_view name);

struct ScenarioError {
    SourcePlace place;
    std::string message;
};

struct ParsedScenario {
    Scenario scenario;
    std::vector<ScenarioError> errors; // empty when the scenario may run
};

// Reads the scenario that an `include` names (`path` as written, relative to the folder of
// `includingFile`): true with its text and the name to give it in messages, or false with why.
using IncludeReader = bool (*)(const std::string& includingFile, const std::string& path, std::string& name,
                               std::string& text, std::string& error);

// Parses a whole scenario text; `fileName` is used in messages only. Any bytes are accepted as input;
// what is not a valid scenario is reported, never run. Without a reader, `include` is refused.
ParsedScenario ParseScenario(std::string_view text, std::string_view fileName, IncludeReader reader = nullptr);
// Reads an included scenario from the disk, relative to the including file's folder.
bool ReadIncludedScenario(const std::string& includingFile, const std::string& path, std::string& name,
                          std::string& text, std::string& error);
// "file:line:column: message"
std::string FormatScenarioError(const std::string& fileName, const ScenarioError& error);
// Reads a time ("2.5s", "500ms", "2.5" seconds, "u45" update 45) as an update number.
bool ParseTime(std::string_view text, std::int32_t& update, std::string& problem);
const char* ComparisonText(Comparison comparison);
bool Compare(double found, Comparison comparison, double expected);

} // namespace gaugebench
