// The variables the panel reads (see panel_model.h).
#include "gaugebench/studio/panel_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace gaugebench {
namespace {

// L: variables are one whatever the case of their names.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const xmlgauge::VarRef* RefOf(const xmlgauge::Script& script, const xmlgauge::Op& op) {
    if (op.var < 0 || static_cast<std::size_t>(op.var) >= script.vars.size()) return nullptr;
    return &script.vars[static_cast<std::size_t>(op.var)];
}

// Calls `each` for every script of a gauge that the page's variables come from.
template <typename Each> void ForEachScript(const xmlgauge::Gauge& gauge, Each each) {
    for (const xmlgauge::Script& script : gauge.everyUpdate) each(script);
    for (const xmlgauge::MouseArea& area : gauge.areas)
        for (const xmlgauge::ClickHandler& click : area.clicks)
            if (click.hasScript) each(click.script);
}

// The numbers pushed within a few operations of a read: what the script compares it with, scales it by
// or tests it against, which tells the range an author moves it in.
void Scan(const xmlgauge::Script& script, std::size_t gauge, const std::set<std::string>& written,
          std::map<std::string, PanelVariable>& found) {
    for (std::size_t i = 0; i < script.ops.size(); ++i) {
        const xmlgauge::Op& op = script.ops[i];
        const xmlgauge::VarRef* ref = op.code == xmlgauge::OpCode::Read ? RefOf(script, op) : nullptr;
        if (ref == nullptr) continue;
        const bool local = ref->kind == 'L';
        if (local ? written.count(Upper(ref->name)) != 0
                  : ref->kind != 'A' && ref->kind != 'C' && ref->kind != 'E')
            continue;
        const std::string name = std::string(1, ref->kind) + ":" + (local ? Upper(ref->name) : ref->name);
        auto [it, added] = found.try_emplace(name);
        PanelVariable& variable = it->second;
        if (added) {
            variable.name = local ? "L:" + ref->name : name;
            variable.unit = local || ref->kind == 'E' || ref->noUnit || ref->ownUnit ? "" : ref->unit;
            if (ref->boolUnit) variable.high = 1.0;
        }
        if (variable.gauges.empty() || variable.gauges.back() != gauge) variable.gauges.push_back(gauge);
        const std::size_t from = i >= 3 ? i - 3 : 0;
        const std::size_t to = std::min(script.ops.size(), i + 4);
        for (std::size_t j = from; j < to; ++j) {
            if (script.ops[j].code != xmlgauge::OpCode::PushNumber || !std::isfinite(script.ops[j].number))
                continue;
            variable.low = std::min(variable.low, script.ops[j].number);
            variable.high = std::max(variable.high, script.ops[j].number);
        }
    }
}

} // namespace

std::vector<PanelVariable> PanelVariables(const XmlPanel& panel) {
    // The L: variables some gauge writes follow from that gauge: the page leaves them to it.
    std::set<std::string> written;
    for (const XmlPanel::Entry& entry : panel.gauges)
        ForEachScript(entry.gauge, [&](const xmlgauge::Script& script) {
            for (const xmlgauge::Op& op : script.ops) {
                const xmlgauge::VarRef* ref = op.code == xmlgauge::OpCode::Write ? RefOf(script, op) : nullptr;
                if (ref != nullptr && ref->kind == 'L') written.insert(Upper(ref->name));
            }
        });
    std::map<std::string, PanelVariable> found;
    for (std::size_t g = 0; g < panel.gauges.size(); ++g)
        ForEachScript(panel.gauges[g].gauge,
                      [&](const xmlgauge::Script& script) { Scan(script, g, written, found); });
    std::vector<PanelVariable> variables;
    for (auto& [name, variable] : found) {
        // A range a little past the constants, so that both sides of a comparison can be reached.
        if (variable.unit != "bool" && variable.unit != "boolean")
            variable.high += (variable.high - variable.low) * 0.1;
        variables.push_back(std::move(variable));
    }
    return variables;
}

std::string ClickEffect(const xmlgauge::MouseArea& area) {
    std::string write;
    for (const xmlgauge::ClickHandler& click : area.clicks) {
        const std::vector<xmlgauge::Op> none;
        for (const xmlgauge::Op& op : click.hasScript ? click.script.ops : none) {
            const xmlgauge::VarRef* ref = RefOf(click.script, op);
            if (ref == nullptr) continue;
            if (op.code == xmlgauge::OpCode::KeyEvent) return "K:" + Upper(ref->name);
            if (op.code == xmlgauge::OpCode::Write && write.empty())
                write = std::string(1, ref->kind) + ":" + ref->name;
        }
        if (!click.event.empty()) return "K:" + Upper(click.event);
    }
    return write;
}

} // namespace gaugebench
