// The shared part of reading gauge documents (see gauge_reader.h): macros, scripts, gauge strings,
// click kinds and the recording of problems.
#include "gaugebench/gaugefile/gauge_reader.h"

#include "gaugebench/text/chars.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace xmlgauge {

namespace {

// A format code of a gauge string, between two '!': flags, width, precision and a conversion
// ("!4.2f!", "!02d!", "!s!", "!-5s!").
bool IsFormatCode(const std::string& code) {
    std::size_t i = 0;
    while (i < code.size() &&
           (code[i] == '-' || code[i] == '+' || code[i] == ' ' || code[i] == '0' || code[i] == '#'))
        ++i;
    while (i < code.size() && std::isdigit(static_cast<unsigned char>(code[i]))) ++i;
    if (i < code.size() && code[i] == '.') {
        ++i;
        while (i < code.size() && std::isdigit(static_cast<unsigned char>(code[i]))) ++i;
    }
    return i + 1 == code.size() && std::string("dfsxXeEgGcu").find(code[i]) != std::string::npos;
}

// Where the script of the "%(" at `open` ends: at the ")" that closes that "(" (parentheses of
// variables and comments nest; quoted texts are passed over), whatever follows it: a "%" right after
// it is part of the end; a format code may follow after blanks ("%(...) %!d!"); a condition
// ("%{if}"), the next "%(" or plain text may follow as well, as the simulator's own GPS gauges write
// them ("%(l3 ++ sp3)\n Enroute"). A script whose parentheses do not close ends at the first ")%".
// `after` is where the string goes on. npos: no end.
std::size_t ScriptEnd(const std::string& s, std::size_t open, std::size_t& after) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c != ')' || --depth != 0) continue;
        if (i + 1 < s.size() && s[i + 1] == '%') {
            after = i + 2;
            return i;
        }
        std::size_t next = i + 1;
        while (next < s.size() && text::IsAsciiSpace(s[next])) ++next;
        after = s.compare(next, 2, "%!") == 0 ? next + 1 : i + 1;
        return i;
    }
    const std::size_t close = s.find(")%", open + 2);
    after = close + 2;
    return close;
}

} // namespace

bool Named(const XmlElement& element, const char* name) {
    return text::LowerAscii(element.name) == text::LowerAscii(name);
}

std::string TrimText(const std::string& text) { return std::string(text::TrimSpace(text)); }

void GaugeReader::Error(std::size_t offset, const std::string& token, const std::string& message,
                        const char* code) {
    const SourcePos pos = lines.At(offset);
    gauge.errors.push_back(ScriptError{file, "", pos.line, pos.column, token, message, "", false, code});
}

void GaugeReader::NotRun(std::size_t offset, const std::string& token, const std::string& message) {
    const SourcePos pos = lines.At(offset);
    gauge.notRun.push_back(ScriptError{file, "", pos.line, pos.column, token, message, ""});
}

void GaugeReader::NotRunUpdate(const XmlElement& update) {
    const std::string* frequency = update.Attribute("Frequency");
    NotRun(update.offset, frequency != nullptr ? "Frequency" : "Update",
           std::string("an <Update") + (frequency != nullptr ? " Frequency=\"" + *frequency + "\"" : "") +
               "> inside an element is not run: only the gauge's own <Update> runs at every update");
}

void GaugeReader::UpdateFrequency(const std::string& text, std::size_t offset) {
    char* end = nullptr;
    const double frequency = std::strtod(text.c_str(), &end);
    while (end != nullptr && text::IsLineBlank(*end)) ++end;
    if (text.empty() || end == text.c_str() || *end != '\0' || !(frequency > 0) || !std::isfinite(frequency)) {
        NotRun(offset, "Frequency",
               "the Frequency of <Update> is '" + text + "', no number of runs a second: it runs at every update");
        return;
    }
    if (gauge.everyUpdate.empty()) return;
    gauge.frequencies.resize(gauge.everyUpdate.size(), 0.0);
    gauge.frequencies.back() = frequency;
}

void GaugeReader::AddFaults(const std::vector<ScriptError>& faults) {
    for (const ScriptError& fault : faults) {
        // An unknown macro is found by the expansion and again by the compiler: one fault.
        const bool known = std::any_of(gauge.errors.begin(), gauge.errors.end(), [&](const ScriptError& e) {
            return e.line == fault.line && e.column == fault.column && e.code == fault.code &&
                   e.macroChain == fault.macroChain;
        });
        if (!known) gauge.errors.push_back(fault);
    }
}

ScriptText GaugeReader::ToScriptText(const XmlText& text) const { return Slice(text, 0, text.text.size()); }

ScriptText GaugeReader::Slice(const XmlText& text, std::size_t begin, std::size_t end) const {
    ScriptText script;
    for (std::size_t i = begin; i < end && i < text.text.size(); ++i)
        script.Append(text.text[i], lines.At(text.offsets[i]));
    return script;
}

void GaugeReader::CollectMacros(const XmlElement& element) {
    for (const XmlElement& child : element.children) {
        if (Named(child, "Comment")) continue;
        if (!Named(child, "Macro")) {
            CollectMacros(child);
            continue;
        }
        // The SDK format groups macros in macros (<Macro id="Macros"><Macro id="g">...): the inner
        // ones are macros of the gauge, and the group is none.
        const bool group = std::any_of(child.children.begin(), child.children.end(),
                                       [](const XmlElement& part) { return Named(part, "Macro"); });
        if (group) {
            CollectMacros(child);
            continue;
        }
        const std::string* name = child.Attribute("Name");
        if (name == nullptr || name->empty()) name = child.Attribute("id");
        if (name == nullptr || name->empty()) {
            Error(child.offset, "Macro", "<Macro> without a Name: not a macro", CODE_MACRO);
            continue;
        }
        if (macros.count(*name) != 0) {
            // The simulator's choice is not documented: the first definition stays.
            Error(child.offset, *name, "macro defined twice: the first definition is used", CODE_MACRO);
            continue;
        }
        const XmlElement* value = nullptr;
        for (const XmlElement& part : child.children)
            if (Named(part, "MacroValue")) value = &part;
        macros[*name] = ToScriptText(value != nullptr ? value->Text() : child.Text());
    }
}

bool GaugeReader::Compile(const XmlElement& element, const std::string& where, Script& script) {
    const XmlText text = element.Text();
    const std::string trimmed = TrimText(text.text);
    if (trimmed.empty()) return false;
    if (text::LowerAscii(trimmed.substr(0, 4)) == "!lua") {
        // Prepar3D runs a script that starts with !lua as Lua: the bench runs none, and says so.
        NotRun(element.offset, "!lua", "a Lua script (!lua) in " + where + " is not run by the bench");
        return false;
    }
    ScriptText expanded;
    ScriptError error;
    // A faulty script runs all the same, as in the simulator: its faults are the gauge's findings.
    ExpandMacros(ToScriptText(text), macros, file, where, expanded, error, &gauge.errors);
    CompileScript(expanded, file, where, script, error);
    AddFaults(script.faults);
    return true;
}

bool GaugeReader::AddScript(const XmlElement& element, const std::string& where, std::vector<Script>& into) {
    Script script;
    if (!Compile(element, where, script)) return false;
    into.push_back(std::move(script));
    if (&into == &gauge.everyUpdate) RecordGuards();
    return true;
}

void GaugeReader::RecordGuards() {
    if (guards.empty() && gauge.updateGuards.empty()) return;
    gauge.updateGuards.resize(gauge.everyUpdate.size() - 1);
    gauge.updateGuards.push_back(guards);
}

bool GaugeReader::AddVisibility(const XmlElement& element, const char* name) {
    bool added = false;
    for (const XmlElement& child : element.children) {
        if (!Named(child, name)) continue;
        const std::string where = "Element " + std::to_string(elementCount) + " " + child.name;
        if (!AddScript(child, where, gauge.everyUpdate)) continue;
        guards.push_back(UpdateGuard{gauge.everyUpdate.size() - 1, false, 0.0});
        added = true;
    }
    return added;
}

bool GaugeReader::AddSelectScript(const XmlElement& script, std::size_t& gate) {
    const std::string where = "Element " + std::to_string(elementCount) + " " + script.name;
    if (!AddScript(script, where, gauge.everyUpdate)) return false;
    gate = gauge.everyUpdate.size() - 1;
    return true;
}

void GaugeReader::EnterCase(const XmlElement& caseElement, std::size_t gate) {
    // <Case Value="1"> in the classic format, <Case ExpressionResult="1"> (or the same as a child
    // element) in the SDK's; a case that names no value is case 0.
    std::string text;
    if (const std::string* value = caseElement.Attribute("Value"))
        text = *value;
    else if (const std::string* result = caseElement.Attribute("ExpressionResult"))
        text = *result;
    else
        for (const XmlElement& child : caseElement.children)
            if (Named(child, "ExpressionResult")) text = child.Text().text;
    const double value = std::strtod(TrimText(text).c_str(), nullptr);
    guards.push_back(UpdateGuard{gate, true, std::isfinite(value) ? std::trunc(value) : 0.0});
}

void GaugeReader::AddStringScripts(const XmlElement& element, const std::string& where,
                                   std::vector<Script>& into) {
    const XmlText text = element.Text();
    const std::string& s = text.text;
    for (std::size_t open = s.find("%("); open != std::string::npos; open = s.find("%(", open)) {
        std::size_t after = 0;
        const std::size_t close = ScriptEnd(s, open, after);
        if (close == std::string::npos) {
            Error(text.offsets[open], "%(", "a gauge string's script '%(' without its ')%'");
            return;
        }
        ScriptText expanded;
        ScriptError error;
        Script script;
        ExpandMacros(Slice(text, open + 2, close), macros, file, where, expanded, error, &gauge.errors);
        CompileScript(expanded, file, where, script, error);
        AddFaults(script.faults);
        if (!TrimText(script.source.text).empty()) {
            into.push_back(std::move(script));
            if (&into == &gauge.everyUpdate) RecordGuards();
        }
        open = after;
        if (open < s.size() && s[open] == '!') {
            const std::size_t end = s.find('!', open + 1);
            const std::string code = end == std::string::npos ? s.substr(open) : s.substr(open, end - open + 1);
            if (end == std::string::npos || !IsFormatCode(code.substr(1, code.size() - 2)))
                Error(text.offsets[open], code,
                      "not a format code of a gauge string (as !d!, !4.2f!, !02d!, !s!, !-5s!)");
            if (end != std::string::npos) open = end + 1;
        }
    }
}

bool GaugeReader::ClickKinds(const std::string& list, std::size_t offset, std::vector<std::string>& kinds) {
    std::string words = list;
    for (char& c : words)
        if (c == '+' || c == '|' || c == ',') c = ' ';
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (!IsClickKind(word)) {
            Error(offset, word, "unknown click kind");
            return false;
        }
        kinds.push_back(word);
    }
    return true;
}

bool GaugeReader::Pair(const std::string& text, double& a, double& b) {
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    return static_cast<bool>(in >> a >> b);
}

} // namespace xmlgauge
