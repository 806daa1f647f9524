// An aircraft's panel.cfg as the simulator reads it: its 2D windows and virtual cockpits, each with
// its gauge lines `gaugeNN=COLLECTION!GAUGE, x,y,w,h, PARAMETERS`. The file is written on Windows:
// CRLF or LF, maybe a BOM, section and key names in any letter case, `//` and `;` comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gaugebench {

struct PanelGaugeLine {
    std::int32_t number = 0; // NN of gaugeNN
    std::string collection;  // before the '!'
    std::string gauge;       // after the '!'
    std::string parameters;  // after the fifth field, trimmed; may be empty
    // Its place and size on the window, in the window's units (size_mm, else the bitmap's pixels);
    // without a size the simulator takes the gauge's own.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasWidth = false;
    bool hasHeight = false;
    std::int32_t line = 0; // where the line is in panel.cfg
    std::int32_t column = 0;
};

struct PanelSection {
    std::string name; // as written, e.g. "Window00"
    bool virtualCockpit = false;
    std::int32_t number = 0;
    std::vector<PanelGaugeLine> gauges; // by NN
    // The window's background bitmap as written (`file=`, else the first `file_1024=`-like key), in
    // the panel folder; empty: none.
    std::string bitmap;
    bool bitmapFromFile = false; // `file=` gave it, which the resolution-specific keys do not replace
    // `size_mm=W,H`: the units of the gauges' places; 0 when not given.
    std::int32_t sizeWidth = 0;
    std::int32_t sizeHeight = 0;
};

struct PanelCfg {
    // Windows by number, then virtual cockpits by number: the order the simulator loads them.
    std::vector<PanelSection> sections;
    // One message per line that is skipped, "LABEL:LINE:COLUMN: what is wrong".
    std::vector<std::string> problems;
};

// Reads a panel.cfg's text; `label` names the file in the messages. Never fails: a line it cannot
// read is skipped with a message, as the simulator skips it.
PanelCfg ParsePanelCfg(std::string_view text, const std::string& label);

} // namespace gaugebench
