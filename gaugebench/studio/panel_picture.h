// The panel as a picture for the studio's page: each 2D window of panel.cfg with its background bitmap
// (served by an id, never by a path), each gauge's rectangle at its place and size in the window's
// units, and each mouse area of the XML gauges inside it at its coordinates, scaled from the gauge's
// own units to its rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gaugebench/inputs/inputs.h"
#include "gaugebench/run/xml_panel.h"

namespace gaugebench {

struct PictureArea {
    int number = 0;
    double x = 0, y = 0, width = 0, height = 0; // in the window's units
};

struct PictureGauge {
    std::string name;        // COLLECTION!GAUGE
    std::int32_t gauge = -1; // its index in the running panel; -1: not an XML gauge the bench runs
    bool sound = false;      // the sound gauge's line
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<PictureArea> areas;
};

struct PicturePane {
    std::string name;
    std::int32_t bitmap = -1; // its background's id; -1: none
    double width = 0, height = 0;
    std::vector<PictureGauge> gauges;
};

// The panel's windows as pictures; `bitmaps` gets each background's path, its id its index there.
std::vector<PicturePane> PanelPicture(const std::vector<WindowPicture>& windows, const XmlPanel& panel,
                                      std::vector<std::string>& bitmaps);

} // namespace gaugebench
