#include "gaugebench/aircraft/panel_cfg.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace gaugebench {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The text without blanks around it, and the offset of its first character within `text`.
std::string_view Trim(std::string_view text, std::size_t& offset) {
    offset = 0;
    while (offset < text.size() && IsBlank(text[offset])) ++offset;
    std::size_t end = text.size();
    while (end > offset && IsBlank(text[end - 1])) --end;
    return text.substr(offset, end - offset);
}

// A whole number of at most nine digits (no sign); false otherwise.
bool Number(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool WholeNumber(std::string_view text, std::int32_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (!Number(text, value)) return false;
    if (negative) value = -value;
    return true;
}

struct Parser {
    const std::string& label;
    PanelCfg out;
    std::map<std::string, std::int32_t> sectionLines; // lower-case name -> line first seen
    PanelSection* current = nullptr;
    std::map<std::int32_t, std::int32_t> gaugeLines; // NN -> line, in the current section

    void Problem(std::int32_t line, std::size_t column, const std::string& message) {
        out.problems.push_back(label + ":" + std::to_string(line) + ":" + std::to_string(column + 1) + ": " +
                               message);
    }

    void Section(std::string_view content, std::size_t at, std::int32_t line) {
        current = nullptr;
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos) {
            Problem(line, at, "a section name without ']'");
            return;
        }
        std::size_t offset = 0;
        const std::string_view name = Trim(content.substr(1, close - 1), offset);
        const std::string lower = Lower(name);
        const bool window = lower.rfind("window", 0) == 0;
        const bool cockpit = lower.rfind("vcockpit", 0) == 0;
        std::int32_t number = 0;
        if ((!window && !cockpit) || !Number(std::string_view(lower).substr(window ? 6 : 8), number))
            return; // [Window Titles], [Views], [Default View], ...: nothing the bench runs
        const auto [first, added] = sectionLines.emplace(lower, line);
        if (!added) {
            Problem(line, at,
                    "[" + std::string(name) + "] is given twice (first on line " + std::to_string(first->second) +
                        "); the second is skipped");
            return;
        }
        current = &out.sections.emplace_back();
        current->name = std::string(name);
        current->virtualCockpit = cockpit;
        current->number = number;
        gaugeLines.clear();
    }

    // A window's `file=` (its background bitmap, or `file_1024=` and the like for one screen size) and
    // `size_mm=W,H`; a value it cannot read leaves the window without it, as the picture is only shown.
    void WindowKey(const std::string& key, std::string_view value) {
        std::size_t offset = 0;
        const std::string_view text = Trim(value, offset);
        if (key == "size_mm") {
            const std::size_t comma = text.find(',');
            std::int32_t w = 0, h = 0;
            std::size_t o = 0;
            if (comma != std::string_view::npos && WholeNumber(Trim(text.substr(0, comma), o), w) &&
                WholeNumber(Trim(text.substr(comma + 1), o), h) && w > 0 && h > 0) {
                current->sizeWidth = w;
                current->sizeHeight = h;
            }
            return;
        }
        if (text.empty() || current->bitmapFromFile || (key != "file" && !current->bitmap.empty())) return;
        current->bitmap = std::string(text);
        current->bitmapFromFile = key == "file";
    }

    void KeyLine(std::string_view content, std::size_t at, std::int32_t line) {
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            Problem(line, at, "expected KEY=VALUE");
            return;
        }
        std::size_t keyOffset = 0;
        const std::string key = Lower(Trim(content.substr(0, equals), keyOffset));
        if (key == "file" || key.rfind("file_", 0) == 0 || key == "size_mm") {
            WindowKey(key, content.substr(equals + 1));
            return;
        }
        if (key.rfind("gauge", 0) != 0) return; // position, visible, ...: not the bench's
        std::int32_t number = 0;
        if (!Number(std::string_view(key).substr(5), number)) {
            Problem(line, at + keyOffset, "a gauge line's key is gaugeNN, NN a number (found '" + key + "')");
            return;
        }
        const std::string_view value = content.substr(equals + 1);
        const std::size_t valueAt = at + equals + 1;
        // The fields: COLLECTION!GAUGE, x, y, w, h, then the parameters (which may hold commas).
        std::vector<std::size_t> commas;
        for (std::size_t i = 0; i < value.size() && commas.size() < 5; ++i)
            if (value[i] == ',') commas.push_back(i);
        std::size_t offset = 0;
        const std::string_view name = Trim(value.substr(0, commas.empty() ? value.size() : commas[0]), offset);
        const std::size_t bang = name.find('!');
        if (bang == std::string_view::npos) {
            Problem(line, valueAt + offset,
                    name.empty() ? "expected COLLECTION!GAUGE after '='"
                                 : "expected COLLECTION!GAUGE (no '!' in '" + std::string(name) + "')");
            return;
        }
        PanelGaugeLine gauge;
        std::size_t partOffset = 0;
        gauge.collection = std::string(Trim(name.substr(0, bang), partOffset));
        gauge.gauge = std::string(Trim(name.substr(bang + 1), partOffset));
        if (gauge.collection.empty() || gauge.gauge.empty()) {
            Problem(line, valueAt + offset + (gauge.collection.empty() ? 0 : bang + 1),
                    gauge.collection.empty() ? "no collection before '!'" : "no gauge name after '!'");
            return;
        }
        static const char* const FIELDS[] = {"x", "y", "width", "height"};
        std::int32_t* const places[] = {&gauge.x, &gauge.y, &gauge.width, &gauge.height};
        for (std::size_t f = 0; f < commas.size() && f < 4; ++f) {
            const std::size_t end = f + 1 < commas.size() ? commas[f + 1] : value.size();
            std::size_t fieldOffset = 0;
            const std::string_view field = Trim(value.substr(commas[f] + 1, end - commas[f] - 1), fieldOffset);
            if (!field.empty() && !WholeNumber(field, *places[f])) {
                Problem(line, valueAt + commas[f] + 1 + fieldOffset,
                        std::string(FIELDS[f]) + " is a whole number (found '" + std::string(field) + "')");
                return;
            }
            if (f == 2) gauge.hasWidth = !field.empty();
            if (f == 3) gauge.hasHeight = !field.empty();
        }
        if (commas.size() == 5) gauge.parameters = std::string(Trim(value.substr(commas[4] + 1), offset));
        gauge.number = number;
        gauge.line = line;
        gauge.column = static_cast<std::int32_t>(at + keyOffset + 1);
        const auto [first, added] = gaugeLines.emplace(number, line);
        if (!added) {
            Problem(line, at + keyOffset,
                    key + " is given twice in [" + current->name + "] (first on line " +
                        std::to_string(first->second) + "); the second is skipped");
            return;
        }
        current->gauges.push_back(std::move(gauge));
    }
};

} // namespace

PanelCfg ParsePanelCfg(std::string_view text, const std::string& label) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Parser parser{label, {}, {}, nullptr, {}};
    // Sections are kept in a list that grows: reserve so that `current` stays valid.
    parser.out.sections.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '[')) + 1);
    std::int32_t line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        const std::size_t comment = std::min(raw.find("//"), raw.find(';'));
        std::size_t at = 0;
        const std::string_view content = Trim(raw.substr(0, comment), at);
        if (content.empty()) continue;
        if (content[0] == '[')
            parser.Section(content, at, line);
        else if (parser.current != nullptr)
            parser.KeyLine(content, at, line);
    }
    std::stable_sort(parser.out.sections.begin(), parser.out.sections.end(),
                     [](const PanelSection& a, const PanelSection& b) {
                         return a.virtualCockpit != b.virtualCockpit ? !a.virtualCockpit : a.number < b.number;
                     });
    for (PanelSection& s : parser.out.sections)
        std::stable_sort(s.gauges.begin(), s.gauges.end(),
                         [](const PanelGaugeLine& a, const PanelGaugeLine& b) { return a.number < b.number; });
    return std::move(parser.out);
}

} // namespace gaugebench
