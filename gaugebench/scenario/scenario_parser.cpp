// The scenario parser: one command per line, `#` starts a comment, tokens are separated by blanks and
// a path may be quoted. Every problem is collected with its line and column; a scenario with any
// problem is never returned as runnable.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "gaugebench/gaugefile/gauge_file.h"
#include "gaugebench/scenario/scenario.h"
#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/simmodel/sim_model.h"
#include "gaugebench/text/chars.h"
#include "gaugebench/text/edit_distance.h"
#include "host/gauge_abi.h"

namespace gaugebench {
namespace {

// Upper bound, in bytes of the token's text, on every name the parser stores: plain variables,
// normalised sim variables, click areas and gauges, and slots. Name, SimVariable and Hold all
// check it.
constexpr std::size_t MAX_NAME_CHARS = 255;
// Lines checks this before each line and then stops reading, adding one final note. An include
// copies all of its nested errors at once, so the list can end up longer than this.
constexpr std::size_t MAX_ERRORS = 20;
// The top-level parser has depth 0 and each nested parser has one more. A file read at depth 8 can
// no longer include, so a chain of includes stops there, even when a file includes itself.
constexpr std::int32_t MAX_INCLUDE_DEPTH = 8;

// A slice of the line passed to Split, so it is valid only while that text lives. The column is
// 1-based and, for a quoted token, points at the opening quote. The quoted flag lets keywords,
// numbers and times refuse text that came from quotes.
struct Token {
    std::string_view text;
    std::int32_t column = 0;
    bool quoted = false;
};

// Pairs a sound key's scenario name with its key id. Key compares both sides after KeyEventKey, so
// the match follows that normalisation rather than exact spelling.
struct KeyName {
    const char* name;
    std::uint32_t id;
};
constexpr KeyName KEY_NAMES[] = {
    {"sound_toggle", KEY_SOUND_TOGGLE},
    {"sound_set", KEY_SOUND_SET},
    {"sound_on", KEY_SOUND_ON},
    {"sound_off", KEY_SOUND_OFF},
};

using text::IsLineBlank;

// Holds the tokens of one line and records errors with this line's number. Every checking helper
// returns false after recording its error, so callers chain them with || and return on the first
// failure.
class LineParser {
public:
    LineParser(ParsedScenario& out, std::int32_t line) : out(out), line(line) {}

    // Splits the line into tokens. False (with an error) for a character that has no place in a
    // scenario or an unclosed quote.
    bool Split(std::string_view text) {
        // Walks the line byte by byte, skipping blanks between tokens.
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (IsLineBlank(c)) {
                ++i;
                continue;
            }
            // A '#' starts a comment only where a token would begin. Inside an unquoted token, as
            // in a#b, it stays part of the token.
            if (c == '#') break;
            const auto column = static_cast<std::int32_t>(i + 1);
            if (c == '"') {
                // Quoted text runs to the next quote, with no escapes and no control-character
                // check. "" gives an empty token, which Name and the path checks then reject.
                const std::size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos) return Fail(column, "a quote that is not closed");
                tokens.push_back({text.substr(i + 1, close - i - 1), column, true});
                i = close + 1;
                continue;
            }
            std::size_t end = i;
            // An unquoted token ends only at a blank. A quote in its middle, as in a"b, is kept as
            // an ordinary character.
            while (end < text.size() && !IsLineBlank(text[end])) {
                const auto b = static_cast<unsigned char>(text[end]);
                // Characters that IsLineBlank accepts end the token before this test, so only
                // other bytes below 0x20 and DEL are refused. Bytes from 0x80 up, such as UTF-8
                // text, pass.
                if (b < 0x20 || b == 0x7F) return Fail(static_cast<std::int32_t>(end + 1), "a control character");
                ++end;
            }
            tokens.push_back({text.substr(i, end - i), column, false});
            i = end;
        }
        // One past the last character, where errors about a missing token point. It is set only
        // when the whole line splits.
        endColumn = static_cast<std::int32_t>(text.size() + 1);
        return true;
    }

    std::vector<Token> tokens;
    std::int32_t endColumn = 1;

    // Always returns false, so `return Fail(...)` both records the error and ends the caller.
    bool Fail(std::int32_t column, std::string message) {
        out.errors.push_back({{line, column}, std::move(message)});
        return false;
    }

    // The token at `index`, or an error at the end of the line naming what is missing.
    const Token* Need(std::size_t index, const char* what) {
        // Error messages name what is missing, so callers pass a description of the expected
        // token.
        if (index < tokens.size()) return &tokens[index];
        Fail(endColumn, std::string("missing ") + what);
        return nullptr;
    }

    bool NoMore(std::size_t index) {
        // True when no token is at or after index. Otherwise the first surplus token is reported.
        if (index >= tokens.size()) return true;
        return Fail(tokens[index].column,
                    "unexpected '" + std::string(tokens[index].text) + "' at the end of the line");
    }

    bool Number(const Token& token, double& value) {
        std::string_view text = token.text;
        // std::from_chars refuses a leading '+', so one is stripped first. It does accept forms
        // such as 1e3, inf and nan, which lets an expectation compare against NaN.
        if (!text.empty() && text[0] == '+') text.remove_prefix(1);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole token must be the number: 12ft fails. A quoted number is refused even if it
        // would parse.
        if (token.quoted || text.empty() || ec != std::errc() || end != text.data() + text.size())
            return Fail(token.column, "'" + std::string(token.text) + "' is not a number");
        return true;
    }

    bool Unsigned(const Token& token, std::uint32_t& value) {
        std::string_view text = token.text;
        int base = 10;
        // The 0x or 0X prefix switches to base 16 only when digits follow. 0x1F gives 31, while 0x
        // alone stays base 10 and fails at the 'x'.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        // from_chars on an unsigned type refuses signs. Values above 32 bits report
        // result_out_of_range and land in this same error.
        if (token.quoted || text.empty() || ec != std::errc() || end != text.data() + text.size())
            return Fail(token.column,
                        "'" + std::string(token.text) + "' is not a whole number from 0 to 4294967295");
        return true;
    }

    bool Name(const Token& token, std::string& name) {
        // Quoted names are accepted, which is how names with blanks, such as tooltip text, get in.
        if (token.text.empty()) return Fail(token.column, "an empty name");
        if (token.text.size() > MAX_NAME_CHARS)
            return Fail(token.column, "a name longer than " + std::to_string(MAX_NAME_CHARS) + " characters");
        name = token.text;
        return true;
    }

    bool Time(const Token& token, std::int32_t& update) {
        std::string problem;
        // ParseTime's own explanation is appended after the colon, so each kind of mistake gets
        // its own hint.
        if (token.quoted || !ParseTime(token.text, update, problem))
            return Fail(token.column, "'" + std::string(token.text) + "' is not a time: " + problem);
        return true;
    }

private:
    ParsedScenario& out;
    std::int32_t line;
};

// Rebuilds the command from `from` onward with single spaces for event and expectation text. Quote
// marks are not restored.
std::string Joined(const std::vector<Token>& tokens, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += tokens[i].text;
    }
    return text;
}

bool ParseComparison(std::string_view text, Comparison& comparison) {
    // Matching is exact, so the order here does not matter. '=' is accepted as a synonym for '=='.
    static constexpr std::pair<std::string_view, Comparison> OPERATORS[] = {
        {"==", Comparison::Equal},        {"=", Comparison::Equal},      {"!=", Comparison::NotEqual},
        {"<", Comparison::Less},          {"<=", Comparison::LessEqual}, {">", Comparison::Greater},
        {">=", Comparison::GreaterEqual},
    };
    for (const auto& [name, value] : OPERATORS) {
        if (text == name) {
            comparison = value;
            return true;
        }
    }
    return false;
}

// Remembers the line of the first accepted directive, so a repeat can point back to it.
struct Directive {
    std::int32_t line = 0; // 0: not given yet
};

// Parses one file into `out`. An include runs a nested parser into its own ParsedScenario with the
// same reader, and this parser copies the results only when that file has no error.
class ScenarioParser {
public:
    // `start` is both the origin and the first cursor. Every line of an included file therefore
    // happens no earlier than the include that read it.
    ScenarioParser(ParsedScenario& out, IncludeReader reader, std::int32_t start = 0, std::int32_t depth = 0)
        : out(out), origin(start), cursor(start), reader(reader), depth(depth) {}

    void Line(std::string_view text, std::int32_t line) {
        LineParser p(out, line);
        if (!p.Split(text) || p.tokens.empty()) return;
        std::size_t at = 0;
        // A line without 'at' happens at the cursor, which is where the last 'at' or 'wait' left
        // it.
        std::int32_t update = cursor;
        if (p.tokens[0].text == "at" && !p.tokens[0].quoted) {
            const Token* time = p.Need(1, "time after 'at' (e.g. 2.5s or u45)");
            if (time == nullptr || !p.Time(*time, update)) return;
            // An included file's times count from its include's.
            if (origin + static_cast<std::int64_t>(update) > MAX_UPDATES) {
                p.Fail(time->column, "the included time goes beyond the longest run (6 hours)");
                return;
            }
            update += origin;
            // The cursor moves with the absolute time, so later lines without 'at', and later
            // waits, continue from here.
            cursor = update;
            at = 2;
            if (at == p.tokens.size()) return; // "at 3s" alone moves the cursor
        }
        const Token& command = p.tokens[at];
        // A quoted command becomes an empty word, so no keyword matches it and it is reported as
        // an unknown command.
        const std::string_view word = command.quoted ? std::string_view() : command.text;
        if (word == "ini" || word == "root" || word == "end" || word == "wait" || word == "gauge" ||
            word == "aircraft" || word == "panel" || word == "model") {
            // Directives, wait, gauge and model describe the run or move the cursor, so they
            // cannot follow 'at'.
            if (at != 0) {
                p.Fail(command.column, "'" + std::string(word) + "' takes no time before it");
                return;
            }
            if (word == "wait") return Wait(p);
            if (word == "gauge") return Gauge(p, line);
            if (word == "model") return Model(p);
            return DirectiveLine(p, word, line);
        }
        // The include gets this line's time, from 'at' or the cursor, as the origin of everything
        // in the file.
        if (word == "include") return Include(p, at + 1, update, {line, command.column});
        ScenarioEvent event;
        event.update = update;
        event.place = {line, command.column};
        event.text = Joined(p.tokens, at);
        // Only a second token shaped like A:, C:, E: or P: (any case) goes to SimVariable.
        // Anything else, such as L:x, is a plain variable name with exactly one value.
        if (word == "set" && at + 1 < p.tokens.size() && IsSimVariable(p.tokens[at + 1])) {
            if (!SimVariable(p, at + 1, event)) return;
        } else if (word == "click") {
            if (!Click(p, at + 1, event)) return;
        } else if (word == "set") {
            const Token* name = p.Need(at + 1, "variable name after 'set'");
            const Token* value = name ? p.Need(at + 2, "value to set") : nullptr;
            if (!value || !p.Name(*name, event.variable) || !p.Number(*value, event.value) || !p.NoMore(at + 3))
                return;
            event.kind = EventKind::SetVariable;
        } else if (word == "key") {
            if (!Key(p, at + 1, event)) return;
        } else if (word == "ramp") {
            if (!Ramp(p, at + 1, event)) return;
        } else if (word == "hold" || word == "release") {
            if (!Hold(p, at + 1, event)) return;
            event.kind = word == "hold" ? EventKind::Hold : EventKind::Release;
        } else if (word == "pause" || word == "resume") {
            if (!p.NoMore(at + 1)) return;
            event.kind = word == "pause" ? EventKind::Pause : EventKind::Resume;
        } else if (word == "window") {
            const Token* state = p.Need(at + 1, "'show', 'hide' or a number after 'window'");
            if (state == nullptr) return;
            if (state->text == "show") {
                event.value = 1;
            } else if (state->text == "hide") {
                event.value = 0;
            } else {
                double value = 0;
                if (!p.Number(*state, value)) return;
                if (value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0) {
                    p.Fail(state->column, "the window's state is a whole 32-bit number");
                    return;
                }
                event.value = value;
            }
            if (!p.NoMore(at + 2)) return;
            event.kind = EventKind::Window;
        } else if (word == "expect") {
            Expect(p, at + 1, update, line);
            return;
        } else {
            p.Fail(command.column, "unknown command '" + std::string(command.text) +
                                       "' (set, key, ramp, hold, release, click, pause, resume, window, expect, "
                                       "wait, at, include, ini, root, end, gauge, aircraft, panel, model)");
            return;
        }
        // Only events that passed every check reach the list. Expect stores its own result, and
        // the directive lines store nothing here.
        out.scenario.events.push_back(std::move(event));
    }

    // The cursor counts as well, so a trailing wait stretches the default end.
    std::int32_t LastUpdate() const { return std::max(cursor, lastUpdate); }

    // Every line of a text, up to the most problems worth reading.
    void Lines(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // a UTF-8 mark from a Windows editor
        std::int32_t line = 0;
        // Using <= gives one final line after a trailing newline, and one empty line for empty
        // text. Both are blank and add nothing.
        for (std::size_t start = 0; start <= text.size(); ++line) {
            if (out.errors.size() >= MAX_ERRORS) {
                // The note points at the first line that was not read.
                out.errors.push_back({{line + 1, 1}, "too many problems; the rest of the file was not read"});
                break;
            }
            // Lines split on '\n' only. Any other byte left at the end of a line is handled by
            // Split like any other character.
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            Line(text.substr(start, end - start), line + 1);
            // Tracked after every line, because a later 'at' can move the cursor back to an
            // earlier time.
            lastUpdate = std::max(lastUpdate, cursor);
            start = end + 1;
        }
    }

private:
    // Only the cursor moves, and no event is produced. "wait 1s" after "at 2s" puts the following
    // lines at 3s.
    void Wait(LineParser& p) {
        const Token* time = p.Need(1, "duration after 'wait' (e.g. 1s or u18)");
        std::int32_t updates = 0;
        if (time == nullptr || !p.Time(*time, updates) || !p.NoMore(2)) return;
        if (cursor + static_cast<std::int64_t>(updates) > MAX_UPDATES) {
            p.Fail(time->column, "the wait goes beyond the longest run (6 hours)");
            return;
        }
        cursor += updates;
    }

    void DirectiveLine(LineParser& p, std::string_view word, std::int32_t line) {
        // The chain ends with 'end' because "end" is the only word left that DirectiveLine
        // receives.
        Directive& seen = word == "ini"        ? ini
                          : word == "root"     ? root
                          : word == "aircraft" ? aircraft
                          : word == "panel"    ? panel
                                               : end;
        if (seen.line != 0) {
            p.Fail(p.tokens[0].column,
                   "'" + std::string(word) + "' is given twice (first on line " + std::to_string(seen.line) + ")");
            return;
        }
        const Token* value = p.Need(1, word == "end"     ? "time after 'end'"
                                       : word == "panel" ? "the panel's name (panel.NAME)"
                                                         : "path (quote it if it holds blanks)");
        if (value == nullptr) return;
        Scenario& s = out.scenario;
        if (word == "end") {
            std::int32_t update = 0;
            if (!p.Time(*value, update)) return;
            // "end 0" or "end u0" would give a run with no update.
            if (update < 1) {
                p.Fail(value->column, "a run lasts at least one update");
                return;
            }
            if (!p.NoMore(2)) return;
            s.endUpdate = update;
        } else if (word == "panel") {
            // Only a quoted "" can give an empty value here. A slash or backslash would make it a
            // path instead of a folder's NAME.
            if (value->text.empty() || value->text.find_first_of("/\\") != std::string::npos) {
                p.Fail(value->column, "a panel's name is the NAME of the aircraft's panel.NAME folder");
                return;
            }
            if (!p.NoMore(2)) return;
            s.panel = value->text;
        } else {
            // ini alone accepts an empty quoted path, and it still sets hasParameters.
            if (value->text.empty() && word != "ini") {
                p.Fail(value->column, "an empty path");
                return;
            }
            if (!p.NoMore(2)) return;
            (word == "ini" ? s.parameters : word == "root" ? s.root : s.aircraft) = value->text;
            (word == "ini" ? s.hasParameters : word == "root" ? s.hasRoot : s.hasAircraft) = true;
        }
        // Marked only after success, so a first attempt that failed does not trigger the 'given
        // twice' error on the next one.
        seen.line = line;
    }

    static bool IsSimVariable(const Token& token) {
        if (token.text.size() < 2 || token.text[1] != ':') return false;
        // Clearing bit 0x20 turns an ASCII lowercase letter into its uppercase form, so a: and A:
        // both count.
        const char kind = static_cast<char>(token.text[0] & ~0x20);
        return kind == 'A' || kind == 'C' || kind == 'E' || kind == 'P';
    }

    // "14:30" or "14:30:15": a time of day in seconds.
    static bool TimeOfDay(std::string_view text, double& seconds) {
        // Accumulates base 60 from the left. "14:30" gives 14*60+30 = 870, and the loop at the end
        // multiplies once more to 52200 seconds. "14:30:15" gives 870*60+15 = 52215.
        seconds = 0;
        int parts = 0;
        while (!text.empty()) {
            const std::size_t colon = text.find(':');
            const std::string_view part = text.substr(0, colon);
            double value = 0;
            const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
            // Each part must be a complete non-negative number, and a fourth part fails.
            if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value < 0 || ++parts > 3)
                return false;
            seconds = seconds * 60 + value;
            if (colon == std::string_view::npos) break;
            text.remove_prefix(colon + 1);
        }
        for (int i = parts; i < 3; ++i) seconds *= 60;
        // A single number is not a time of day, so SimVariable reads it as a plain number instead.
        return parts >= 2;
    }

    // "set A:INDICATED ALTITUDE 1000 feet", "set C:fs9gps:WaypointsNumber 3", "set E:LOCAL TIME 14:30":
    // the name may hold blanks; the first number after it is the value, and what follows is its unit.
    bool SimVariable(LineParser& p, std::size_t at, ScenarioEvent& event) {
        // Without a ramp, the variable's tokens run to the end of the line.
        return SimVariable(p, at, p.tokens.size(), p.endColumn, event);
    }

    // The same over the tokens before `end` (a ramp's 'over'), `endColumn` where they stop.
    bool SimVariable(LineParser& p, std::size_t at, std::size_t end, std::int32_t endColumn,
                     ScenarioEvent& event) {
        const char kind = static_cast<char>(p.tokens[at].text[0] & ~0x20);
        const bool clock = kind == 'E' || kind == 'P';
        std::size_t valueAt = at + 1;
        double value = 0;
        // The first token that is a complete number, or for E: and P: a time of day, is the value.
        // Every token before it is the name, so a name word that is itself a number ends the name
        // there.
        for (; valueAt < end; ++valueAt) {
            const Token& t = p.tokens[valueAt];
            std::string_view text = t.text;
            if (!text.empty() && text[0] == '+') text.remove_prefix(1);
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (!t.quoted && !text.empty() && ec == std::errc() && end == text.data() + text.size()) break;
            // The original text is tried, with any '+' left on, because TimeOfDay needs the
            // colons.
            if (!t.quoted && clock && TimeOfDay(t.text, value)) break;
        }
        // For a ramp, endColumn is the column of 'over', so the message points there.
        if (valueAt >= end) return p.Fail(endColumn, "missing value to set");
        std::string name;
        for (std::size_t i = at; i < valueAt; ++i) {
            if (!name.empty()) name += ' ';
            name += p.tokens[i].text;
        }
        std::string unit;
        for (std::size_t i = valueAt + 1; i < end; ++i) {
            if (!unit.empty()) unit += ' ';
            unit += p.tokens[i].text;
        }
        // Drops the two-character kind prefix and normalises the rest. "a:indicated  altitude"
        // gives INDICATED ALTITUDE.
        name = SimVariableKey(std::string_view(name).substr(2));
        const std::string label = std::string(1, kind) + ":";
        if (name.empty()) return p.Fail(p.tokens[at].column, "an " + label + " variable without a name");
        if (name.size() > MAX_NAME_CHARS)
            return p.Fail(p.tokens[at].column,
                          "a name longer than " + std::to_string(MAX_NAME_CHARS) + " characters");
        std::string problem;
        // Unit problems point at the first unit token, or at the end when no unit was written.
        const std::int32_t unitColumn = valueAt + 1 < end ? p.tokens[valueAt + 1].column : endColumn;
        if (clock) {
            if (!xmlgauge::IsSettableClockVariable(name))
                return p.Fail(p.tokens[at].column, "the scenario cannot set " + label + name +
                                                       " (it sets LOCAL TIME, ZULU TIME, the date, TIME ZONE "
                                                       "OFFSET and UNITS OF MEASURE)");
            // A trial set on a throwaway state catches a bad value or unit now, with this line's
            // place, instead of during the run.
            xmlgauge::SimState probe;
            if (!xmlgauge::SetClockValue(probe, name, value, unit, problem)) return p.Fail(unitColumn, problem);
        } else if (!xmlgauge::CheckSimUnit(kind, name, unit, problem)) {
            return p.Fail(unitColumn, problem);
        }
        event.kind = EventKind::SetSimVariable;
        event.simKind = kind;
        event.variable = name;
        event.value = value;
        event.unit = unit;
        return true;
    }

    // "click AREA [KIND] [at X,Y] [in GAUGE]": an area by number or tooltip text, LeftSingle by
    // default; the point is where in the area (M:X and M:Y), its centre by default.
    bool Click(LineParser& p, std::size_t at, ScenarioEvent& event) {
        const Token* area = p.Need(at, "mouse area after 'click' (its number, or its tooltip text in quotes)");
        // The area text is stored in event.variable, whether it is a number or tooltip text.
        if (area == nullptr || !p.Name(*area, event.variable)) return false;
        event.kind = EventKind::Click;
        event.clickKind = "LeftSingle";
        std::size_t next = at + 1;
        // The optional kind comes before 'at' and 'in', so any other third token is taken as the
        // kind and must be a known one.
        if (next < p.tokens.size() && p.tokens[next].text != "in" && p.tokens[next].text != "at") {
            const Token& kind = p.tokens[next];
            if (kind.quoted || !xmlgauge::IsClickKind(std::string(kind.text)))
                return p.Fail(kind.column, "unknown click kind '" + std::string(kind.text) +
                                               "' (LeftSingle, RightSingle, MiddleSingle, LeftDouble, ...)");
            event.clickKind = kind.text;
            ++next;
        }
        if (next < p.tokens.size() && p.tokens[next].text == "at" && !p.tokens[next].quoted) {
            const Token* point = p.Need(next + 1, "a point 'X,Y' after 'at'");
            if (point == nullptr) return false;
            const std::size_t comma = point->text.find(',');
            // The point splits at the first comma. "10,20" gives X 10 and Y 20, while "10," leaves
            // Y empty, which Number then rejects. Both halves report the point's column.
            const Token x{point->text.substr(0, comma), point->column, point->quoted};
            const Token y{comma == std::string_view::npos ? std::string_view() : point->text.substr(comma + 1),
                          point->column, point->quoted};
            if (comma == std::string_view::npos)
                return p.Fail(point->column, "a point is 'X,Y', as in 'at 10,20'");
            if (!p.Number(x, event.pointX) || !p.Number(y, event.pointY)) return false;
            event.hasPoint = true;
            // The parts must come in the order kind, then 'at', then 'in'. NoMore reports anything
            // left over.
            next += 2;
        }
        if (next < p.tokens.size() && p.tokens[next].text == "in" && !p.tokens[next].quoted) {
            const Token* gauge = p.Need(next + 1, "gauge file or gauge name after 'in'");
            if (gauge == nullptr || !p.Name(*gauge, event.gauge)) return false;
            next += 2;
        }
        return p.NoMore(next);
    }

    // "gauge FILE [after]": may be given for several gauges.
    void Gauge(LineParser& p, std::int32_t line) {
        const Token* path = p.Need(1, "gauge file (quote it if it holds blanks)");
        if (path == nullptr) return;
        if (path->text.empty()) {
            p.Fail(path->column, "an empty path");
            return;
        }
        ScenarioGauge gauge{std::string(path->text), false, {line, path->column}};
        std::size_t next = 2;
        // 'before' is accepted and leaves the default, so it only makes the order explicit.
        if (next < p.tokens.size() && p.tokens[next].text == "after" && !p.tokens[next].quoted) {
            gauge.afterModule = true;
            ++next;
        } else if (next < p.tokens.size() && p.tokens[next].text == "before" && !p.tokens[next].quoted) {
            ++next;
        }
        if (!p.NoMore(next)) return;
        // Gauges are kept in the order their lines appear.
        out.scenario.gauges.push_back(std::move(gauge));
    }

    bool Key(LineParser& p, std::size_t at, ScenarioEvent& event) {
        const Token* key =
            p.Need(at, "key event after 'key' (sound_on, sound_off, sound_toggle, sound_set, an event "
                       "of the aircraft as TOGGLE_MASTER_BATTERY, or an event number)");
        if (key == nullptr) return false;
        event.kind = EventKind::KeyEvent;
        const std::string name = xmlgauge::KeyEventKey(std::string(key->text));
        bool named = false;
        // Sound names are tried first. A quoted token can still match one, but it cannot name an
        // aircraft event below.
        for (const KeyName& k : KEY_NAMES) {
            if (name == xmlgauge::KeyEventKey(k.name)) {
                event.keyId = k.id;
                named = true;
            }
        }
        if (!named && !key->quoted && xmlgauge::IsModelledKeyEvent(name)) {
            // An event of the aircraft, as a gauge sends it: its argument is any number.
            event.variable = name;
            // The argument is optional. Hexadecimal goes through Unsigned, and anything else goes
            // through Number, so negative and fractional values are allowed.
            if (at + 1 < p.tokens.size()) {
                // Packed arguments (frequencies, codes) read best in hexadecimal: 0x2290.
                const Token& argument = p.tokens[at + 1];
                const bool hex = argument.text.size() > 2 && argument.text[0] == '0' &&
                                 (argument.text[1] == 'x' || argument.text[1] == 'X');
                std::uint32_t packed = 0;
                if (hex ? !p.Unsigned(argument, packed) : !p.Number(argument, event.value)) return false;
                if (hex) event.value = packed;
            }
            return p.NoMore(at + 2);
        }
        if (!named) {
            // A token starting with a digit is treated as an event number. Something like 12abc
            // then gets Unsigned's error instead of a list of suggestions.
            const bool numeric = !key->text.empty() && key->text[0] >= '0' && key->text[0] <= '9';
            if (!numeric) {
                p.Fail(key->column, "unknown key event '" + std::string(key->text) + "' (" +
                                        NearestKeyEvents(name) +
                                        "; sound_on, sound_off, sound_toggle, sound_set or an event number)");
                return false;
            }
            if (!p.Unsigned(*key, event.keyId)) return false;
        }
        // Only sound_set needs a value. For the other keys, a value is optional and must be an
        // unsigned number.
        if (event.keyId == KEY_SOUND_SET && at + 1 >= p.tokens.size()) {
            p.Fail(p.endColumn, "missing value after 'sound_set' (0 switches the sound off, 1 on)");
            return false;
        }
        if (at + 1 < p.tokens.size() && !p.Unsigned(p.tokens[at + 1], event.keyValue)) return false;
        return p.NoMore(at + 2);
    }

    // "nearest known: GEAR_TOGGLE, GEAR_UP": the events of the aircraft closest to a name.
    static std::string NearestKeyEvents(const std::string& name) {
        std::vector<std::pair<std::size_t, std::string>> closest;
        // Every table entry is scored by edit distance. Pairs sort by distance and then by name,
        // so ties come out in alphabetical order.
        for (const xmlgauge::KeyEventInfo& info : xmlgauge::KeyEventTable())
            closest.emplace_back(text::EditDistance(name, info.name), info.name);
        // Sorting only the first three is enough. An empty table leaves the text as the bare
        // prefix.
        std::partial_sort(closest.begin(), closest.begin() + std::min<std::size_t>(3, closest.size()),
                          closest.end());
        std::string text = "nearest known:";
        for (std::size_t i = 0; i < closest.size() && i < 3; ++i)
            text += (i == 0 ? " " : ", ") + closest[i].second;
        return text;
    }

    // "ramp A:NAME VALUE [UNIT] over DURATION": linear from the variable's value, one step per update.
    bool Ramp(LineParser& p, std::size_t at, ScenarioEvent& event) {
        std::size_t over = p.tokens.size();
        // The last unquoted 'over' wins, so a variable name that contains the word over still
        // works.
        for (std::size_t i = at; i < p.tokens.size(); ++i)
            if (p.tokens[i].text == "over" && !p.tokens[i].quoted) over = i;
        if (at >= p.tokens.size() || !IsSimVariable(p.tokens[at]) || !IsDrivable(p.tokens[at]))
            return p.Fail(at < p.tokens.size() ? p.tokens[at].column : p.endColumn,
                          "a ramp drives an A: or C: variable: 'ramp A:NAME VALUE [UNIT] over DURATION'");
        if (over == p.tokens.size()) return p.Fail(p.endColumn, "missing 'over DURATION' (e.g. over 10s)");
        // SimVariable reads only the tokens before 'over' and sets the kind to SetSimVariable,
        // which is overwritten below.
        if (!SimVariable(p, at, over, p.tokens[over].column, event)) return false;
        const Token* time = p.Need(over + 1, "duration after 'over' (e.g. 10s or u180)");
        std::int32_t updates = 0;
        if (time == nullptr || !p.Time(*time, updates) || !p.NoMore(over + 2)) return false;
        if (updates < 1) return p.Fail(time->column, "a ramp lasts at least one update");
        // event.update is already absolute, so the check uses the time the ramp would finish.
        if (event.update + static_cast<std::int64_t>(updates) > MAX_UPDATES)
            return p.Fail(time->column, "the ramp goes beyond the longest run (6 hours)");
        event.kind = EventKind::Ramp;
        event.duration = updates;
        return true;
    }

    // "hold A:NAME", "release A:NAME".
    bool Hold(LineParser& p, std::size_t at, ScenarioEvent& event) {
        // IsSimVariable runs first, so IsDrivable only ever sees text of at least two characters.
        if (at >= p.tokens.size() || !IsSimVariable(p.tokens[at]) || !IsDrivable(p.tokens[at]))
            return p.Fail(at < p.tokens.size() ? p.tokens[at].column : p.endColumn,
                          "hold and release take an A: or C: variable: 'hold A:NAME'");
        std::string name;
        // Every token after the command is the name, with no value and no unit. The caller sets
        // Hold or Release.
        for (std::size_t i = at; i < p.tokens.size(); ++i)
            name += (name.empty() ? "" : " ") + std::string(p.tokens[i].text);
        event.simKind = static_cast<char>(p.tokens[at].text[0] & ~0x20);
        event.variable = SimVariableKey(std::string_view(name).substr(2));
        if (event.variable.empty()) return p.Fail(p.tokens[at].column, "a variable without a name");
        if (event.variable.size() > MAX_NAME_CHARS)
            return p.Fail(p.tokens[at].column,
                          "a name longer than " + std::to_string(MAX_NAME_CHARS) + " characters");
        return true;
    }

    static bool IsDrivable(const Token& token) {
        // The same case folding as IsSimVariable. E: and P: are clocks and are left out.
        const char kind = static_cast<char>(token.text[0] & ~0x20);
        return kind == 'A' || kind == 'C';
    }

    // "model NAME VALUE": one of the aircraft model's constants for this run.
    void Model(LineParser& p) {
        const Token* name = p.Need(1, "the model's constant after 'model' (e.g. gear_transit)");
        const Token* value = name ? p.Need(2, "its value") : nullptr;
        double number = 0;
        // The value is checked before the name is looked up. A line with both wrong therefore
        // reports only the number.
        if (value == nullptr || !p.Number(*value, number) || !p.NoMore(3)) return;
        const xmlgauge::ModelSetting* setting = xmlgauge::FindModelSetting(std::string(name->text));
        if (setting == nullptr) {
            std::string names;
            for (const xmlgauge::ModelSetting& s : xmlgauge::ModelSettingTable())
                names += (names.empty() ? "" : ", ") + std::string(s.name);
            // The message lists every known constant, so the author can see the choices.
            p.Fail(name->column, "the model has no constant '" + std::string(name->text) + "' (" + names + ")");
            return;
        }
        // Written as a negated range test, so a NaN value fails it too.
        if (!(number >= setting->min && number <= setting->max)) {
            p.Fail(value->column, std::string(setting->name) + " runs from " + NumberText(setting->min) + " to " +
                                      NumberText(setting->max) + " " + setting->unit);
            return;
        }
        // Settings from included files are appended after these by Include, in the order they are
        // met.
        out.scenario.modelSettings.emplace_back(setting->name, number);
    }

    // "include FILE": another scenario's timed lines, its times shifted by this line's time.
    void Include(LineParser& p, std::size_t at, std::int32_t update, SourcePlace place) {
        const Token* path = p.Need(at, "the scenario file to include (quote it if it holds blanks)");
        if (path == nullptr || !p.NoMore(at + 1)) return;
        // Without a reader, as when text is parsed that did not come from a file, there is nothing
        // to resolve a path against.
        if (reader == nullptr) {
            p.Fail(path->column, "'include' reads files: it works in a scenario file");
            return;
        }
        if (depth >= MAX_INCLUDE_DEPTH) {
            p.Fail(path->column, "includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH) +
                                     " files (does a file include itself?)");
            return;
        }
        std::string name, text, error;
        // The including file's name is passed so that a relative path resolves against it. A
        // nested parser uses the name the reader returned, so deeper includes resolve from the
        // included file.
        if (!reader(out.scenario.fileName, std::string(path->text), name, text, error)) {
            p.Fail(path->column, error);
            return;
        }
        ParsedScenario sub;
        sub.scenario.fileName = name;
        // The nested parser starts with this include's time as its origin and cursor, so its
        // events come back with absolute times.
        ScenarioParser nested(sub, reader, update, depth + 1);
        nested.Lines(text);
        const Scenario& s = sub.scenario;
        // endUpdate below zero means no 'end' was given, and ParseScenario relies on the same
        // sign.
        if (s.hasParameters || s.hasRoot || s.hasAircraft || !s.panel.empty() || s.endUpdate >= 0 ||
            !s.gauges.empty())
            sub.errors.push_back({{0, 0},
                                  "an included scenario holds timed lines only: ini, root, end, aircraft, "
                                  "panel and gauge belong in the scenario that includes it"});
        for (const ScenarioError& e : sub.errors) p.Fail(path->column, "in " + FormatScenarioError(name, e));
        if (!sub.errors.empty()) return;
        // What the included file does happens at this line, for messages and the report.
        for (ScenarioEvent event : s.events) {
            event.place = place;
            out.scenario.events.push_back(std::move(event));
        }
        for (Expectation e : s.expectations) {
            e.place = place;
            e.slotAt = place;
            out.scenario.expectations.push_back(std::move(e));
        }
        out.scenario.modelSettings.insert(out.scenario.modelSettings.end(), s.modelSettings.begin(),
                                          s.modelSettings.end());
        // Only the latest time is carried back. This file's cursor does not move, so the included
        // file's waits do not delay the lines that follow the include.
        lastUpdate = std::max(lastUpdate, nested.lastUpdate);
    }

    void Expect(LineParser& p, std::size_t at, std::int32_t update, std::int32_t line) {
        Expectation e;
        e.update = update;
        // The place and text start at the 'expect' word, one token before `at`.
        e.place = {line, p.tokens[at - 1].column};
        e.text = Joined(p.tokens, at - 1);
        const Token* first = p.Need(at, "what to expect: a variable and a comparison, or 'slot N audible|silent', "
                                        "or 'slot N volume' and a comparison");
        if (first == nullptr) return;
        if (first->text == "slot" && !first->quoted) {
            const Token* slot = p.Need(at + 1, "slot number or slot variable after 'slot'");
            const Token* state = slot ? p.Need(at + 2, "'audible', 'silent' or 'volume'") : nullptr;
            // The slot name goes through Name, so it may be quoted. slotAt keeps the slot's own
            // column for messages about it.
            if (state == nullptr || !p.Name(*slot, e.slot)) return;
            e.slotAt = {line, slot->column};
            if (state->text == "audible") {
                e.kind = ExpectKind::SlotAudible;
            } else if (state->text == "silent") {
                e.kind = ExpectKind::SlotSilent;
            } else if (state->text == "volume") {
                // "expect slot engine volume > 60": the slot's volume in percent, as the INI gives it.
                e.kind = ExpectKind::SlotVolume;
                const Token* op = p.Need(at + 3, "comparison (==, !=, <, <=, >, >=)");
                const Token* value = op ? p.Need(at + 4, "volume in percent to compare with") : nullptr;
                if (value == nullptr) return;
                if (op->quoted || !ParseComparison(op->text, e.comparison)) {
                    p.Fail(op->column,
                           "'" + std::string(op->text) + "' is not a comparison (==, !=, <, <=, >, >=)");
                    return;
                }
                if (!p.Number(*value, e.value) || !p.NoMore(at + 5)) return;
                // The volume form has already consumed its comparison and value, so it stores its
                // result and returns here instead of running the NoMore check below.
                out.scenario.expectations.push_back(std::move(e));
                return;
            } else {
                p.Fail(state->column,
                       "'" + std::string(state->text) + "': a slot is 'audible' or 'silent', or has a 'volume'");
                return;
            }
            // 'audible' and 'silent' take nothing after them.
            if (!p.NoMore(at + 3)) return;
        } else {
            const Token* op = p.Need(at + 1, "comparison (==, !=, <, <=, >, >=)");
            const Token* value = op ? p.Need(at + 2, "value to compare with") : nullptr;
            // A quoted "slot" is not the keyword, so it lands here as a variable named slot.
            if (value == nullptr || !p.Name(*first, e.variable)) return;
            if (op->quoted || !ParseComparison(op->text, e.comparison)) {
                p.Fail(op->column, "'" + std::string(op->text) + "' is not a comparison (==, !=, <, <=, >, >=)");
                return;
            }
            if (!p.Number(*value, e.value) || !p.NoMore(at + 3)) return;
            e.kind = ExpectKind::Variable;
        }
        out.scenario.expectations.push_back(std::move(e));
    }

    ParsedScenario& out;
    std::int32_t origin = 0; // the time of the include that reads this file; 0 for the scenario's own
    // The time given to lines without 'at'. Only 'at' and 'wait' move it.
    std::int32_t cursor = 0;
    std::int32_t lastUpdate = 0; // the latest time a line or an included file reached
    IncludeReader reader;
    std::int32_t depth = 0;
    // One record per directive, used for the 'given twice' check within this file.
    Directive ini, root, end, aircraft, panel;
};

} // namespace

bool ParseTime(std::string_view text, std::int32_t& update, std::string& problem) {
    // "u45" is update 45. A lone "u" is too short for this branch and fails as seconds below.
    if (text.size() > 1 && text[0] == 'u') {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size()) {
            problem = "an update number is 'u' and a whole number, e.g. u45";
            return false;
        }
        // The value is read in 64 bits first, so a very long number is still range-checked.
        if (n < 0 || n > MAX_UPDATES) {
            problem = "updates run from u0 to u" + std::to_string(MAX_UPDATES);
            return false;
        }
        update = static_cast<std::int32_t>(n);
        return true;
    }
    double scale = 1.0;
    // "500ms" is 0.5 seconds. A lone "ms" or "s" leaves nothing to read and fails.
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        scale = 0.001;
        text.remove_suffix(2);
    } else if (text.size() > 1 && text.back() == 's') {
        text.remove_suffix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // isfinite refuses the inf and nan that from_chars would accept.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        problem = "write seconds (2.5s, 2.5), milliseconds (500ms) or an update number (u45)";
        return false;
    }
    const double updates = value * scale * UPDATES_PER_SECOND;
    // Negative times fail here, for example "-1s".
    if (updates < 0 || updates > MAX_UPDATES) {
        problem = "times run from 0 to 6 hours";
        return false;
    }
    // An event takes place at the first update at or after its time; the small allowance keeps
    // 0.1s * 18 (1.8000000000000003) at update 2.
    update = static_cast<std::int32_t>(std::ceil(updates - 1e-9));
    return true;
}

ParsedScenario ParseScenario(std::string_view text, std::string_view fileName, IncludeReader reader) {
    ParsedScenario out;
    out.scenario.fileName = fileName;
    ScenarioParser parser(out, reader);
    parser.Lines(text);
    // This is the highest time the cursor reached. It is raised below by the time of any event or
    // expectation.
    std::int32_t lastUpdate = parser.LastUpdate();
    Scenario& s = out.scenario;
    auto byUpdate = [](const auto& a, const auto& b) { return a.update < b.update; };
    // The sort is stable, so lines at the same update keep their file order, and an include's
    // lines sit where the include was.
    std::stable_sort(s.events.begin(), s.events.end(), byUpdate);
    std::stable_sort(s.expectations.begin(), s.expectations.end(), byUpdate);
    for (const auto& e : s.events) lastUpdate = std::max(lastUpdate, e.update);
    for (const auto& e : s.expectations) lastUpdate = std::max(lastUpdate, e.update);
    if (s.endUpdate < 0) {
        // Without an `end`, the run goes one second past the last thing that happens.
        s.endUpdate = std::min(lastUpdate + 1 + UPDATES_PER_SECOND, MAX_UPDATES);
    } else {
        // An event at exactly the end update is also an error, so updates at or after the end
        // never run.
        for (const auto& e : s.events)
            if (e.update >= s.endUpdate)
                out.errors.push_back({e.place, "this happens at or after the 'end' of the run"});
        for (const auto& e : s.expectations)
            if (e.update >= s.endUpdate)
                out.errors.push_back({e.place, "this is checked at or after the 'end' of the run"});
    }
    if (!out.errors.empty()) {
        // On any error, everything but the file name is cleared, so a caller cannot run part of a
        // scenario.
        out.scenario = Scenario{};
        out.scenario.fileName = fileName;
    }
    return out;
}

// Drops leading and trailing blanks, turns each run of blanks into one space, and uppercases ASCII
// letters. " indicated   altitude " gives INDICATED ALTITUDE.
std::string SimVariableKey(std::string_view name) {
    std::string key;
    bool blank = false;
    for (const char c : name) {
        if (IsLineBlank(c)) {
            // The flag is set only once something is in the key, so leading blanks never add a
            // space. Trailing blanks set it, but nothing follows to use it.
            blank = !key.empty();
            continue;
        }
        if (blank) key += ' ';
        blank = false;
        key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return key;
}

std::string FormatScenarioError(const std::string& fileName, const ScenarioError& error) {
    // Gives file:line:column: message. Include uses it to nest one file's errors inside another's.
    return fileName + ":" + std::to_string(error.place.line) + ":" + std::to_string(error.place.column) + ": " +
           error.message;
}

// The reverse of ParseComparison, except that '=' comes back as "==".
const char* ComparisonText(Comparison comparison) {
    switch (comparison) {
    case Comparison::Equal:
        return "==";
    case Comparison::NotEqual:
        return "!=";
    case Comparison::Less:
        return "<";
    case Comparison::LessEqual:
        return "<=";
    case Comparison::Greater:
        return ">";
    case Comparison::GreaterEqual:
        return ">=";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool Compare(double found, Comparison comparison, double expected) {
    // NaN equals NaN here: an author who expects NaN means the variable holds one.
    const bool bothNan = std::isnan(found) && std::isnan(expected);
    switch (comparison) {
    case Comparison::Equal:
        return bothNan || found == expected;
    case Comparison::NotEqual:
        return !bothNan && found != expected;
    case Comparison::Less:
        // Ordered comparisons with a NaN on either side are false. NotEqual is true when only one
        // side is NaN.
        return found < expected;
    case Comparison::LessEqual:
        return found <= expected;
    case Comparison::Greater:
        return found > expected;
    case Comparison::GreaterEqual:
        return found >= expected;
    }
    return false;
}

} // namespace gaugebench
