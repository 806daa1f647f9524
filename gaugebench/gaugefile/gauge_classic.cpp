// Gauges in the classic format, <Gauge Name=... Version=...>: <Update>, the <Value>, <Visible> and
// <String> scripts of <Element>s in the order of the file, <Mouse> with its <Area>s and <Click>s.
#include <cstdlib>

#include "gaugebench/gaugefile/gauge_reader.h"

namespace xmlgauge {

namespace {

double NumberAttribute(const XmlElement& element, const char* name, bool& present) {
    const std::string* value = element.Attribute(name);
    present = value != nullptr;
    return value != nullptr ? std::strtod(value->c_str(), nullptr) : 0.0;
}

class ClassicReader {
public:
    explicit ClassicReader(GaugeReader& reader) : r(reader) {}

    void Read(const XmlElement& root) {
        if (const std::string* name = root.Attribute("Name")) r.gauge.name = *name;
        if (const std::string* version = root.Attribute("Version")) r.gauge.version = *version;
        r.CollectMacros(root);
        for (const XmlElement& child : root.children)
            if (Named(child, "Update")) {
                const std::string* frequency = child.Attribute("Frequency");
                if (r.AddScript(child, "Update", r.gauge.everyUpdate) && frequency != nullptr)
                    r.UpdateFrequency(*frequency, child.offset);
            }
        this->root = &root;
        WalkElements(root, false);
        for (const XmlElement& child : root.children)
            if (Named(child, "Mouse")) ReadMouse(child, 0, 0);
    }

private:
    // <Value>, <Visible> and <String> scripts anywhere inside <Element>s, in the order of the file;
    // an element's <Visible> first, as it decides whether the rest of the element runs.
    void WalkElements(const XmlElement& parent, bool insideElement) {
        for (const XmlElement& child : parent.children) WalkChild(parent, child, insideElement);
    }

    void WalkChild(const XmlElement& parent, const XmlElement& child, bool insideElement) {
        // A <Comment> is the author's note, whatever it holds (a <Value> inside one is no script).
        if (Named(child, "Mouse") || Named(child, "Macro") || Named(child, "Comment")) return;
        if (Named(child, "Update")) {
            if (&parent != root) r.NotRunUpdate(child);
            return;
        }
        if (Named(child, "Keys") || Named(child, "Failures")) {
            r.NotRun(child.offset, child.name, "<" + child.name + "> is not run by the bench");
            return;
        }
        if (Named(child, "Element")) {
            ++r.elementCount;
            const std::size_t depth = r.GuardDepth();
            r.AddVisibility(child, "Visible");
            WalkElements(child, true);
            r.LeaveGuards(depth);
            return;
        }
        // Read with its element, ahead of the rest.
        if (Named(child, "Visible") && Named(parent, "Element")) return;
        if (insideElement && Named(child, "Select")) {
            ReadSelect(child);
            return;
        }
        const std::string where = "Element " + std::to_string(r.elementCount) + " " + child.name;
        if (insideElement && (Named(child, "Value") || Named(child, "Visible"))) {
            r.AddScript(child, where, r.gauge.everyUpdate);
            return;
        }
        if (insideElement && Named(child, "String")) {
            r.AddStringScripts(child, where, r.gauge.everyUpdate);
            return;
        }
        WalkElements(child, insideElement);
    }

    // <Select><Value>...</Value><Case Value="0">...</Case>...: the value first, then only the chosen
    // case's scripts run.
    void ReadSelect(const XmlElement& select) {
        const XmlElement* value = nullptr;
        for (const XmlElement& child : select.children)
            if (value == nullptr && Named(child, "Value")) value = &child;
        std::size_t gate = 0;
        const bool gated = value != nullptr && r.AddSelectScript(*value, gate);
        for (const XmlElement& child : select.children) {
            if (&child == value) continue;
            if (gated && Named(child, "Case")) {
                const std::size_t depth = r.GuardDepth();
                r.EnterCase(child, gate);
                WalkElements(child, true);
                r.LeaveGuards(depth);
                continue;
            }
            WalkChild(select, child, true);
        }
    }

    // An area and the areas inside it; (x, y): the place of the area around it in the gauge.
    void ReadMouse(const XmlElement& element, double x, double y) {
        bool hasLeft = false, hasTop = false;
        const double left = x + NumberAttribute(element, "Left", hasLeft);
        const double top = y + NumberAttribute(element, "Top", hasTop);
        bool hasClicks = false;
        for (const XmlElement& c : element.children) hasClicks = hasClicks || Named(c, "Click");
        if (hasClicks) ReadArea(element, left, top);
        for (const XmlElement& child : element.children)
            if (Named(child, "Area")) ReadMouse(child, left, top);
    }

    void ReadArea(const XmlElement& element, double x, double y) {
        MouseArea area;
        area.left = x;
        area.top = y;
        area.number = static_cast<int>(r.gauge.areas.size()) + 1;
        area.line = r.lines.At(element.offset).line;
        bool hasLeft = false, hasRight = false, hasTop = false, hasBottom = false, hasWidth = false,
             hasHeight = false;
        const double left = NumberAttribute(element, "Left", hasLeft);
        const double right = NumberAttribute(element, "Right", hasRight);
        const double top = NumberAttribute(element, "Top", hasTop);
        const double bottom = NumberAttribute(element, "Bottom", hasBottom);
        area.width = NumberAttribute(element, "Width", hasWidth);
        area.height = NumberAttribute(element, "Height", hasHeight);
        if (!hasWidth && hasRight) area.width = right - left;
        if (!hasHeight && hasBottom) area.height = bottom - top;
        for (const XmlElement& child : element.children) {
            if (!Named(child, "Tooltip")) continue;
            area.tooltip = TrimText(child.Text().text);
            if (area.tooltip.empty())
                if (const std::string* id = child.Attribute("ID")) area.tooltip = *id;
            // A tooltip's scripts run only while the mouse is over the area: checked, not run.
            r.AddStringScripts(child, "Area " + std::to_string(area.number) + " Tooltip", r.gauge.tooltipScripts);
        }
        if (area.tooltip.empty())
            if (const std::string* tip = element.Attribute("Tooltip")) area.tooltip = *tip;
        for (const XmlElement& child : element.children) {
            if (!Named(child, "Click")) continue;
            ClickHandler click;
            const std::string* kind = child.Attribute("Kind");
            if (!r.ClickKinds(kind != nullptr ? *kind : "LeftSingle", child.offset, click.kinds)) continue;
            if (click.kinds.empty()) {
                r.Error(child.offset, "Kind", "click without a kind");
                continue;
            }
            if (const std::string* event = child.Attribute("Event")) click.event = TrimText(*event);
            const std::string where = "Area " + std::to_string(area.number) + " Click";
            click.hasScript = r.Compile(child, where, click.script);
            area.clicks.push_back(std::move(click));
        }
        r.gauge.areas.push_back(std::move(area));
    }

    GaugeReader& r;
    const XmlElement* root = nullptr;
};

} // namespace

void GaugeReader::ReadClassic(const XmlElement& root) {
    gauge.format = "classic";
    ClassicReader(*this).Read(root);
}

} // namespace xmlgauge
