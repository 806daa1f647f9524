// The reader that turns a parsed gauge document into the one model of a gauge (gauge_file.h),
// whichever of the two formats it is in: the classic <Gauge> (gauge_classic.cpp) and the SDK's
// <SimBase.Document> with <SimGauge.Gauge> (gauge_sdk.cpp). Both share what is here: macros,
// the compiling of scripts and of the scripts inside gauge strings, and the collecting of every
// problem rather than only the first.
#pragma once

#include <string>
#include <vector>

#include "gaugebench/gaugefile/gauge_file.h"
#include "gaugebench/gaugefile/xml_doc.h"
#include "gaugebench/script/script.h"
#include "gaugebench/text/line_index.h"

namespace xmlgauge {

// File offsets to the places a script's characters carry.
class LineIndex {
public:
    explicit LineIndex(const std::string& bytes) : lines(bytes) {}
    SourcePos At(std::size_t offset) const {
        const text::LinePlace place = lines.At(offset);
        return SourcePos{place.line, place.column, -1};
    }

private:
    text::LineIndex lines;
};

bool Named(const XmlElement& element, const char* name);
std::string TrimText(const std::string& text);

class GaugeReader {
public:
    GaugeReader(const std::string& bytes, const std::string& file, Gauge& gauge)
        : lines(bytes), file(file), gauge(gauge) {}

    // Reads a classic <Gauge> root, or the <SimGauge.Gauge> inside a <SimBase.Document>.
    void ReadClassic(const XmlElement& root);
    void ReadSdk(const XmlElement& gaugeElement);

    // A fault that keeps the gauge from running (a script that does not compile, an unknown click
    // kind...), and a construct the bench reads but does not run.
    // Adds a script's faults to the gauge's, each place and kind once.
    void AddFaults(const std::vector<ScriptError>& faults);
    void Error(std::size_t offset, const std::string& token, const std::string& message,
               const char* code = CODE_SCRIPT);
    void NotRun(std::size_t offset, const std::string& token, const std::string& message);
    // An <Update> inside an element: the simulator runs only the gauge's own <Update>, and so does
    // the bench, which says so (with its Frequency, when it has one).
    void NotRunUpdate(const XmlElement& update);
    // The Frequency of the gauge's <Update> (`text`, at `offset`) for the script just added: runs a
    // second; one that is no positive number is said and the script runs at every update.
    void UpdateFrequency(const std::string& text, std::size_t offset);

    // <Macro Name="X">body</Macro>, and the SDK's <Macro id="X"><MacroValue>body</MacroValue>.
    void CollectMacros(const XmlElement& element);
    // Compiles an element's text as a script; false when it holds none or does not compile (then an
    // error is recorded).
    bool Compile(const XmlElement& element, const std::string& where, Script& script);
    // Adds the element's script to `into`; false when it holds none.
    bool AddScript(const XmlElement& element, const std::string& where, std::vector<Script>& into);
    // The scripts of a gauge string, "%((A:X, feet))%!4.0f! ft": each %( ... )% runs, its format
    // code after it is checked.
    void AddStringScripts(const XmlElement& element, const std::string& where, std::vector<Script>& into);

    // The conditions of the elements being read, outermost first: every every-update script added
    // while they stand runs only when they hold (see UpdateGuard).
    // An element's visibility script (its <Visible> or <Visibility> children), added ahead of the
    // element's other scripts and guarding them; false when it has none.
    bool AddVisibility(const XmlElement& element, const char* name);
    // A <Select>'s script, whose result chooses among its <Case>s (`gate`: its index); false when it
    // holds none.
    bool AddSelectScript(const XmlElement& script, std::size_t& gate);
    // Reading a <Case> of the select whose script is `gate`: its scripts run only when it is chosen.
    void EnterCase(const XmlElement& caseElement, std::size_t gate);
    std::size_t GuardDepth() const { return guards.size(); }
    void LeaveGuards(std::size_t depth) { guards.resize(depth); }
    // Reads a click kind list ("LeftSingle+RightSingle"); false after recording an error.
    bool ClickKinds(const std::string& list, std::size_t offset, std::vector<std::string>& kinds);
    // "10,20" or "10 20": two numbers.
    static bool Pair(const std::string& text, double& a, double& b);

    LineIndex lines;
    const std::string& file;
    Gauge& gauge;
    MacroTable macros;
    int elementCount = 0;

private:
    void RecordGuards();

    std::vector<UpdateGuard> guards;
    ScriptText ToScriptText(const XmlText& text) const;
    ScriptText Slice(const XmlText& text, std::size_t begin, std::size_t end) const;
};

} // namespace xmlgauge
