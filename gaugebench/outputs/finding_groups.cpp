// Findings and warnings grouped by what they say: a fault a panel repeats in many gauges reads as one
// line.
#include <cctype>
#include <map>
#include <utility>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {

std::vector<FindingGroup> GroupFindings(const std::vector<RunFinding>& findings) {
    std::vector<FindingGroup> groups;
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> byText;
    for (const RunFinding& f : findings) {
        const auto [it, added] = byText.try_emplace({f.code, f.message}, groups.size());
        if (added) groups.push_back({});
        FindingGroup& g = groups[it->second];
        g.places.push_back(&f);
        if (f.atLoad) continue;
        g.count += f.count;
        if (g.firstRun == nullptr || f.firstUpdate < g.firstRun->firstUpdate) g.firstRun = &f;
    }
    return groups;
}

namespace {

// The end of "file:LINE:COLUMN" where ": " follows it, or npos: a warning's place. The first such
// pattern counts, so that a message quoting a place stays whole.
std::size_t PlaceEnd(const std::string& text) {
    const auto digitsFrom = [&](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        return end > at ? end : std::string::npos;
    };
    for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
        const std::size_t line = digitsFrom(colon + 1);
        if (line == std::string::npos || line >= text.size() || text[line] != ':') continue;
        const std::size_t column = digitsFrom(line + 1);
        if (column != std::string::npos && text.compare(column, 2, ": ") == 0) return column;
    }
    return std::string::npos;
}

} // namespace

std::vector<WarningGroup> GroupWarnings(const std::vector<std::string>& warnings) {
    std::vector<WarningGroup> groups;
    std::map<std::string, std::size_t> byMessage;
    for (const std::string& w : warnings) {
        const std::size_t end = PlaceEnd(w);
        // A warning with no place is its own group.
        const std::string message = end == std::string::npos ? w : w.substr(end + 2);
        const std::string key = (end == std::string::npos ? "\n" : "") + message;
        const auto [it, added] = byMessage.try_emplace(key, groups.size());
        if (added) groups.push_back({message, {}, {}});
        groups[it->second].whole.push_back(w);
        if (end != std::string::npos) groups[it->second].places.push_back(w.substr(0, end));
    }
    return groups;
}

} // namespace gaugebench
