// Gauges in the format of the simulator's SDK, <SimBase.Document Type="AceXML"> holding a
// <SimGauge.Gauge>: <Macro>s with <MacroValue>, <Update> with its <Script>, nested <Element>s whose
// <Visibility>, <Script>s (of <Select>/<Expression>, <Rotation>, <Shift>...) and <GaugeString>s run
// at every update in the order of the file, and nested <MouseArea>s with <Tooltip>, <MouseClick>
// (<ClickType>, <Script>, <KeyEvent>) and <CallbackCode>.
#include "gaugebench/gaugefile/gauge_reader.h"

namespace xmlgauge {

namespace {

class SdkReader {
public:
    explicit SdkReader(GaugeReader& reader) : r(reader) {}

    void Read(const XmlElement& gaugeElement) {
        if (const std::string* name = gaugeElement.Attribute("id")) r.gauge.name = *name;
        r.CollectMacros(gaugeElement);
        for (const XmlElement& child : gaugeElement.children) {
            if (Named(child, "Update")) ReadUpdate(child);
            if (Named(child, "Size")) GaugeReader::Pair(child.Text().text, r.gauge.width, r.gauge.height);
        }
        root = &gaugeElement;
        Walk(gaugeElement, false);
    }

private:
    void ReadUpdate(const XmlElement& update) {
        // The frequency as an attribute, or as an element as the SDK's own samples write it.
        const std::string* frequency = update.Attribute("Frequency");
        std::size_t frequencyAt = update.offset;
        std::string element;
        for (const XmlElement& child : update.children)
            if (Named(child, "Frequency")) {
                element = child.Text().text;
                frequency = &element;
                frequencyAt = child.offset;
            }
        bool hasScript = false;
        for (const XmlElement& child : update.children)
            if (Named(child, "Script")) {
                const bool added = r.AddScript(child, "Update", r.gauge.everyUpdate);
                hasScript = hasScript || added;
                if (added && frequency != nullptr) r.UpdateFrequency(*frequency, frequencyAt);
            }
        if (!hasScript && r.AddScript(update, "Update", r.gauge.everyUpdate) && frequency != nullptr)
            r.UpdateFrequency(*frequency, frequencyAt);
    }

    // The scripts of the elements, in the order of the file, and the mouse areas; an element's
    // <Visibility> first, as it decides whether the rest of the element runs.
    void Walk(const XmlElement& parent, bool insideElement) {
        for (const XmlElement& child : parent.children) WalkChild(parent, child, insideElement);
    }

    void WalkChild(const XmlElement& parent, const XmlElement& child, bool insideElement) {
        // A <Comment> is the author's note, whatever it holds (a <Value> inside one is no script).
        if (Named(child, "Macro") || Named(child, "Comment")) return;
        if (Named(child, "Update")) {
            if (&parent != root) r.NotRunUpdate(child);
            return;
        }
        if (Named(child, "MouseArea")) {
            ReadMouseArea(child, 0, 0);
            return;
        }
        if (Named(child, "Keys") || Named(child, "Failures") || Named(child, "FailureArea")) {
            r.NotRun(child.offset, child.name, "<" + child.name + "> is not run by the bench");
            return;
        }
        if (Named(child, "Element")) {
            ++r.elementCount;
            const std::size_t depth = r.GuardDepth();
            r.AddVisibility(child, "Visibility");
            Walk(child, true);
            r.LeaveGuards(depth);
            return;
        }
        // Read with its element, ahead of the rest.
        if (Named(child, "Visibility") && Named(parent, "Element")) return;
        if (insideElement && Named(child, "Select")) {
            ReadSelect(child);
            return;
        }
        const std::string where = "Element " + std::to_string(r.elementCount) + " " + child.name;
        if (insideElement && (Named(child, "Visibility") || Named(child, "Script") || Named(child, "Value"))) {
            r.AddScript(child, where, r.gauge.everyUpdate);
            return;
        }
        if (insideElement && (Named(child, "GaugeString") || Named(child, "String"))) {
            r.AddStringScripts(child, where, r.gauge.everyUpdate);
            return;
        }
        Walk(child, insideElement);
    }

    // <Select><Expression><Script>...</Script><Case ExpressionResult="0">...</Case></Expression>: the
    // script first, then only the chosen case's scripts run. The cases may also stand beside the
    // <Expression>, and the script may be the select's own <Script> or <Value>.
    void ReadSelect(const XmlElement& select) {
        const XmlElement* holder = &select;
        for (const XmlElement& child : select.children)
            if (holder == &select && Named(child, "Expression")) holder = &child;
        const XmlElement* script = nullptr;
        for (const XmlElement& child : holder->children)
            if (script == nullptr && (Named(child, "Script") || Named(child, "Value"))) script = &child;
        std::size_t gate = 0;
        const bool gated = script != nullptr && r.AddSelectScript(*script, gate);
        const auto walkPart = [&](const XmlElement& parent, const XmlElement& child) {
            if (&child == script || &child == holder) return;
            if (gated && Named(child, "Case")) {
                const std::size_t depth = r.GuardDepth();
                r.EnterCase(child, gate);
                Walk(child, true);
                r.LeaveGuards(depth);
                return;
            }
            WalkChild(parent, child, true);
        };
        if (holder != &select)
            for (const XmlElement& child : holder->children) walkPart(*holder, child);
        for (const XmlElement& child : select.children) walkPart(select, child);
    }

    // An area and the areas inside it; (x, y): the place of the area around it in the gauge.
    void ReadMouseArea(const XmlElement& element, double x, double y) {
        MouseArea area;
        area.left = x;
        area.top = y;
        area.number = static_cast<int>(r.gauge.areas.size()) + 1;
        area.line = r.lines.At(element.offset).line;
        const std::string where = "Area " + std::to_string(area.number);
        std::vector<std::string> areaKinds;
        for (const XmlElement& child : element.children) {
            if (Named(child, "Size")) GaugeReader::Pair(child.Text().text, area.width, area.height);
            double px = 0, py = 0;
            if ((Named(child, "FloatPosition") || Named(child, "Position")) &&
                GaugeReader::Pair(child.Text().text, px, py)) {
                area.left = x + px;
                area.top = y + py;
            }
            if (Named(child, "Tooltip")) ReadTooltip(child, where, area);
            if (Named(child, "ClickType")) r.ClickKinds(child.Text().text, child.offset, areaKinds);
        }
        for (const XmlElement& child : element.children) {
            if (Named(child, "MouseClick")) ReadClick(child, where, area);
            if (Named(child, "CallbackCode")) {
                // A callback directly in the area handles the area's click types (LeftSingle when it
                // names none).
                ClickHandler click;
                click.kinds = areaKinds.empty() ? std::vector<std::string>{"LeftSingle"} : areaKinds;
                click.hasScript = r.Compile(child, where + " CallbackCode", click.script);
                area.clicks.push_back(std::move(click));
            }
        }
        const double innerX = area.left, innerY = area.top;
        if (!area.clicks.empty()) r.gauge.areas.push_back(std::move(area));
        for (const XmlElement& child : element.children)
            if (Named(child, "MouseArea")) ReadMouseArea(child, innerX, innerY);
    }

    void ReadTooltip(const XmlElement& tooltip, const std::string& where, MouseArea& area) {
        for (const XmlElement& part : tooltip.children) {
            const std::string text = TrimText(part.Text().text);
            if (Named(part, "DefaultId") && area.tooltip.empty()) area.tooltip = text;
            if (Named(part, "DefaultScript") || Named(part, "TooltipText")) {
                if (area.tooltip.empty()) area.tooltip = text;
                // Run only while the mouse is over the area: checked, not run.
                r.AddStringScripts(part, where + " Tooltip", r.gauge.tooltipScripts);
            }
        }
        if (area.tooltip.empty()) area.tooltip = TrimText(tooltip.Text().text);
    }

    void ReadClick(const XmlElement& element, const std::string& where, MouseArea& area) {
        ClickHandler click;
        std::vector<std::string> events;
        bool kindsOk = true;
        for (const XmlElement& part : element.children) {
            if (Named(part, "ClickType"))
                kindsOk = r.ClickKinds(part.Text().text, part.offset, click.kinds) && kindsOk;
            if (Named(part, "KeyEvent")) events.push_back(TrimText(part.Text().text));
        }
        if (!kindsOk) return;
        if (click.kinds.empty()) click.kinds.push_back("LeftSingle");
        for (const XmlElement& part : element.children)
            if ((Named(part, "Script") || Named(part, "CallbackCode")) && !click.hasScript)
                click.hasScript = r.Compile(part, where + " Click", click.script);
        // Each key event after the script, in the order of the file: one handler each.
        if (!events.empty()) click.event = events.front();
        const std::vector<std::string> kinds = click.kinds;
        area.clicks.push_back(std::move(click));
        for (std::size_t i = 1; i < events.size(); ++i) {
            ClickHandler more;
            more.kinds = kinds;
            more.event = events[i];
            area.clicks.push_back(std::move(more));
        }
    }

    GaugeReader& r;
    const XmlElement* root = nullptr;
};

} // namespace

void GaugeReader::ReadSdk(const XmlElement& gaugeElement) {
    gauge.format = "SDK";
    SdkReader(*this).Read(gaugeElement);
}

} // namespace xmlgauge
