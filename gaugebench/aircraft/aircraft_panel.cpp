#include "gaugebench/aircraft/aircraft_panel.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "gaugebench/aircraft/cab_file.h"
#include "gaugebench/text/chars.h"

namespace gaugebench {
namespace {

namespace fs = std::filesystem;

bool SameName(const std::string& a, const std::string& b) { return text::EqualNoCase(a, b); }

// The entry of `folder` named `name` in any letter case; empty when there is none.
fs::path FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return folder / name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (SameName(it->path().filename().string(), name)) return it->path();
    return {};
}

std::string BackslashesToSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The collection's DLL gauge file (COLLECTION.dll or .gau) in one of the folders; empty when none.
std::string FindDll(const std::vector<std::string>& folders, const std::string& collection) {
    for (const std::string& folder : folders)
        for (const char* ext : {".dll", ".gau"}) {
            const std::string found = FindPathAnyCase(folder, {collection + ext});
            if (IsFile(found)) return found;
        }
    return {};
}

void Find(AircraftGauge& g, const std::string& panelFolder, const std::string& gaugesFolder) {
    const std::string& collection = g.line.collection;
    const std::string file = g.line.gauge + ".xml";
    // The simulator's order: the panel's own collection folder or CAB, then the shared Gauges folder's.
    const struct {
        const std::string& folder;
        const char* from;
    } places[] = {{panelFolder, "the panel folder"}, {gaugesFolder, "the Gauges folder"}};
    for (const auto& place : places) {
        const std::string xml = FindPathAnyCase(place.folder, {collection, file});
        if (IsFile(xml)) {
            g.path = xml;
            g.source = xml;
            g.from = place.from;
            g.runs = true;
            return;
        }
        const std::string cab = FindPathAnyCase(place.folder, {collection + ".cab"});
        if (IsFile(cab)) {
            g.path = cab;
            g.from = std::string(place.from) + ", in a CAB file";
            std::string error, stored;
            g.fromCab = LoadGaugeFromCab(cab, file, g.text, stored, error);
            g.source = fs::path(cab).filename().string() + ":" + stored;
            g.runs = g.fromCab;
            if (!g.fromCab) g.skipped = error;
            return;
        }
    }
    const std::string dll = FindDll({panelFolder, gaugesFolder}, collection);
    if (SameName(g.line.gauge, "sound")) {
        g.sound = true;
        g.soundLine = true;
        g.path = dll;
        g.from = dll.empty() ? "run by the bench's module" : "run by the bench's module in place of " + dll;
        return;
    }
    if (!dll.empty()) {
        g.path = dll;
        g.dllGauge = true;
        g.skipped = "a DLL gauge (" + fs::path(dll).filename().string() + "): not run by the bench";
        return;
    }
    g.skipped = "not found (no " + collection + "/" + file + " nor " + collection +
                ".cab in the panel folder or " + gaugesFolder + ")";
}

} // namespace

std::string FindPathAnyCase(const std::string& folder, const std::vector<std::string>& parts) {
    fs::path at = folder;
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == ".." || part.find_first_of("/\\") != std::string::npos)
            return {};
        at = FindEntry(at, part);
        if (at.empty()) return {};
    }
    return at.string();
}

bool LoadGaugeFromCab(const std::string& cabPath, const std::string& gaugeName, std::string& bytes,
                      std::string& storedName, std::string& error) {
    bytes.clear();
    storedName.clear();
    std::vector<CabEntry> entries;
    if (!ReadCab(cabPath, entries, error)) return false;
    // Names in a cabinet may carry a folder ('\'); the simulator finds a gauge by its file name,
    // without regard to letter case.
    for (CabEntry& entry : entries) {
        const std::size_t slash = entry.name.find_last_of("\\/");
        if (SameName(slash == std::string::npos ? entry.name : entry.name.substr(slash + 1), gaugeName)) {
            bytes = std::move(entry.bytes);
            storedName = std::move(entry.name);
            return true;
        }
    }
    error = fs::path(cabPath).filename().string() + " holds no " + gaugeName;
    return false;
}

bool LoadAircraftPanel(const std::string& aircraft, const std::string& panelName, const std::string& root,
                       AircraftPanel& panel, std::string& error) {
    panel = {};
    const std::string folderName = panelName.empty() ? "panel" : "panel." + panelName;
    panel.panelFolder = FindPathAnyCase(aircraft, {folderName});
    panel.panelCfgPath = panel.panelFolder.empty() ? "" : FindPathAnyCase(panel.panelFolder, {"panel.cfg"});
    std::ifstream in(panel.panelCfgPath, std::ios::binary);
    if (panel.panelCfgPath.empty() || !in) {
        error = "no " + folderName + "/panel.cfg in the aircraft folder " + aircraft;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PanelCfg cfg = ParsePanelCfg(text, panel.panelCfgPath);
    panel.problems = cfg.problems;
    std::string gaugesFolder = FindPathAnyCase(root, {"Gauges"});
    if (gaugesFolder.empty()) gaugesFolder = (fs::path(root) / "Gauges").string();
    for (const PanelSection& section : cfg.sections) {
        if (section.virtualCockpit) continue;
        PanelWindow& window = panel.windows.emplace_back();
        window.name = section.name;
        window.sizeWidth = section.sizeWidth;
        window.sizeHeight = section.sizeHeight;
        // The bitmap is named from the panel folder, with either slash.
        if (!section.bitmap.empty()) {
            std::vector<std::string> parts;
            for (const auto& part : fs::path(BackslashesToSlashes(section.bitmap)))
                if (part != "." && !part.empty() && part != "/") parts.push_back(part.string());
            window.bitmap = FindPathAnyCase(panel.panelFolder, parts);
            if (!window.bitmap.empty() && !BitmapSize(window.bitmap, window.bitmapWidth, window.bitmapHeight))
                window.bitmap.clear();
        }
    }
    for (const PanelSection& section : cfg.sections)
        for (const PanelGaugeLine& line : section.gauges) {
            AircraftGauge g;
            g.line = line;
            g.section = section.name;
            Find(g, panel.panelFolder, gaugesFolder);
            if (g.sound && panel.hasSound) {
                g.sound = false;
                g.skipped = "a second sound gauge line: the module runs once, for the first";
            } else if (g.sound) {
                panel.hasSound = true;
                panel.soundParameters = line.parameters;
            }
            g.afterModule = panel.hasSound && !g.sound;
            panel.gauges.push_back(std::move(g));
        }
    return true;
}

bool BitmapSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[0] != 'B' || head[1] != 'M') return false;
    const auto word = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(head[at]) | head[at + 1] << 8 |
                                         head[at + 2] << 16 | static_cast<std::uint32_t>(head[at + 3]) << 24);
    };
    width = word(18);
    // A negative height is a bitmap stored top-down.
    height = word(22) < 0 ? -word(22) : word(22);
    return width > 0 && height > 0 && width <= 65536 && height <= 65536;
}

std::string GaugeLineName(const AircraftGauge& gauge) {
    return "[" + gauge.section + "] gauge" + (gauge.line.number < 10 ? "0" : "") +
           std::to_string(gauge.line.number) + "=" + gauge.line.collection + "!" + gauge.line.gauge;
}

std::string GaugeLinePlace(const AircraftPanel& panel, const AircraftGauge& gauge) {
    return panel.panelCfgPath + ":" + std::to_string(gauge.line.line) + ":" + std::to_string(gauge.line.column);
}

bool ReadAircraftGauge(const AircraftGauge& gauge, std::string& text, std::string& error) {
    if (gauge.fromCab) {
        text = gauge.text;
        return true;
    }
    std::ifstream in(gauge.path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in && !in.bad()) return true;
    error = gauge.path + ": cannot read the gauge file";
    return false;
}

std::vector<std::string> DescribeAircraftPanel(const AircraftPanel& panel) {
    std::vector<std::string> lines;
    lines.push_back("panel " + panel.panelCfgPath + ": " + std::to_string(panel.gauges.size()) + " gauge lines");
    for (const AircraftGauge& g : panel.gauges) {
        std::string text = GaugeLineName(g) + ": ";
        if (g.sound)
            text += "the sound gauge, " + g.from + ", parameters '" + g.line.parameters + "'";
        else if (g.runs)
            text += std::string(g.afterModule ? "runs after the module" : "runs before the module") + ", " +
                    g.path + " (" + g.from + ")";
        else
            text += "not run: " + g.skipped + " (" + GaugeLinePlace(panel, g) + ")";
        lines.push_back(std::move(text));
    }
    if (!panel.hasSound) lines.push_back("no sound gauge line (a gauge named 'sound' of a DLL) in the panel");
    for (const std::string& p : panel.problems) lines.push_back("skipped: " + p);
    return lines;
}

} // namespace gaugebench
