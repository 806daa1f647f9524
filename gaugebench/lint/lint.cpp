// The lint's checks. The configuration is loaded by the module's LoadConfiguration into the
// module's GaugeState, exactly as the module loads it; the raw values behind it are read with the
// same profile functions, with room enough to see what the module cuts. Keys are listed from the
// file itself, gauges are loaded and compiled by the bench's XML gauge library.
#include "gaugebench/lint/lint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "config/config_loader.h"
#include "config/gauge_state.h"
#include "engine/command_word.h"
#include "gaugebench/gaugefile/gauge_file.h"
#include "gaugebench/lint/ini_keys.h"
#include "gaugebench/text/chars.h"
#include "gaugebench/text/edit_distance.h"
#include "platform/mmio.h"
#include "platform/profile.h"

namespace gaugebench::lint {

namespace {

// A default no real value has, to tell a missing key from one that is present.
constexpr const char* ABSENT = "\x01";
// Room for any value a person writes; the module reads 127 characters (129 for VolumeVar).
constexpr DWORD RAW_CHARS = 4096;
constexpr std::size_t ENTRY_CAPACITY = 127;
constexpr std::size_t VOLUME_VAR_CAPACITY = 129;

const char* const STATUS_VARIABLES[] = {"qov_volume_played", "fsx_sound_status", "vle_window_status", "hresult",
                                        "hrcount"};

struct RawValue {
    bool present = false;
    std::string text;
};

RawValue ReadRaw(const char* section, const char* key, const std::string& ini) {
    std::vector<char> text(RAW_CHARS + 1, '\0');
    GetPrivateProfileStringA(section, key, ABSENT, text.data(), RAW_CHARS + 1, ini.c_str());
    RawValue value;
    value.text = text.data();
    value.present = value.text != ABSENT;
    if (!value.present) value.text.clear();
    return value;
}

std::string IndexText(int index) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", index);
    return text;
}

using text::LowerAscii;

using text::EditDistance;

std::string Slots(int count) { return std::to_string(count) + (count == 1 ? " slot" : " slots"); }

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

class Linter {
public:
    Linter(const LintOptions& options, LintReport& report) : options(options), report(report) {}

    // In the simulator's folder, the current one: the INI and the WAV files are named relative to it,
    // gauge files by absolute paths.
    void Run() {
        LintIni();
        if (!report.iniFound) return;
        std::set<std::string> linted;
        for (const GaugeFileOption& gauge : options.gauges) {
            // A gauge file the 2D panel and the virtual cockpit both show is one file: linted once.
            if (!linted.insert(gauge.source.empty() ? gauge.path : gauge.source).second) continue;
            if (gauge.hasText)
                LintGauge(gauge.source.empty() ? gauge.label : gauge.source, {}, &gauge.text);
            else
                LintGauge(gauge.source.empty() ? gauge.label : gauge.source, gauge.path, nullptr);
        }
    }

private:
    void Warn(const std::string& code, const std::string& where, const std::string& message) {
        report.warnings.push_back({code, where, message});
    }

    std::string At(int line) const { return report.iniRead + ":" + std::to_string(line); }

    // Where a key stands in the file: "ini:12", or `otherwise` when the file does not have it.
    std::string KeyPlace(const char* section, const std::string& key, const std::string& otherwise = "") const {
        for (const IniKey& k : listing.keys)
            if (k.firstSection && SameName(k.section, section) && SameName(k.name, key)) return At(k.line);
        return otherwise.empty() ? report.iniRead + " [" + section + "] " + key : otherwise;
    }

    void LintIni() {
        report.iniPath = options.parameters.empty() ? DEFAULT_INI_PATH : options.parameters;
        if (report.iniPath.size() > INI_PATH_CHARS) {
            Warn("ini-path-cut", report.iniPath,
                 "the parameter string is longer than " + std::to_string(INI_PATH_CHARS) +
                     " characters: the module cuts it and reads another file");
            report.iniPath.resize(INI_PATH_CHARS);
        }
        report.iniRead = report.iniPath;
        if (IsBareName(report.iniPath)) {
            report.iniRead = "./" + report.iniPath;
            Warn("ini-bare-name", report.iniPath,
                 "a bare file name: Windows looks it up in the Windows directory, not in the simulator's "
                 "folder, so the module never reads this file and runs with 100 default slots; write " +
                     report.iniRead + " (the lint reads that file)");
        }
        std::string bytes;
        if (!ReadThroughMmio(report.iniRead, bytes)) {
            report.errors.push_back(report.iniRead + ": cannot read the INI file (the module would run with 100 "
                                                     "default slots and default names)");
            return;
        }
        report.iniFound = true;
        listing = ListIniKeys(bytes);
        if (listing.nulLine != 0)
            Warn("ini-nul", At(listing.nulLine),
                 "a NUL byte: it ends the name or value it falls into, and it may make Windows take the whole "
                 "file for UTF-16 text; remove it");

        // The module's own reading: the front door's, unless the lint reads another file than the module.
        LoadTheModulesWay(options.config && report.iniRead == report.iniPath ? options.config
                                                                             : ReadModuleConfig(report.iniRead));
        CheckKeys();
        CheckConfigValues();
        CheckSlots();
    }

    void LoadTheModulesWay(const std::shared_ptr<const ModuleConfig>& config) {
        report.config = config;
        for (std::int32_t i = 0; i < config->SlotCount(); ++i) {
            SlotReport s;
            s.index = i;
            s.wavePath = config->Slot(i).wavePath;
            s.variable = config->Slot(i).varName;
            s.volumePercent = VolumePercent(config->Slot(i));
            report.slots.push_back(std::move(s));
        }
    }
    static bool KnownSection(const std::string& name) {
        return SameName(name, "Config") || SameName(name, "Sounds") || SameName(name, "LVars");
    }

    // Keys the module never reads, and sections it never searches.
    void CheckKeys() {
        for (const IniSection& section : listing.sections) {
            if (!KnownSection(section.name))
                Warn("ini-unknown-section", At(section.line),
                     "[" + section.name + "] is no section of the module (Config, Sounds, LVars): never read");
            else if (!section.first)
                Warn("ini-repeated-section", At(section.line),
                     "a second [" + section.name +
                         "] section: only the first section of a name is searched, "
                         "so none of its keys is read");
        }
        std::map<std::string, int> seen; // "section\nkey" (folded) -> first line
        for (const IniKey& key : listing.keys) {
            if (key.name.empty() || key.name[0] == ';' || key.name[0] == '#') continue;
            if (!key.hasEquals) {
                Warn("ini-no-equals", At(key.line),
                     "'" + key.name + "' has no '=': the line is no key, never read");
                continue;
            }
            if (key.section.empty() && listing.sections.empty()) {
                Warn("ini-outside-section", At(key.line), key.name + " stands before any section: never read");
                continue;
            }
            if (key.section.empty()) {
                Warn("ini-outside-section", At(key.line),
                     key.name + " stands before the first section: never read");
                continue;
            }
            if (!key.firstSection || !KnownSection(key.section)) continue; // reported with its section
            const std::string folded = LowerAscii(key.section) + "\n" + LowerAscii(key.name);
            const auto first = seen.find(folded);
            if (first != seen.end()) {
                Warn("ini-repeated-key", At(key.line),
                     key.name + " appears again: only the first one (line " + std::to_string(first->second) +
                         ") is read");
                continue;
            }
            seen[folded] = key.line;
            CheckKeyName(key);
        }
    }

    // A slot key: the prefix, then the digits. -1: not of this form.
    static int SlotKeyIndex(const std::string& name, const char* prefix, std::size_t& digits) {
        const std::string p = prefix;
        if (name.size() <= p.size() || !SameName(name.substr(0, p.size()), p)) return -1;
        const std::string rest = name.substr(p.size());
        if (rest.size() > 6 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        digits = rest.size();
        return std::stoi(rest);
    }

    void CheckKeyName(const IniKey& key) {
        if (SameName(key.section, "Config")) {
            static const char* const known[] = {"MaxSounds", "ErrorFlag", "ResetVolumeVar", "VolumeVar",
                                                "LvarStop"};
            const bool ok = std::any_of(std::begin(known), std::end(known),
                                        [&](const char* k) { return SameName(key.name, k); });
            if (!ok)
                Warn("ini-unknown-key", At(key.line),
                     key.name + " is no key of [Config] (MaxSounds, ErrorFlag, ResetVolumeVar, VolumeVar, "
                                "LvarStop): never read");
            return;
        }
        const bool sounds = SameName(key.section, "Sounds");
        const char* prefix = sounds ? "Sound" : "Lvar";
        std::size_t digits = 0;
        const int index = SlotKeyIndex(key.name, prefix, digits);
        if (index < 0 || digits > 2) {
            Warn("ini-unknown-key", At(key.line),
                 key.name + " is no key of [" + key.section + "] (" + prefix + "00 to " + prefix +
                     "99): never read");
        } else if (digits == 1) {
            Warn("ini-one-digit-index", At(key.line),
                 key.name + " has a one-digit index: the module reads " + prefix + IndexText(index) + ", never " +
                     key.name);
        } else if (index >= report.SlotCount()) {
            Warn("ini-beyond-count", At(key.line),
                 key.name + " is for slot " + IndexText(index) + ", at or above the slot count (" +
                     std::to_string(report.SlotCount()) + "): never read");
        } else if (key.value.find(';') != std::string::npos || key.value.find(" #") != std::string::npos) {
            Warn("ini-comment-in-value", At(key.line),
                 key.name + "=" + key.value +
                     ": there are no comments at the end of a line, the text is part of "
                     "the value");
        }
    }

    void CheckConfigValues() {
        const RawValue maxSounds = ReadRaw("Config", "MaxSounds", report.iniRead);
        if (maxSounds.present && maxSounds.text.size() > MAX_SOUNDS_CHARS)
            Warn("ini-maxsounds-cut", KeyPlace("Config", "MaxSounds"),
                 "MaxSounds=" + maxSounds.text + " is read as its first four characters '" +
                     report.config->module.maxSoundsText + "', which give " + Slots(report.SlotCount()));
        else if (maxSounds.present && ConvertMaxSounds(maxSounds.text.c_str()) == 0 && maxSounds.text != "0")
            Warn("ini-maxsounds-zero", KeyPlace("Config", "MaxSounds"),
                 "MaxSounds=" + maxSounds.text + " gives 0 slots: every sound is off");
        else if (maxSounds.present && std::atoi(maxSounds.text.c_str()) > MAX_SOUND_SLOTS)
            Warn("ini-maxsounds-clamped", KeyPlace("Config", "MaxSounds"),
                 "MaxSounds=" + maxSounds.text + " gives " + Slots(MAX_SOUND_SLOTS) + ", the most there are");

        const RawValue errorFlag = ReadRaw("Config", "ErrorFlag", report.iniRead);
        if (errorFlag.present) {
            const auto value =
                static_cast<std::int32_t>(GetPrivateProfileIntA("Config", "ErrorFlag", 0, report.iniRead.c_str()));
            if (value != 0 && value != -1)
                Warn("ini-errorflag", KeyPlace("Config", "ErrorFlag"),
                     "ErrorFlag=" + errorFlag.text +
                         " counts as 0: only 0 and -1 are values (-1 retries a missing "
                         "file at every update)");
            else if (value == 0 && !errorFlag.text.empty() &&
                     errorFlag.text.find_first_not_of("0+- ") != std::string::npos)
                Warn("ini-errorflag", KeyPlace("Config", "ErrorFlag"),
                     "ErrorFlag=" + errorFlag.text + " is not a number: it counts as 0");
        }

        const RawValue volumeVar = ReadRaw("Config", "VolumeVar", report.iniRead);
        if (volumeVar.text.size() > VOLUME_VAR_CAPACITY)
            Warn("ini-value-cut", KeyPlace("Config", "VolumeVar"),
                 "VolumeVar is " + std::to_string(volumeVar.text.size()) + " characters long: cut to " +
                     std::to_string(VOLUME_VAR_CAPACITY));
        const RawValue stop = ReadRaw("Config", "LvarStop", report.iniRead);
        if (stop.text.size() > ENTRY_CAPACITY)
            Warn("ini-value-cut", KeyPlace("Config", "LvarStop"),
                 "LvarStop is " + std::to_string(stop.text.size()) + " characters long: cut to " +
                     std::to_string(ENTRY_CAPACITY));
    }

    void CheckSlots() {
        std::map<std::string, int> owners;
        for (SlotReport& slot : report.slots) {
            const std::string index = IndexText(slot.index);
            const std::string soundKey = "Sound" + index, lvarKey = "Lvar" + index;
            const RawValue sound = ReadRaw("Sounds", soundKey.c_str(), report.iniRead);
            const RawValue lvar = ReadRaw("LVars", lvarKey.c_str(), report.iniRead);
            slot.wavePathDefault = sound.text.empty();
            slot.variableDefault = lvar.text.empty();
            const std::string where = "slot " + index;
            if (sound.text.size() > ENTRY_CAPACITY)
                Warn("ini-value-cut", KeyPlace("Sounds", soundKey, report.iniRead),
                     soundKey + " is " + std::to_string(sound.text.size()) + " characters long: cut to " +
                         std::to_string(ENTRY_CAPACITY) + ", the path is '" + slot.wavePath + "'");
            if (lvar.text.size() > ENTRY_CAPACITY)
                Warn("ini-value-cut", KeyPlace("LVars", lvarKey, report.iniRead),
                     lvarKey + " is " + std::to_string(lvar.text.size()) + " characters long: cut to " +
                         std::to_string(ENTRY_CAPACITY));

            if (slot.volumePercent > 100.0)
                Warn("slot-volume-high", KeyPlace("Sounds", soundKey, report.iniRead),
                     where + " starts at " + Number(slot.volumePercent) +
                         " %: DirectSound refuses volumes above 100 % and the sound plays at full volume");
            else if (slot.volumePercent < 0.0)
                Warn("slot-volume-low", KeyPlace("Sounds", soundKey, report.iniRead),
                     where + " starts at " + Number(slot.volumePercent) +
                         " %: DirectSound refuses volumes below 0 % and the sound plays at full volume");

            const auto owner = owners.find(slot.variable);
            if (owner != owners.end())
                Warn("slot-shared-variable", KeyPlace("LVars", lvarKey, report.iniRead),
                     where + " and slot " + IndexText(owner->second) + " are both bound to " + slot.variable +
                         ": one command word drives both");
            else
                owners[slot.variable] = slot.index;
            if (slot.variable == report.VolumeVariable() || slot.variable == report.StopVariable())
                Warn("slot-special-variable", KeyPlace("LVars", lvarKey, report.iniRead),
                     where + " is bound to " + slot.variable + ", the " +
                         (slot.variable == report.VolumeVariable() ? "volume" : "stop-all") + " variable");

            CheckWav(slot, KeyPlace("Sounds", soundKey, report.iniRead));
        }
    }

    void CheckWav(SlotReport& slot, const std::string& where) {
        const std::string name = "slot " + IndexText(slot.index) + " (" + slot.wavePath + ")";
        if (slot.wavePath.empty()) {
            slot.wav.verdict = WavVerdict::Missing;
            slot.wav.detail = "no path";
            Warn("wav-empty-path", where,
                 "slot " + IndexText(slot.index) + " has an empty WAV path: it never plays");
            return;
        }
        if (IsBareName(slot.wavePath))
            Warn("wav-bare-name", where,
                 name +
                     ": a bare file name is found only while the simulator's current folder is its own; "
                     "write ./" +
                     slot.wavePath);
        slot.wav = CheckWavFile(slot.wavePath);
        slot.soundKeyAt = where;
        static const std::map<WavVerdict, std::string> consequence = {
            {WavVerdict::Missing, ""},
            {WavVerdict::NotWave, "the WAV reader refuses it: the slot plays nothing"},
            {WavVerdict::NoFormat, "the WAV reader refuses it: the slot plays nothing"},
            {WavVerdict::NoData, "the WAV reader refuses it: the slot plays nothing"},
            {WavVerdict::ReaderRefuses, "the WAV reader refuses it: the slot plays nothing"},
            {WavVerdict::Truncated, ""},
            {WavVerdict::FormatRefused, "the slot plays nothing"},
            {WavVerdict::SizeRefused, "the slot plays nothing"},
        };
        const auto found = consequence.find(slot.wav.verdict);
        if (found == consequence.end()) return;
        // A file that does not open is the one fault the gauge is told of: through the slot variable.
        const std::string then =
            slot.wav.verdict != WavVerdict::Missing ? found->second
            : report.config->module.errorFlag == -1
                ? "a command for it writes -1 (ErrorFlag) into " + slot.variable +
                      " and is tried again at every update"
                : "a command for it writes 0 (ErrorFlag) into " + slot.variable + ": the command is dropped";
        Warn(std::string("wav-") + WavVerdictName(slot.wav.verdict), where,
             name + ": " + slot.wav.detail + (then.empty() ? "" : "; " + then));
    }

    struct GaugeWrite {
        std::string name;
        bool constant = false;
        double value = 0;
        std::string where;
        bool reachable = true;
        // For a write that a constant condition cuts off: the condition's if{ and whether it always holds.
        std::string cutAt;
        bool cutHolds = false;
    };

    // Where a token stands as the author sees it: for a token of a macro's body, the place where the
    // (outermost) macro is used, so that two uses of one macro are told apart.
    static std::string Place(const xmlgauge::Script& script, xmlgauge::SourcePos pos) {
        const std::vector<xmlgauge::MacroUse>& uses = script.source.macroUses;
        for (std::size_t hops = 0;
             pos.macroUse >= 0 && static_cast<std::size_t>(pos.macroUse) < uses.size() && hops <= uses.size();
             ++hops)
            pos = uses[static_cast<std::size_t>(pos.macroUse)].at;
        return script.file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
    }

    static std::string FaultPlace(const xmlgauge::ScriptError& fault) {
        return fault.line > 0 ? fault.file + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column)
                              : fault.file;
    }

    // The fault's message as Describe gives it, without the place that `where` holds.
    static std::string WithoutPlace(const xmlgauge::ScriptError& fault) {
        const std::string place = FaultPlace(fault) + ": ";
        const std::string text = fault.Describe();
        return text.compare(0, place.size(), place) == 0 ? text.substr(place.size()) : text;
    }

    static void CollectWrites(const xmlgauge::Script& script, std::vector<GaugeWrite>& writes) {
        const xmlgauge::Reachability reach = xmlgauge::FindReachability(script);
        std::set<int> targets;
        for (const xmlgauge::Op& op : script.ops)
            if (op.code == xmlgauge::OpCode::Jump || op.code == xmlgauge::OpCode::JumpIfFalse)
                targets.insert(op.target);
        for (std::size_t i = 0; i < script.ops.size(); ++i) {
            const xmlgauge::Op& op = script.ops[i];
            if (op.code != xmlgauge::OpCode::Write) continue;
            const xmlgauge::VarRef& var = script.vars[static_cast<std::size_t>(op.var)];
            if (var.kind != 'L') continue;
            GaugeWrite write;
            write.name = var.name;
            write.where = Place(script, script.tokens[static_cast<std::size_t>(op.token)].pos);
            write.reachable = reach.reachable[i];
            if (reach.cutBy[i] >= 0) {
                const xmlgauge::ConstantCondition& c = reach.conditions[static_cast<std::size_t>(reach.cutBy[i])];
                write.cutAt = Place(script, script.tokens[static_cast<std::size_t>(c.token)].pos);
                write.cutHolds = c.holds;
            }
            // A number right before the write is what it writes, unless a jump can land between them.
            if (i > 0 && script.ops[i - 1].code == xmlgauge::OpCode::PushNumber &&
                targets.count(static_cast<int>(i)) == 0) {
                write.constant = true;
                write.value = script.ops[i - 1].number;
            }
            writes.push_back(std::move(write));
        }
    }

    // A gauge file at `path`, or the gauge `text` when given.
    void LintGauge(const std::string& file, const std::string& path, const std::string* text) {
        GaugeReport gaugeReport;
        gaugeReport.file = file;
        xmlgauge::Gauge gauge;
        xmlgauge::ScriptError error;
        // The run's own loading path: a gauge the lint passes loads in `run`.
        const bool loaded = text != nullptr ? xmlgauge::ParseGauge(*text, file, gauge, error)
                                            : xmlgauge::LoadGaugeFile(path, gauge, error);
        for (xmlgauge::ScriptError& problem : gauge.errors) {
            problem.file = file;
            if (problem.unreadable)
                report.errors.push_back(problem.Describe());
            else
                // The same finding, code and place as a run gives; the gauge runs all the same.
                Warn(problem.code.empty() ? xmlgauge::CODE_SCRIPT : problem.code, FaultPlace(problem),
                     WithoutPlace(problem));
        }
        if (!loaded && gauge.errors.empty()) {
            error.file = file;
            report.errors.push_back(error.Describe());
        }
        for (xmlgauge::ScriptError& construct : gauge.notRun) {
            construct.file = file;
            Warn("gauge-not-run", file, construct.Describe());
        }
        std::vector<const xmlgauge::Script*> scripts;
        for (const xmlgauge::Script& script : gauge.everyUpdate) scripts.push_back(&script);
        for (const xmlgauge::MouseArea& area : gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) scripts.push_back(&click.script);
        for (const xmlgauge::Script* script : scripts)
            for (const xmlgauge::Op& op : script->ops) {
                if (op.code != xmlgauge::OpCode::Read || !script->vars[static_cast<std::size_t>(op.var)].noUnit)
                    continue;
                const xmlgauge::Token& token = script->tokens[static_cast<std::size_t>(op.token)];
                Warn("gauge-no-unit", Place(*script, token.pos),
                     token.text +
                         " is read without a unit: the simulator gives 0 (write the unit, as (A:NAME, bool))");
            }
        if (!loaded) {
            allGaugesLoaded = false;
            report.gauges.push_back(gaugeReport);
            return;
        }
        // What a run stops on whenever it gets there: the run's own verdict, found before it runs.
        for (xmlgauge::ScriptError& fault : xmlgauge::FindCertainUnderflows(gauge)) {
            fault.file = file;
            Warn(xmlgauge::CODE_STACK, FaultPlace(fault), WithoutPlace(fault) + " (whenever a run gets there)");
        }
        gaugeReport.loaded = true;
        gaugeReport.name = gauge.name;
        gaugeReport.scripts = static_cast<int>(gauge.everyUpdate.size());
        gaugeReport.areas = static_cast<int>(gauge.areas.size());
        report.gauges.push_back(gaugeReport);

        std::vector<GaugeWrite> writes;
        for (const xmlgauge::Script& script : gauge.everyUpdate) CollectWrites(script, writes);
        for (const xmlgauge::MouseArea& area : gauge.areas)
            for (const xmlgauge::ClickHandler& click : area.clicks)
                if (click.hasScript) CollectWrites(click.script, writes);
        for (const GaugeWrite& write : writes) {
            if (!write.reachable) {
                CheckCutOffWrite(write);
                continue;
            }
            written.insert(write.name);
            CheckWrite(write);
            // Every slot bound to the variable: a shared one is commanded by the same writes.
            for (SlotReport& slot : report.slots) {
                std::vector<std::string>& places = slot.commandedAt;
                if (slot.variable == write.name &&
                    std::find(places.begin(), places.end(), write.where) == places.end())
                    places.push_back(write.where);
            }
        }
    }

    // How the slots bound to the write's variable are played: a word only a run knows may be either.
    void MarkRole(const GaugeWrite& write) {
        const std::int32_t command =
            write.constant ? SplitCommandWord(CommandWordFromValue(write.value)).command : -1;
        for (SlotReport& slot : report.slots) {
            if (slot.variable != write.name) continue;
            slot.loops = slot.loops || command == CMD_LOOP || !write.constant;
            slot.playsOnce = slot.playsOnce || command == CMD_PLAY_ONCE || !write.constant;
        }
    }

public:
    // Without gauges, or with one that did not load, any slot may be looped: its seam is measured.
    void AssumeRoles() {
        report.playKnown = !options.gauges.empty() && allGaugesLoaded;
        if (report.playKnown) return;
        for (SlotReport& slot : report.slots) slot.loops = true;
    }

private:
    SlotReport* SlotOf(const std::string& variable) {
        for (SlotReport& slot : report.slots)
            if (slot.variable == variable) return &slot;
        return nullptr;
    }

    // A write of a slot's, the volume's or stop-all's variable that a run never gets to for a condition
    // that folds to a constant: the author meant it to run.
    void CheckCutOffWrite(const GaugeWrite& write) {
        cutOff.insert(write.name);
        if (write.cutAt.empty()) return;
        const SlotReport* slot = SlotOf(write.name);
        std::string what;
        if (slot != nullptr)
            what = write.name + " (slot " + IndexText(slot->index) + ")";
        else if (write.name == report.VolumeVariable() || write.name == report.StopVariable())
            what = write.name;
        else
            return;
        Warn("gauge-dead-write", write.where,
             "writes " + what + " only " +
                 (write.cutHolds ? "in the els{ of the if{ at " + write.cutAt + ", whose condition always holds"
                                 : "inside the if{ at " + write.cutAt + ", whose condition never holds") +
                 " whatever the variables are: the write never runs");
    }

    void CheckWrite(const GaugeWrite& write) {
        SlotReport* slot = SlotOf(write.name);
        if (slot != nullptr) {
            MarkRole(write);
            // The verdict is the update cycle's own: the same functions take the number apart.
            const CommandWord word = SplitCommandWord(CommandWordFromValue(write.value));
            if (write.constant && !RunsCommand(word.command)) {
                const std::string why =
                    word.command == INT32_MIN
                        ? "it is no whole number within the 32-bit range: no command runs"
                        : "its last two digits, " + std::to_string(word.command) + ", are no command (0 to 4)";
                Warn("gauge-command-word", write.where,
                     "writes " + Number(write.value) + " into " + write.name + " (slot " + IndexText(slot->index) +
                         "): " + why);
            }
            return;
        }
        if (write.name == report.VolumeVariable()) {
            // The module takes a request above 100 as 100 and ignores a negative one (-1 is its
            // "none pending").
            if (write.constant && write.value > 100)
                Warn("gauge-volume-request", write.where,
                     "requests a volume of " + Number(write.value) + " % in " + write.name +
                         ": the module takes it as 100 %, full volume");
            else if (write.constant && write.value < 0 && write.value != -1)
                Warn("gauge-volume-request", write.where,
                     "requests a volume of " + Number(write.value) + " % in " + write.name +
                         ": the module takes no negative volume, the slot keeps its volume");
            return;
        }
        if (write.name == report.StopVariable()) return;
        for (const char* status : STATUS_VARIABLES)
            if (write.name == status) return;
        // Not bound: say so when the name looks meant for a slot, naming the nearest (the first of the
        // nearest in slot order, then the volume and stop-all variables).
        const std::string lower = LowerAscii(write.name);
        auto closer = [&](const std::string& variable, std::size_t& best) {
            const std::string other = LowerAscii(variable);
            const std::size_t distance = lower == other ? 0 : EditDistance(lower, other);
            if ((distance == 0 || (lower.size() >= 6 && distance <= 2)) && distance < best) {
                best = distance;
                return true;
            }
            return false;
        };
        std::size_t best = SIZE_MAX;
        const SlotReport* nearestSlot = nullptr;
        const std::string specials[] = {report.VolumeVariable(), report.StopVariable()};
        const std::string* nearestSpecial = nullptr;
        for (const SlotReport& s : report.slots)
            if (closer(s.variable, best)) nearestSlot = &s;
        for (const std::string* special : {&specials[0], &specials[1]})
            if (closer(*special, best)) nearestSlot = nullptr, nearestSpecial = special;
        if (nearestSlot != nullptr) {
            Warn("gauge-unbound-write", write.where,
                 "writes " + write.name + ", which is bound to no slot: did you mean " + nearestSlot->variable +
                     " (slot " + IndexText(nearestSlot->index) + ")?");
            return;
        }
        if (nearestSpecial != nullptr) {
            Warn("gauge-unbound-write", write.where,
                 "writes " + write.name + ", which the module never reads: did you mean " + *nearestSpecial + "?");
            return;
        }
        if (lower.rfind("qov_xml_id_", 0) == 0)
            Warn("gauge-unbound-write", write.where,
                 "writes " + write.name + ", a default slot name, but no slot of the INI (" +
                     Slots(report.SlotCount()) + ") has it: bound to no slot");
    }

public:
    void CheckUnwrittenSlots() { // What a gauge that did not load writes is not known: then nothing is said about
                                 // slots.
        if (options.gauges.empty() || !report.errors.empty() || !allGaugesLoaded) return;
        for (const SlotReport& slot : report.slots)
            if (written.count(slot.variable) == 0)
                Warn("slot-unwritten", KeyPlace("LVars", "Lvar" + IndexText(slot.index), report.iniRead),
                     (cutOff.count(slot.variable) != 0
                          ? "no gauge writes " + slot.variable + " where a run gets to (its writes never run)"
                          : "no gauge writes " + slot.variable) +
                         ": slot " + IndexText(slot.index) + " (" + slot.wavePath +
                         ") never plays from these gauges");
    }

private:
    const LintOptions& options;
    LintReport& report;
    IniListing listing;
    std::set<std::string> written; // by a write that a run can get to
    std::set<std::string> cutOff;  // by writes that no run gets to
    bool allGaugesLoaded = true;
};

} // namespace

LintReport Lint(const LintOptions& options) {
    LintReport report;
    Linter linter(options, report);
    linter.Run();
    linter.CheckUnwrittenSlots();
    linter.AssumeRoles();
    AddSoundFindings(report);
    return report;
}

std::vector<std::string> ModuleVariables(const LintReport& report) {
    std::vector<std::string> variables{report.VolumeVariable(), report.StopVariable()};
    for (const SlotReport& slot : report.slots) variables.push_back(slot.variable);
    for (const char* status : STATUS_VARIABLES) variables.emplace_back(status);
    return variables;
}

int ExitCode(const LintReport& report) {
    if (!report.errors.empty()) return 2;
    return report.warnings.empty() ? 0 : 1;
}

} // namespace gaugebench::lint
