// The panel as a picture (see panel_picture.h).
#include "gaugebench/studio/panel_picture.h"

#include <algorithm>

namespace gaugebench {
namespace {

// A gauge drawn where neither panel.cfg nor the gauge gives a size: a tenth of the window's width.
constexpr double DEFAULT_SHARE = 0.1;

struct Extent {
    double width = 0, height = 0;
};

// The gauge's own size, in the units of its areas: its <Extent>, else the extent of its areas.
Extent DesignSize(const xmlgauge::Gauge& gauge) {
    Extent size{gauge.width, gauge.height};
    if (size.width > 0 && size.height > 0) return size;
    for (const xmlgauge::MouseArea& area : gauge.areas) {
        size.width = std::max(size.width, area.left + area.width);
        size.height = std::max(size.height, area.top + area.height);
    }
    return size;
}

// The window's units: size_mm, else the bitmap's pixels, else the gauges' extent.
Extent WindowUnits(const WindowPicture& picture) {
    const PanelWindow& w = picture.window;
    if (w.sizeWidth > 0 && w.sizeHeight > 0) return {double(w.sizeWidth), double(w.sizeHeight)};
    if (w.bitmapWidth > 0 && w.bitmapHeight > 0) return {double(w.bitmapWidth), double(w.bitmapHeight)};
    Extent size{1, 1};
    for (const WindowPicture::Gauge& g : picture.gauges) {
        size.width = std::max(size.width, double(g.line.x + std::max(g.line.width, 1)));
        size.height = std::max(size.height, double(g.line.y + std::max(g.line.height, 1)));
    }
    return size;
}

const xmlgauge::Gauge* RunningGauge(const WindowPicture::Gauge& g, const XmlPanel& panel) {
    if (g.runs < 0 || static_cast<std::size_t>(g.runs) >= panel.gauges.size()) return nullptr;
    const XmlPanel::Entry& entry = panel.gauges[static_cast<std::size_t>(g.runs)];
    return entry.label == g.name ? &entry.gauge : nullptr;
}

PictureGauge Place(const WindowPicture::Gauge& g, const XmlPanel& panel, const Extent& units) {
    PictureGauge out;
    out.name = g.name;
    out.sound = g.sound;
    out.x = g.line.x;
    out.y = g.line.y;
    const xmlgauge::Gauge* gauge = RunningGauge(g, panel);
    const Extent design = gauge != nullptr ? DesignSize(*gauge) : Extent{};
    // Without a width the simulator takes the gauge's own size; the bench knows it only from the file.
    out.width = g.line.hasWidth && g.line.width > 0 ? g.line.width
                : design.width > 0                  ? design.width
                                                    : units.width * DEFAULT_SHARE;
    out.height = g.line.hasHeight && g.line.height > 0   ? g.line.height
                 : design.width > 0 && design.height > 0 ? out.width * design.height / design.width
                                                         : out.width;
    if (gauge == nullptr) return out;
    out.gauge = g.runs;
    const double sx = design.width > 0 ? out.width / design.width : 1.0;
    const double sy = design.height > 0 ? out.height / design.height : sx;
    for (const xmlgauge::MouseArea& area : gauge->areas) {
        PictureArea a;
        a.number = area.number;
        a.x = out.x + area.left * sx;
        a.y = out.y + area.top * sy;
        // An area without a size covers the rest of the gauge from its place.
        a.width = area.width > 0 ? area.width * sx : std::max(out.x + out.width - a.x, 0.0);
        a.height = area.height > 0 ? area.height * sy : std::max(out.y + out.height - a.y, 0.0);
        out.areas.push_back(a);
    }
    return out;
}

} // namespace

std::vector<PicturePane> PanelPicture(const std::vector<WindowPicture>& windows, const XmlPanel& panel,
                                      std::vector<std::string>& bitmaps) {
    std::vector<PicturePane> panes;
    for (const WindowPicture& picture : windows) {
        PicturePane pane;
        pane.name = picture.window.name;
        const Extent units = WindowUnits(picture);
        pane.width = units.width;
        pane.height = units.height;
        if (!picture.window.bitmap.empty()) {
            pane.bitmap = static_cast<std::int32_t>(bitmaps.size());
            bitmaps.push_back(picture.window.bitmap);
        }
        for (const WindowPicture::Gauge& g : picture.gauges) pane.gauges.push_back(Place(g, panel, units));
        panes.push_back(std::move(pane));
    }
    return panes;
}

} // namespace gaugebench
