// An aircraft's panel as the bench runs it: the panel.cfg's gauge lines in the simulator's order, each
// found as the simulator finds it (the panel folder's collection folder or CAB, then the simulator's
// Gauges folder or CAB; names in any letter case), the sound gauge's line told apart (its parameter
// string is the INI), and every line that does not run with the reason.
#pragma once

#include <string>
#include <vector>

#include "gaugebench/aircraft/panel_cfg.h"

namespace gaugebench {

struct AircraftGauge {
    PanelGaugeLine line;
    std::string section;  // "Window00", ...
    std::string path;     // the XML file found (runs), or the CAB or DLL that holds the gauge
    bool fromCab = false; // runs from `text`, read out of the CAB file `path`
    std::string text;
    std::string source;     // messages place their lines in this file: the XML file, or "X.CAB:file.xml"
    std::string from;       // where it was found, for the listing
    bool runs = false;      // an XML gauge the bench runs
    bool sound = false;     // the sound gauge's line: the module
    bool soundLine = false; // a sound gauge's line, the one that runs or a later one
    bool dllGauge = false;  // a gauge of another DLL, which the bench does not run
    bool afterModule = false;
    std::string skipped; // why it does not run (neither runs nor sound)
};

// A 2D window of the panel as a picture: its background bitmap and its units (virtual cockpits have
// none: their gauges are drawn on the model).
struct PanelWindow {
    std::string name;   // "Window00"
    std::string bitmap; // the background bitmap found in the panel folder; empty: none
    std::int32_t bitmapWidth = 0;
    std::int32_t bitmapHeight = 0;
    std::int32_t sizeWidth = 0; // size_mm; 0 when not given
    std::int32_t sizeHeight = 0;
};

struct AircraftPanel {
    std::string panelCfgPath;
    std::string panelFolder;
    std::vector<AircraftGauge> gauges; // in panel order
    std::vector<PanelWindow> windows;  // the 2D windows, in the simulator's order
    std::vector<std::string> problems; // lines of panel.cfg that were skipped
    bool hasSound = false;
    std::string soundParameters; // the sound gauge's parameter string
};

// Reads AIRCRAFT/panel/panel.cfg (or AIRCRAFT/panel.NAME/panel.cfg for a panel name) and finds its
// gauges, the simulator's Gauges folder under `root`. False with a message when there is no panel.cfg.
bool LoadAircraftPanel(const std::string& aircraft, const std::string& panelName, const std::string& root,
                       AircraftPanel& panel, std::string& error);

// A gauge's XML text from a CAB file, and its name as the cabinet stores it. False with the reason
// when it cannot be had.
bool LoadGaugeFromCab(const std::string& cabPath, const std::string& gaugeName, std::string& bytes,
                      std::string& storedName, std::string& error);

// The width and height of a BMP file, from its header. False when it is no BMP file it can read.
bool BitmapSize(const std::string& path, std::int32_t& width, std::int32_t& height);

// A gauge line as the listing names it, "[Window00] gauge03=Things!clock".
std::string GaugeLineName(const AircraftGauge& gauge);

// Where a gauge line stands, "PANEL.CFG:LINE:COLUMN".
std::string GaugeLinePlace(const AircraftPanel& panel, const AircraftGauge& gauge);

// The XML text of a gauge that runs: read out of its CAB file already, or read from its file now.
// False with "path: ..." when the file cannot be read.
bool ReadAircraftGauge(const AircraftGauge& gauge, std::string& text, std::string& error);

// The panel as lines for a person: which gauges run, from where, in order, which not and why.
std::vector<std::string> DescribeAircraftPanel(const AircraftPanel& panel);

// A path below `folder` whose names match `parts` in any letter case (as on Windows); empty when
// there is none.
std::string FindPathAnyCase(const std::string& folder, const std::vector<std::string>& parts);

} // namespace gaugebench
