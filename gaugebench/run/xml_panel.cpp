// The XML gauges of a run (see xml_panel.h): the variable store behind their scripts.
#include "gaugebench/run/xml_panel.h"

#include <cmath>
#include <cstdio>

namespace gaugebench {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool Read(void* user, const xmlgauge::VarRef& var, xmlgauge::Value& value, std::string& error) {
    XmlPanel& panel = *static_cast<XmlPanel*>(user);
    if (var.kind == 'L') {
        // An L: variable nobody has written reads 0, as in the simulator; reading creates nothing.
        const simhost::VariableId id = simhost::CheckVariable(panel.host->variables, var.name);
        value = xmlgauge::Value::Number(id != 0 ? simhost::VariableValue(panel.host->variables, id) : 0.0);
        return true;
    }
    panel.sim.absoluteSeconds = static_cast<double>(panel.update) / UPDATES_PER_SECOND;
    panel.sim.simulationSeconds = static_cast<double>(panel.simulatedUpdates) / UPDATES_PER_SECOND;
    double number = 0;
    const std::string unit = var.ownUnit ? xmlgauge::OWN_UNIT : var.unit;
    if (!xmlgauge::ReadSimVariable(panel.sim, var.kind, var.name, unit, number, error)) return false;
    const bool set = var.kind == 'E' || var.kind == 'P' ||
                     panel.sim.values.count(std::string(1, var.kind) + ":" + xmlgauge::VariableKey(var.name)) != 0;
    value = xmlgauge::Value::Number(number);
    // The GPS's and other modules' C: variables are texts or numbers, read without a unit
    // ((C:fs9gps:WaypointAirportCity) uc): one the scenario did not set serves as either.
    if (var.kind == 'C' && var.unit.empty() && !var.ownUnit && !set) value = xmlgauge::Value::Unset();
    const xmlgauge::UnitInfo* asked = var.ownUnit ? nullptr : xmlgauge::FindUnit(var.unit);
    if (asked != nullptr && asked->dimension == xmlgauge::Dimension::Text) {
        // (A:ATC TYPE, string) is a text in the simulator, and gauges take it as one ('uc', 'scmp').
        // The scenario sets numbers only: one it set reads as its digits, one it did not as ''.
        char digits[32];
        std::snprintf(digits, sizeof digits, "%g", number);
        value = xmlgauge::Value::Text(set ? digits : "");
    }
    return true;
}

bool Write(void* user, const xmlgauge::VarRef& var, double value, std::string& error) {
    XmlPanel& panel = *static_cast<XmlPanel*>(user);
    if (var.kind != 'C') {
        simhost::SetVariableByName(panel.host->variables, var.name, value, panel.writer);
        return true;
    }
    // A write to another module's C: variable: kept for the gauge's reads and recorded in the trace
    // under its full name (the module's own variables have no colon in their names).
    const std::string key = xmlgauge::VariableKey(var.name);
    if (!xmlgauge::SetSimValue(panel.sim, 'C', key, value, var.unit, error)) return false;
    simhost::SetVariableByName(panel.host->variables, "C:" + key, value, panel.writer);
    return true;
}

// A key event's argument as the simulator passes it: an unsigned 32-bit number.
UINT32 EventArgument(double argument) {
    if (!(argument > 0)) {
        if (argument < 0 && argument >= -2147483648.0)
            return static_cast<UINT32>(static_cast<std::int32_t>(argument));
        return 0;
    }
    if (argument >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<UINT32>(argument);
}

bool Key(void* user, const std::string& event, double argument, std::string&) {
    XmlPanel& panel = *static_cast<XmlPanel*>(user);
    const std::uint32_t id = SoundKeyEventId(event);
    if (panel.keyEvents != nullptr)
        panel.keyEvents->push_back(
            {panel.update, panel.host->variables.trace.size(), Upper(event), argument, panel.writer, id != 0});
    SendKeyEvent(panel, event, argument);
    return true;
}

xmlgauge::ScriptEnv Env(XmlPanel& panel) {
    xmlgauge::ScriptEnv env;
    env.user = &panel;
    env.read = &Read;
    env.write = &Write;
    env.keyEvent = &Key;
    return env;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::uint32_t SoundKeyEventId(const std::string& name) {
    std::string n = Upper(name);
    if (n.rfind("KEY_", 0) == 0) n = n.substr(4);
    if (n == "SOUND_TOGGLE") return KEY_SOUND_TOGGLE;
    if (n == "SOUND_SET") return KEY_SOUND_SET;
    if (n == "SOUND_ON") return KEY_SOUND_ON;
    if (n == "SOUND_OFF") return KEY_SOUND_OFF;
    return 0;
}

void AddFinding(XmlPanel& panel, const xmlgauge::ScriptError& fault, bool atLoad) {
    const std::string code = fault.code.empty() ? xmlgauge::CODE_SCRIPT : fault.code;
    std::string place = fault.file;
    if (fault.line > 0) place += ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column);
    // The message without the place, which has a column of its own.
    std::string message = fault.Describe();
    if (message.compare(0, place.size() + 2, place + ": ") == 0) message = message.substr(place.size() + 2);
    const std::string key = code + "\n" + place + "\n" + message;
    const auto known = panel.findingAt.find(key);
    if (known != panel.findingAt.end()) {
        // A fault of the text is one however many windows show the gauge.
        if (!atLoad) ++panel.findings[known->second].count;
        return;
    }
    panel.findingAt[key] = panel.findings.size();
    panel.findings.push_back({code, place, message, panel.update, 1, atLoad});
}

bool LoadXmlPanel(const std::vector<GaugeFileOption>& files, XmlPanel& panel, std::vector<std::string>& errors) {
    bool ok = true;
    for (const GaugeFileOption& file : files) {
        XmlPanel::Entry entry;
        const std::string& source = file.source.empty() ? file.label : file.source;
        xmlgauge::ScriptError error;
        const bool loaded = file.hasText ? xmlgauge::ParseGauge(file.text, source, entry.gauge, error)
                                         : xmlgauge::LoadGaugeFile(file.path, entry.gauge, error);
        if (!loaded) {
            // The simulator does not load it either. The message names the file as the author gave it;
            // a file that is not there is the fault of the scenario line that names it.
            error.file = source;
            if (error.line == 0 && !file.listedAt.empty())
                errors.push_back(file.listedAt + ": " + error.message + " " + source + " (" + file.path + ")");
            else
                errors.push_back(error.Describe());
            ok = false;
            continue;
        }
        entry.gauge.file = source;
        // The faults of its text: the gauge runs all the same, as in the simulator.
        for (xmlgauge::ScriptError& fault : entry.gauge.errors) {
            fault.file = source;
            AddFinding(panel, fault, true);
        }
        // What the bench reads but does not run is said after the run, with the other warnings.
        for (xmlgauge::ScriptError& construct : entry.gauge.notRun) {
            construct.file = source;
            // Once for a gauge file that several windows show.
            if (panel.sim.noted.insert(construct.Describe()).second)
                panel.sim.notes.push_back(construct.Describe());
        }
        for (xmlgauge::Script& script : entry.gauge.everyUpdate) script.file = source;
        for (xmlgauge::MouseArea& area : entry.gauge.areas)
            for (xmlgauge::ClickHandler& click : area.clicks) click.script.file = source;
        entry.label = file.label;
        entry.afterModule = file.afterModule;
        panel.gauges.push_back(std::move(entry));
    }
    return ok;
}

bool ResolveClick(const XmlPanel& panel, const ScenarioEvent& click, std::size_t& gauge,
                  const xmlgauge::MouseArea*& area, std::string& error) {
    if (panel.gauges.empty()) {
        error = "a click, but no XML gauge runs (give one with 'gauge FILE' or --gauge FILE)";
        return false;
    }
    if (click.gauge.empty() && panel.gauges.size() > 1) {
        // A tooltip that one gauge alone has names its gauge; an area's number does not.
        std::vector<std::size_t> having;
        std::string names, ignored;
        for (std::size_t i = 0; i < panel.gauges.size(); ++i) {
            names += (i == 0 ? "" : ", ") + panel.gauges[i].label;
            if (!xmlgauge::IsAreaNumber(click.variable) &&
                xmlgauge::FindArea(panel.gauges[i].gauge, click.variable, ignored))
                having.push_back(i);
        }
        if (having.size() != 1) {
            error = "a click in which gauge? Several run (" + names + ")" +
                    (having.size() > 1 ? ", and more than one has the tooltip '" + click.variable + "'" : "") +
                    ": add 'in' and the gauge's file or name";
            return false;
        }
        gauge = having.front();
    } else if (click.gauge.empty()) {
        gauge = 0;
    } else {
        // The file names a gauge first; a gauge's own name (every SDK-format gauge is "Gauge") only when
        // one gauge alone has it.
        std::vector<std::size_t> byFile, byName;
        for (std::size_t i = 0; i < panel.gauges.size(); ++i) {
            const XmlPanel::Entry& e = panel.gauges[i];
            if (e.label == click.gauge || BaseName(e.label) == click.gauge) byFile.push_back(i);
            if (e.gauge.name == click.gauge) byName.push_back(i);
        }
        const std::vector<std::size_t>& found = byFile.empty() ? byName : byFile;
        if (found.empty()) {
            error = "no gauge '" + click.gauge + "' runs";
            return false;
        }
        if (byFile.empty() && byName.size() > 1) {
            std::string files;
            for (std::size_t i : byName) files += (files.empty() ? "" : ", ") + panel.gauges[i].label;
            error = "more than one gauge is named '" + click.gauge + "' (" + files +
                    "): name the gauge's file after 'in'";
            return false;
        }
        gauge = found.front();
    }
    area = xmlgauge::FindArea(panel.gauges[gauge].gauge, click.variable, error);
    return area != nullptr;
}

bool AreaTakesClick(const xmlgauge::MouseArea& area, const std::string& clickKind) {
    const std::string kind = Upper(clickKind);
    for (const xmlgauge::ClickHandler& handler : area.clicks)
        for (const std::string& k : handler.kinds)
            if (Upper(k) == kind) return true;
    return false;
}

void RunXmlGauges(XmlPanel& panel, bool afterModule) {
    const xmlgauge::ScriptEnv env = Env(panel);
    std::vector<xmlgauge::ScriptError> faults;
    for (XmlPanel::Entry& entry : panel.gauges) {
        if (entry.afterModule != afterModule) continue;
        panel.writer = entry.writer;
        faults.clear();
        xmlgauge::RunGaugeUpdate(entry.gauge, env, faults, panel.update);
        for (const xmlgauge::ScriptError& fault : faults) AddFinding(panel, fault, false);
    }
}

void ClickXmlGauge(XmlPanel& panel, std::size_t gauge, const xmlgauge::MouseArea& area,
                   const ScenarioEvent& click) {
    XmlPanel::Entry& entry = panel.gauges[gauge];
    panel.writer = entry.writer;
    xmlgauge::ScriptError unused;
    std::vector<xmlgauge::ScriptError> faults;
    // (M:X) and (M:Y): the point the scenario gives, or the area's centre.
    entry.gauge.locals.mouseX = click.hasPoint ? click.pointX : area.width / 2;
    entry.gauge.locals.mouseY = click.hasPoint ? click.pointY : area.height / 2;
    // The caller has checked that the area takes the click's kind.
    xmlgauge::ClickArea(entry.gauge, area, click.clickKind, Env(panel), unused, faults);
    for (const xmlgauge::ScriptError& fault : faults) AddFinding(panel, fault, false);
}

bool SetSimVariable(XmlPanel& panel, const ScenarioEvent& event, std::string& error) {
    panel.sim.simulationSeconds = static_cast<double>(panel.simulatedUpdates) / UPDATES_PER_SECOND;
    if (event.simKind == 'E' || event.simKind == 'P')
        return xmlgauge::SetClockValue(panel.sim, event.variable, event.value, event.unit, error);
    if (!xmlgauge::SetSimValue(panel.sim, event.simKind, event.variable, event.value, event.unit, error))
        return false;
    xmlgauge::NoteScenarioSet(panel.sim, panel.model, std::string(1, event.simKind) + ":" + event.variable);
    return true;
}

void SendKeyEvent(XmlPanel& panel, const std::string& name, double argument) {
    const std::uint32_t id = SoundKeyEventId(name);
    if (id != 0) {
        simhost::FireKeyEvent(id, EventArgument(argument));
        return;
    }
    if (xmlgauge::ApplyKeyEvent(panel.sim, panel.model, name, argument)) return;
    const std::string key = "K:" + xmlgauge::KeyEventKey(name);
    if (panel.sim.noted.insert(key).second)
        panel.sim.notes.push_back(key + ": the bench does not model this event; it changed nothing");
}

bool DriveSimVariable(XmlPanel& panel, const ScenarioEvent& event, std::string& error) {
    const std::string full = std::string(1, event.simKind) + ":" + event.variable;
    switch (event.kind) {
    case EventKind::KeyEvent:
        SendKeyEvent(panel, event.variable, event.value);
        return true;
    case EventKind::Hold:
    case EventKind::Release:
        xmlgauge::HoldVariable(panel.sim, panel.model, full, event.kind == EventKind::Hold);
        return true;
    case EventKind::Ramp: {
        // The end value in the variable's base unit, as a set would store it; the variable keeps the
        // value it has until the ramp moves it.
        xmlgauge::SimState probe;
        const auto known = panel.sim.values.find(full);
        if (known != panel.sim.values.end()) probe.values[full] = known->second;
        if (!xmlgauge::SetSimValue(probe, event.simKind, event.variable, event.value, event.unit, error))
            return false;
        const xmlgauge::SimValue& end = probe.values[full];
        if (known == panel.sim.values.end()) panel.sim.values[full] = {0, end.unit};
        xmlgauge::StartRamp(panel.sim, panel.model, full, end.base, event.update, event.duration);
        return true;
    }
    default:
        return false;
    }
}

void StepAircraft(XmlPanel& panel, bool paused) {
    xmlgauge::StepAircraft(panel.sim, panel.model, panel.update, paused ? 0.0 : 1.0 / UPDATES_PER_SECOND);
}

std::vector<std::string> SimVariableWarnings(const XmlPanel& panel) {
    std::vector<std::string> warnings;
    // One line for all of them: a gauge that reads ten variables the scenario forgot is one mistake.
    if (panel.sim.unsetRead.size() == 1) {
        const std::string& name = *panel.sim.unsetRead.begin();
        warnings.push_back("a gauge read " + name + " before the scenario set it ('set " + name +
                           " VALUE UNIT'): it read 0");
    } else if (!panel.sim.unsetRead.empty()) {
        std::string names;
        for (const std::string& name : panel.sim.unsetRead) names += (names.empty() ? "" : ", ") + name;
        warnings.push_back("gauges read " + names +
                           " before the scenario set them ('set NAME VALUE UNIT'): they read 0");
    }
    warnings.insert(warnings.end(), panel.sim.notes.begin(), panel.sim.notes.end());
    return warnings;
}

} // namespace gaugebench
