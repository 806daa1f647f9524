// The lint over a table of INI files, WAV files and gauges written into a scratch simulator folder:
// each row lists the warnings it must give (by code, in any order), the slot count the module
// builds, the exit code, and a piece of one message. Then the demo of examples/, the report
// formats and the command line.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gaugebench/lint/lint.h"
#include "gaugebench/lint/wav_check.h"
#include "json_texts.h"
#include "wavgen/riff_bytes.h"

namespace {

using namespace gaugebench::lint;
namespace fs = std::filesystem;

// The lint as the command runs it: in the simulator's folder, and back where it started after.
LintReport LintIn(const fs::path& root, const LintOptions& options) {
    const fs::path before = fs::current_path();
    LintReport report;
    {
        gaugebench::SimulatorFolder folder;
        std::string error;
        EXPECT_TRUE(folder.Enter(root.string(), error)) << error;
        report = Lint(options);
    }
    EXPECT_EQ(fs::current_path(), before);
    return report;
}

riff::Bytes Samples(std::size_t n) { return riff::Pattern(n); }

// 16-bit mono at 22050 Hz: a sine of 100 samples a cycle at half scale, `frames` long, after `silent`
// frames of silence.
riff::Bytes SineWav(std::size_t frames, std::size_t silent = 0) {
    riff::Bytes data;
    for (std::size_t f = 0; f < silent + frames; ++f) {
        const double v =
            f < silent ? 0.0 : 0.5 * std::sin(2 * 3.141592653589793 * static_cast<double>(f - silent) / 100);
        riff::Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
    return riff::WavFile(1, 1, 22050, 16, data);
}

// WAV files by kind, as rows name them.
riff::Bytes WavOfKind(const std::string& kind) {
    // Silence: these rows are about the INI and the gauges, not what a listener hears in the sounds.
    if (kind == "ok") return riff::WavFile(1, 1, 22050, 16, riff::Bytes(400, 0));
    if (kind == "stereo8") return riff::WavFile(1, 2, 11025, 8, riff::Bytes(400, 0x80));
    if (kind == "text") return {'h', 'e', 'l', 'l', 'o', '\n'};
    if (kind == "avi") return riff::RiffFile(riff::Bytes(8, 0), "AVI ");
    if (kind == "no-data") {
        riff::Bytes body;
        riff::PutChunk(body, "fmt ", riff::FormatRecord(1, 1, 22050, 16));
        return riff::RiffFile(body);
    }
    if (kind == "no-fmt") {
        riff::Bytes body;
        riff::PutChunk(body, "data", Samples(8));
        return riff::RiffFile(body);
    }
    if (kind == "short-fmt") {
        riff::Bytes body, format = riff::FormatRecord(1, 1, 22050, 16);
        format.resize(14);
        riff::PutChunk(body, "fmt ", format);
        riff::PutChunk(body, "data", Samples(8));
        return riff::RiffFile(body);
    }
    if (kind == "truncated") return riff::WavFile(1, 1, 22050, 16, Samples(100), 100000);
    if (kind == "adpcm") return riff::WavFile(2, 1, 22050, 4, Samples(64));
    if (kind == "rate50") return riff::WavFile(1, 1, 50, 16, Samples(64));
    if (kind == "bits12") {
        riff::Bytes format = riff::FormatRecord(1, 1, 22050, 16), body;
        format[14] = 12; // 12 bits per sample, block alignment of 16-bit samples
        riff::PutChunk(body, "fmt ", format);
        riff::PutChunk(body, "data", Samples(64));
        return riff::RiffFile(body);
    }
    if (kind == "empty") return riff::WavFile(1, 1, 22050, 16, {});
    // A loop of whole cycles, the same cut a quarter cycle past them (at its crest), one that starts
    // after 0.2 s of silence.
    if (kind == "whole-loop") return SineWav(22000);
    if (kind == "cut-loop") return SineWav(22025);
    if (kind == "late") return SineWav(22000, 4410);
    ADD_FAILURE() << "no WAV kind " << kind;
    return {};
}

struct LintRow {
    const char* name;
    const char* parameters; // the INI path as the gauge gets it
    const char* ini;        // written to Gauges/test.ini unless `iniFile` says otherwise
    const char* wavs;       // "path=kind;path=kind"
    const char* gauge;      // XML of one gauge file, or ""
    int slots;
    const char* warnings; // codes, separated by blanks, each as often as expected
    int exitCode;
    const char* message = ""; // part of some warning's or error's text
    const char* iniFile = "Gauges/test.ini";
};

const char* const TWO_SLOTS = "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/b.wav,50\n"
                              "[LVars]\nLvar00=snd_a\nLvar01=snd_b\n";
const char* const TWO_WAVS = "Sound/a.wav=ok;Sound/b.wav=stereo8";
const char* const ONE_SLOT_HEAD =
    "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav\n[LVars]\nLvar00=snd_a\n";

const LintRow ROWS[] = {
    {"Clean", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS, "", 2, "", 0},
    // What a listener hears, by how the gauge plays each slot; without a gauge every slot's seam counts.
    {"LoopOfWholeCycles", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=whole-loop",
     "<Gauge><Update>2 (>L:snd_a)</Update></Gauge>", 1, "", 0},
    {"LoopCutMidCycle", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=cut-loop",
     "<Gauge><Update>2 (>L:snd_a)</Update></Gauge>", 1, "wav-loop-seam", 1, "jumps by 0.49"},
    {"CutLoopPlayedOnce", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=cut-loop",
     "<Gauge><Update>1 (>L:snd_a)</Update></Gauge>", 1, "", 0},
    {"CutLoopWithoutGauges", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=cut-loop", "", 1, "wav-loop-seam",
     1},
    {"LateOneShot", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=late",
     "<Gauge><Update>1 (>L:snd_a)</Update></Gauge>", 1, "wav-lead-silence", 1, "starts 0.200 s late"},
    {"LateLoopHasAGap", "./Gauges/test.ini", ONE_SLOT_HEAD, "Sound/a.wav=late",
     "<Gauge><Update>(L:x) (>L:snd_a)</Update></Gauge>", 1, "wav-lead-silence wav-loop-gap", 1},
    {"WindowsStylePath", "Gauges\\TEST.INI", TWO_SLOTS, TWO_WAVS, "", 2, "", 0},
    {"CleanWithGauge", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>(L:snd_a) 0 == if{ 1 (>L:snd_a) } 75 (>L:qov_xml_sound_volume) -2002 (>L:snd_b)</Update>"
     "<Mouse><Click>1 (>L:qov_stop_sounds)</Click></Mouse></Gauge>",
     2, "", 0},

    // The INI file itself.
    {"Missing", "./Gauges/none.ini", TWO_SLOTS, "", "", 0, "", 2, "cannot read the INI file"},
    {"BareName", "test.ini", TWO_SLOTS, TWO_WAVS, "", 2, "ini-bare-name", 1,
     "looks it up in the Windows directory", "test.ini"},
    {"NulByte", "./Gauges/test.ini", "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav", "Sound/a.wav=ok",
     "", 1, "ini-nul", 1, "test.ini:4: a NUL byte"},
    {"UnknownSectionAndKeys", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\nVolumVar=x\n[Sound]\nSound00=./b.wav\n[Sounds]\nSound00=./Sound/a.wav\nSnd01=x\n"
     "[LVars]\nLvar00=snd_a\nLvarx=y\n",
     "Sound/a.wav=ok", "", 1, "ini-unknown-key ini-unknown-section ini-unknown-key ini-unknown-key", 1,
     "VolumVar is no key of [Config]"},
    {"OneDigitIndex", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\n[Sounds]\nSound0=./Sound/a.wav\nSound00=./Sound/a.wav\n"
     "[LVars]\nLvar0=x\nLvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-one-digit-index ini-one-digit-index", 1,
     "the module reads Sound00, never Sound0"},
    {"BeyondSlotCount", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav\nSound05=x.wav\n"
     "[LVars]\nLvar00=snd_a\nLvar01=b\n",
     "Sound/a.wav=ok", "", 1, "ini-beyond-count ini-beyond-count", 1, "at or above the slot count (1)"},
    {"RepeatedSectionAndKey", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav\nsound00=./Sound/other.wav\n[LVars]\nLvar00=snd_a\n"
     "[sounds]\nSound00=./Sound/third.wav\n",
     "Sound/a.wav=ok", "", 1, "ini-repeated-key ini-repeated-section", 1, "only the first one (line 4) is read"},
    {"LinesThatAreNoKeys", "./Gauges/test.ini",
     "Early=1\n[Config]\nMaxSounds=1\n; a comment\n[Sounds]\nSound00=./Sound/a.wav\nSound01 ./b.wav\n[LVars]\n"
     "Lvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-outside-section ini-no-equals", 1, "'Sound01 ./b.wav' has no '='"},
    {"CommentAfterValue", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav ; the engine\n[LVars]\nLvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-comment-in-value wav-missing", 1, "there are no comments at the end of a line"},

    // Config values.
    {"MaxSoundsCut", "./Gauges/test.ini",
     "[Config]\nMaxSounds=00012\n[Sounds]\nSound00=./Sound/a.wav\n[LVars]\n"
     "Lvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-maxsounds-cut", 1,
     "read as its first four characters '0001', which give 1 slot"},
    {"MaxSoundsNotANumber", "./Gauges/test.ini", "[Config]\nMaxSounds=all\n", "", "", 0, "ini-maxsounds-zero", 1,
     "gives 0 slots"},
    {"ErrorFlagOther", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\nErrorFlag=1\n[Sounds]\nSound00=./Sound/a.wav\n"
     "[LVars]\nLvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-errorflag", 1, "ErrorFlag=1 counts as 0"},
    {"ErrorFlagWord", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\nErrorFlag=retry\n[Sounds]\nSound00=./Sound/a.wav\n"
     "[LVars]\nLvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "ini-errorflag", 1, "is not a number"},
    {"ErrorFlagMinusOne", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\nErrorFlag=-1\n[Sounds]\nSound00=./Sound/a.wav\n"
     "[LVars]\nLvar00=snd_a\n",
     "Sound/a.wav=ok", "", 1, "", 0},
    {"OverlongValues", "./Gauges/test.ini",
     "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav\n[LVars]\nLvar00="
     "a_very_long_variable_name_0123456789012345678901234567890123456789012345678901234567890123456789012345678901"
     "2345678901234567890123\n",
     "Sound/a.wav=ok", "", 1, "ini-value-cut", 1, "130 characters long: cut to 127"},

    // Slots.
    {"VolumeAboveAndBelow", "./Gauges/test.ini",
     "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav,110\n"
     "Sound01=./Sound/a.wav,-20\n[LVars]\nLvar00=snd_a\nLvar01=snd_b\n",
     "Sound/a.wav=ok", "", 2, "slot-volume-high slot-volume-low", 1, "starts at 110 %"},
    {"SharedAndSpecialVariables", "./Gauges/test.ini",
     "[Config]\nMaxSounds=3\nLvarStop=stop_all\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/a.wav\n"
     "Sound02=./Sound/a.wav\n[LVars]\nLvar00=snd\nLvar01=snd\nLvar02=stop_all\n",
     "Sound/a.wav=ok", "", 3, "slot-shared-variable slot-special-variable", 1,
     "slot 01 and slot 00 are both bound to snd"},
    {"WavFaults", "./Gauges/test.ini",
     "[Config]\nMaxSounds=10\n[Sounds]\nSound00=./Sound/gone.wav\nSound01=./Sound/text.wav\nSound02=./Sound/"
     "avi.wav\n"
     "Sound03=./Sound/nofmt.wav\nSound04=./Sound/short.wav\nSound05=./Sound/nodata.wav\nSound06=./Sound/cut.wav\n"
     "Sound07=./Sound/adpcm.wav\nSound08=./Sound/rate.wav\nSound09=./Sound/empty.wav\n",
     "Sound/text.wav=text;Sound/avi.wav=avi;Sound/nofmt.wav=no-fmt;Sound/short.wav=short-fmt;Sound/"
     "nodata.wav=no-data;"
     "Sound/cut.wav=truncated;Sound/adpcm.wav=adpcm;Sound/rate.wav=rate50;Sound/empty.wav=empty",
     "", 10,
     "wav-missing wav-not-wave wav-not-wave wav-no-format wav-no-format wav-no-data wav-truncated "
     "wav-format-refused "
     "wav-format-refused wav-size-refused",
     1, "declares 100000 bytes, the file holds 100"},
    {"WavBitsPerSample", "./Gauges/test.ini", "[Config]\nMaxSounds=1\n[Sounds]\nSound00=./Sound/a.wav\n",
     "Sound/a.wav=bits12", "", 1, "wav-format-refused", 1, "DirectSound refuses 12-bit samples"},
    {"WavPaths", "./Gauges/test.ini", "[Config]\nMaxSounds=2\n[Sounds]\nSound00=a.wav\nSound01=,80\n", "a.wav=ok",
     "", 2, "wav-bare-name wav-empty-path", 1, "write ./a.wav"},
    {"DefaultSlotNamesAndPaths", "./Gauges/test.ini", "[Config]\nMaxSounds=2\n", "Sound/qov/qov_xml_00.wav=ok", "",
     2, "wav-missing", 1, "slot 01 (./Sound/qov/qov_xml_01.wav): cannot be opened"},

    // Gauges against the INI.
    {"GaugeTypoUnwrittenAndConstants", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (>L:snd_aa) 105 (>L:snd_b) 150 (>L:qov_xml_sound_volume) 2 (>L:qov_xml_id_07)\n"
     "0 if{ 1 } els{ 7 } (>L:snd_b) 1 (>L:my_own_state) 1 (>L:qov_stop_sound)</Update></Gauge>",
     2,
     "gauge-unbound-write gauge-command-word gauge-volume-request gauge-unbound-write gauge-unbound-write "
     "slot-unwritten",
     1, "did you mean snd_a (slot 00)?"},
    {"GaugeVolumeRequests", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>-1 (>L:qov_xml_sound_volume) 100 (>L:qov_xml_sound_volume) -5 (>L:qov_xml_sound_volume) "
     "1 (>L:snd_a) 1 (>L:snd_b)</Update></Gauge>",
     2, "gauge-volume-request", 1, "the module takes no negative volume, the slot keeps its volume"},
    // The nearest slot name is suggested, at the place where the macro that writes is used.
    {"GaugeNearestNameAtMacroUse", "./Gauges/test.ini",
     "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/a.wav\n"
     "[LVars]\nLvar00=bravo_eng1\nLvar01=bravo_eng2\n",
     "Sound/a.wav=ok",
     "<Gauge><Macro Name=\"W\">1 (&gt;L:@1)</Macro><Update>@W(bravo_eng_3)\n@W(bravo_eng_2) 1 (&gt;L:bravo_eng1) "
     "1 (&gt;L:bravo_eng2)</Update></Gauge>",
     2, "gauge-unbound-write gauge-unbound-write", 1,
     "logic.xml:2:1: writes bravo_eng_2, which is bound to no slot: did you mean bravo_eng2 (slot 01)?"},
    // The advice followed: the names the lint suggested leave no warning.
    {"GaugeNearestNameFollowed", "./Gauges/test.ini",
     "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/a.wav\n"
     "[LVars]\nLvar00=bravo_eng1\nLvar01=bravo_eng2\n",
     "Sound/a.wav=ok",
     "<Gauge><Macro Name=\"W\">1 (&gt;L:@1)</Macro><Update>@W(bravo_eng2)\n@W(bravo_eng1)</Update></Gauge>", 2, "",
     0, ""},
    {"GaugeTypoFollowed", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (>L:snd_a) 1 (>L:snd_b)</Update></Gauge>", 2, "", 0, ""},
    {"GaugeWithMacroWrites", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Macro Name=\"Play\">@1 (>L:@2)</Macro><Update>@Play(2, snd_a) @Play(99, snd_b)</Update></Gauge>", 2,
     "gauge-command-word", 1, "its last two digits, 99, are no command"},
    {"GaugeScriptError", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (>L:snd_a) oops</Update></Gauge>", 2, "gauge-script slot-unwritten", 1,
     "logic.xml:1:29: unknown operator: left out (token 'oops')"},
    // Every construct the bench cannot run, not only the first, in the order of the file.
    {"GaugeEveryProblem", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<SimBase.Document><SimGauge.Gauge><Update Frequency=\"fast\"><Script>(A:LIGHT LANDING) "
     "(>L:snd_a)</Script></Update>"
     "<Element><Visibility>frob</Visibility><Script>1 (L:x, fet)</Script></Element><Keys/></SimGauge.Gauge>"
     "</SimBase.Document>",
     2, "gauge-script gauge-unit gauge-not-run gauge-not-run gauge-no-unit slot-unwritten", 1,
     "(A:LIGHT LANDING) is read without a unit: the simulator gives 0"},
    // A stray operator that finds too few values whatever the variables hold: the run stops there, and
    // the lint says so before it does.
    {"GaugeStackUnderflow", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (>L:snd_b)</Update><Element><Value>(L:a) (L:b) || || (>L:snd_a)</Value></Element></Gauge>",
     2, "gauge-stack", 1,
     "stack underflow whenever this runs: needs 2 values, the stack holds at most 1 (token '||')"},
    // What the update leaves is there for the elements: no underflow then.
    {"GaugeStackSharedByTheUpdate", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (>L:snd_b) (L:c)</Update><Element><Value>(L:a) (L:b) || || (>L:snd_a)</Value></Element>"
     "</Gauge>",
     2, "", 0},
    // A comment is no script, an <Update> inside an element is not run (and said so), and another
    // module's C: variable is read without a unit as real gauges do.
    {"GaugeCommentsNestedUpdateAndModuleVariables", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<SimBase.Document><SimGauge.Gauge><Element><Comment><Value>see the manual</Value></Comment>"
     "<Update Frequency=\"6\"><Script>1 (>L:snd_b)</Script></Update>"
     "<Script>(C:fs9gps:WaypointsNumber) (>L:snd_a)</Script></Element></SimGauge.Gauge></SimBase.Document>",
     2, "gauge-not-run slot-unwritten", 1,
     "an <Update Frequency=\"6\"> inside an element is not run: only the gauge's own <Update> runs"},
    {"GaugeNotXml", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS, "<Gauge><Update>1</Gauge>", 2, "", 2,
     "not well-formed XML"},
    // Sound writes behind conditions that fold to a constant never run: they command no slot.
    {"GaugeWriteBehindConditionThatNeverHolds", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>0 1 &gt; if{ 1 (&gt;L:snd_a) } 1 (&gt;L:snd_b)</Update></Gauge>", 2,
     "gauge-dead-write slot-unwritten", 1, "logic.xml:1:31: writes snd_a (slot 00) only inside the if{ at "},
    {"GaugeWriteBehindVariableTimesZero", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>(L:x, number) 0 * 1 == if{ 1 (&gt;L:snd_a) } els{ 2 (&gt;L:snd_a) } "
     "1 (&gt;L:snd_b)</Update></Gauge>",
     2, "gauge-dead-write", 1, "logic.xml:1:39, whose condition never holds whatever the variables are"},
    {"GaugeWriteInElseOfConditionThatAlwaysHolds", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>2 3 + 5 == if{ 1 (&gt;L:snd_a) } els{ 0 (&gt;L:snd_b) 2 (&gt;L:demo_vol) }</Update></Gauge>",
     2, "gauge-dead-write slot-unwritten", 1, "writes snd_b (slot 01) only in the els{ of the if{ at "},
    {"GaugeStopAllBehindConstantCondition", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (&gt;L:snd_a) 1 (&gt;L:snd_b) 0 if{ 1 (&gt;L:qov_stop_sounds) }</Update></Gauge>", 2,
     "gauge-dead-write", 1, "writes qov_stop_sounds only inside the if{"},
    // Conditions of variables are no constants; after a quit no condition is to blame, but the slot is
    // still commanded nowhere a run gets to.
    {"GaugeConditionsOfVariables", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>(A:X, bool) if{ 1 (&gt;L:snd_a) } els{ 1 (&gt;L:snd_b) } (L:y, number) 0 * 0 == "
     "if{ 0 (&gt;L:snd_a) }</Update></Gauge>",
     2, "", 0},
    {"GaugeWriteAfterQuit", "./Gauges/test.ini", TWO_SLOTS, TWO_WAVS,
     "<Gauge><Update>1 (&gt;L:snd_b) quit 1 (&gt;L:snd_a)</Update></Gauge>", 2, "slot-unwritten", 1,
     "no gauge writes snd_a where a run gets to (its writes never run)"},
};

class LintTable : public testing::TestWithParam<LintRow> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("sg_lint_" + std::to_string(counter++) + "_" +
                                            std::to_string(std::hash<std::string>{}(GetParam().name) % 100000));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path root;
    static inline int counter = 0;
};

std::vector<std::string> Codes(const char* text) {
    std::vector<std::string> codes;
    std::istringstream in(text); // "code*3": the code three times.
    for (std::string code; in >> code;) {
        const auto star = code.find('*');
        const int count = star == std::string::npos ? 1 : std::stoi(code.substr(star + 1));
        for (int i = 0; i < count; ++i) codes.push_back(code.substr(0, star));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST_P(LintTable, WarnsAsExpected) {
    const LintRow& row = GetParam(); // The NUL row's last value goes on after a NUL byte.
    const std::string ini =
        std::string(row.ini) + (row.name == std::string("NulByte") ? std::string("\0 junk\n", 7) : "");
    if (row.name != std::string("Missing")) Write(row.iniFile, ini);
    std::istringstream wavs(row.wavs);
    for (std::string item; std::getline(wavs, item, ';');) {
        const auto eq = item.find('=');
        const riff::Bytes bytes = WavOfKind(item.substr(eq + 1));
        Write(item.substr(0, eq), std::string(bytes.begin(), bytes.end()));
    }
    LintOptions options;
    options.parameters = row.parameters;
    if (row.gauge[0] != '\0') {
        Write("panel/logic.xml", row.gauge);
        const std::string path = (root / "panel/logic.xml").string();
        options.gauges.push_back({path, path, false});
    }
    const LintReport report = LintIn(root, options);

    std::vector<std::string> found;
    std::string all;
    for (const Finding& w : report.warnings) {
        found.push_back(w.code);
        all += w.where + ": " + w.message + " [" + w.code + "]\n";
    }
    for (const std::string& e : report.errors) all += "error: " + e + "\n";
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, Codes(row.warnings)) << all;
    EXPECT_EQ(report.SlotCount(), row.slots);
    EXPECT_EQ(ExitCode(report), row.exitCode) << all;
    EXPECT_NE(all.find(row.message), std::string::npos) << all;
}

// Where the gauges command each slot: a row is a gauge and, per slot, the writes expected in its list,
// each as "TEXT#N", the place of the Nth occurrence of TEXT in the gauge's text (from 1), in the file.
struct PlacesRow {
    const char* name;
    const char* gauge; // one line
    std::vector<std::vector<const char*>> slots;
    const char* ini = TWO_SLOTS;
};

class LintPlaces : public testing::TestWithParam<PlacesRow> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("sg_lint_places_" + std::string(GetParam().name));
        fs::remove_all(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    fs::path root;
};

std::string PlaceOf(const std::string& file, const std::string& gauge, const std::string& marker) {
    const auto hash = marker.rfind('#');
    const std::string text = marker.substr(0, hash);
    std::size_t at = std::string::npos;
    for (int n = std::stoi(marker.substr(hash + 1)); n > 0; --n) at = gauge.find(text, at + 1);
    return file + ":1:" + std::to_string(at + 1);
}

const PlacesRow PLACES_ROWS[] = {
    {"EachWriteOnceInOrder",
     "<Gauge><Update>1 (>L:snd_a) (A:X, bool) if{ 2 (>L:snd_a) 1 (>L:snd_b) } els{ 0 (>L:snd_b) "
     "}</Update></Gauge>",
     {{"(>L:snd_a)#1", "(>L:snd_a)#2"}, {"(>L:snd_b)#1", "(>L:snd_b)#2"}}},
    // A write that no run gets to commands nothing.
    {"NotBehindAConstantCondition",
     "<Gauge><Update>0 if{ 1 (>L:snd_a) } 1 (>L:snd_b)</Update></Gauge>",
     {{}, {"(>L:snd_b)#1"}}},
    // A macro's write is placed where the macro is used; a click's write is one too.
    {"MacroUsesAndClicks",
     "<Gauge><Macro Name=\"P\">1 (>L:snd_a)</Macro><Update>@P @P</Update><Mouse><Click>2 "
     "(>L:snd_b)</Click></Mouse>"
     "</Gauge>",
     {{"@P#1", "@P#2"}, {"(>L:snd_b)#1"}}},
    // Two slots bound to one variable are both commanded by its writes.
    {"SharedVariable",
     "<Gauge><Update>1 (>L:snd_a)</Update></Gauge>",
     {{"(>L:snd_a)#1"}, {"(>L:snd_a)#1"}},
     "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/"
     "b.wav\n[LVars]\nLvar00=snd_a\nLvar01=snd_a\n"},
};

INSTANTIATE_TEST_SUITE_P(Lint, LintPlaces, testing::ValuesIn(PLACES_ROWS),
                         [](const testing::TestParamInfo<PlacesRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(LintPlaces, ListsWhereTheGaugesCommandEachSlot) {
    const PlacesRow* row = &GetParam();
    Write("Gauges/test.ini", row->ini);
    Write("panel/logic.xml", row->gauge);
    const LintReport report =
        LintIn(root, {"./Gauges/test.ini", nullptr, {{(root / "panel/logic.xml").string(), "logic.xml", false}}});
    ASSERT_EQ(report.slots.size(), row->slots.size());
    std::string text = FormatText(report);
    const nlohmann::json json = nlohmann::json::parse(FormatJson(report));
    for (std::size_t i = 0; i < row->slots.size(); ++i) {
        std::vector<std::string> expected;
        for (const char* marker : row->slots[i])
            expected.push_back(PlaceOf((root / "panel/logic.xml").string(), row->gauge, marker));
        EXPECT_EQ(report.slots[i].commandedAt, expected) << "slot " << i << "\n" << text;
        EXPECT_EQ(json["slots"][i]["commandedAt"], nlohmann::json(expected));
        std::string line = "  0" + std::to_string(i) + "    " + report.slots[i].variable + ": ";
        for (std::size_t k = 0; k < expected.size(); ++k) line += (k > 0 ? ", " : "") + expected[k];
        EXPECT_NE(text.find(line + (expected.empty() ? "none\n" : "\n")), std::string::npos) << line << "\n"
                                                                                             << text;
    }
    EXPECT_NE(text.find("\nSlots commanded by the gauges:\n"), std::string::npos) << text;
}

// ADPCM files, which the module decodes at load: reported with what they decode to and the memory
// that takes; a format record the module cannot decode is refused like any bad format.
TEST(LintWav, AdpcmIsReportedAsDecoded) {
    riff::AdpcmFields ima;
    ima.tag = 0x11;
    ima.channels = 2;
    ima.blockAlign = 512;
    ima.samplesPerBlock = 505; // 1 + (512 - 8) / 8 * 8
    riff::AdpcmFields noTable;
    noTable.coefCount = 8;
    struct Row {
        const char* name;
        riff::Bytes file;
        WavVerdict verdict;
        const char* detail;
    };
    const Row rows[] = {
        // 4 blocks of 500 frames, cut to 1900 by the fact chunk: 3800 bytes of 16-bit mono.
        {"ms", riff::AdpcmWavFile({}, Samples(4 * 256), 1900u), WavVerdict::Plays,
         "MS ADPCM decoded at load to 16-bit mono PCM at 22050 Hz, 0.09 s, 3.8 kB in memory"},
        // 3 blocks of 505 frames and 40 bytes of a fourth (its header and 4 groups: 33 frames).
        {"ima stereo, short last block", riff::AdpcmWavFile(ima, Samples(3 * 512 + 40)), WavVerdict::Plays,
         "IMA ADPCM decoded at load to 16-bit stereo PCM at 22050 Hz, 0.07 s, 6.2 kB in memory"},
        {"ms table shorter than its count", riff::AdpcmWavFile(noTable, Samples(256)), WavVerdict::FormatRefused,
         "format tag 2, 1 channel(s) at 22050 Hz: the module cannot decode this ADPCM format record"},
    };
    const fs::path path = fs::temp_directory_path() / "sg_lint_adpcm.wav";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(row.file.data()), static_cast<std::streamsize>(row.file.size()));
        const WavCheck check = CheckWavFile(path.string());
        EXPECT_EQ(check.verdict, row.verdict);
        EXPECT_NE(check.detail.find(row.detail), std::string::npos) << check.detail;
    }
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Lint, LintTable, testing::ValuesIn(ROWS),
                         [](const testing::TestParamInfo<LintRow>& info) { return std::string(info.param.name); });

class LintDemo : public testing::Test {
protected:
    void SetUp() override {
        // A folder per test: ctest runs the tests of this fixture side by side, and a shared one was
        // emptied by one test's SetUp while another read from it.
        root = fs::temp_directory_path() /
               ("sg_lint_demo_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "Gauges");
        fs::copy_file(SG_EXAMPLES_DIR "/qov_xml_sound.ini", root / "Gauges/qov_xml_sound.ini");
        fs::create_directories(root / "Sound/demo");
        for (const char* name : {"engine_loop", "switch_click", "warning_horn", "gear_motor"}) {
            const riff::Bytes bytes = riff::WavFile(1, 1, 22050, 16, Samples(22050 * 2));
            std::ofstream(root / "Sound/demo" / (std::string(name) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// The example INI and gauge of examples/ agree with each other: every slot is driven, nothing is
// written that no slot reads.
TEST_F(LintDemo, ExampleIniAndGaugeAreClean) {
    const LintReport report =
        LintIn(root, {"./Gauges/qov_xml_sound.ini",
                      nullptr,
                      {{SG_EXAMPLES_DIR "/sound_demo.xml", SG_EXAMPLES_DIR "/sound_demo.xml", false}}});
    const std::string out = FormatText(report);
    EXPECT_EQ(ExitCode(report), 0) << out;
    EXPECT_NE(out.find("4 slots (MaxSounds read as '4'), ErrorFlag 0, ResetVolumeVar 1"), std::string::npos)
        << out;
    EXPECT_NE(out.find("volume variable demo_sound_volume, stop-all variable demo_stop_sounds"),
              std::string::npos);
    EXPECT_NE(
        out.find("00    demo_engine_sound      80  ./Sound/demo/engine_loop.wav  (16-bit mono PCM at 22050 Hz, "
                 "1.00 s, "),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("03    demo_gear_sound        60"), std::string::npos) << out;
    EXPECT_NE(out.find("Gauge " SG_EXAMPLES_DIR "/sound_demo.xml: SoundDemo, 1 update script, 3 mouse areas"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Clean."), std::string::npos);
}

TEST_F(LintDemo, JsonCarriesTheSameReport) {
    fs::remove(root / "Sound/demo/warning_horn.wav");
    const LintReport report = LintIn(root, {"./Gauges/qov_xml_sound.ini", nullptr, {}});
    const std::string out = FormatJson(report);
    EXPECT_EQ(ExitCode(report), 1);
    const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out;
    EXPECT_EQ(json["slotCount"], 4);
    ASSERT_EQ(json["slots"].size(), 4u) << out;
    EXPECT_EQ(json["slots"][2], nlohmann::json({{"index", 2},
                                                {"wav", "./Sound/demo/warning_horn.wav"},
                                                {"wavDefault", false},
                                                {"variable", "demo_horn_sound"},
                                                {"variableDefault", false},
                                                {"volume", 100},
                                                {"wavStatus", "missing"},
                                                {"wavDetail", json["slots"][2]["wavDetail"]}}));
    EXPECT_TRUE(json["slots"][2]["volume"].is_number_integer()); // 100, as the text report says it
    ASSERT_FALSE(json["warnings"].empty());
    EXPECT_EQ(json["warnings"][0]["code"], "wav-missing");
    EXPECT_EQ(json["exitCode"], 1);
}

// The report's keys in the order of the text report, and its numbers as the text report prints them.
TEST(LintJson, KeysInOrderAndNumbersAsTheTextSaysThem) {
    LintReport report;
    report.slots.resize(2);
    report.slots[0].volumePercent = -9999 / 100.0 + 100.0; // 0.010000000000005116 as a double
    report.slots[1].volumePercent = 80.0;
    const auto json = nlohmann::ordered_json::parse(FormatJson(report));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ini", "maxSounds", "slotCount", "errorFlag", "resetVolumeVar",
                                              "volumeVariable", "stopVariable", "slots", "gauges", "warnings",
                                              "errors", "exitCode"}));
    EXPECT_EQ(json["slots"][0].begin().key(), "index");
    EXPECT_EQ(json["slots"][0]["volume"].dump(), "0.01");
    EXPECT_EQ(json["slots"][1]["volume"].dump(), "80");
}

// Names and paths from the user's files, whatever their bytes, give a report that parses; the lint
// throws on none of them.
TEST(LintJson, AnyTextFromTheFilesParses) {
    for (const json_texts::Case& c : json_texts::CASES) {
        LintReport report;
        report.iniPath = c.text;
        report.slots.resize(1);
        report.slots[0].variable = c.text;
        report.slots[0].wav.detail = c.text;
        report.gauges.push_back({c.text, c.text, true, 1, 0});
        report.warnings.push_back({"code", c.text, c.text});
        report.errors.push_back(c.text);
        std::string text;
        ASSERT_NO_THROW(text = FormatJson(report)) << c.name;
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << c.name << ": " << text;
        EXPECT_EQ(json["ini"]["path"], c.parsed) << c.name;
        EXPECT_EQ(json["slots"][0]["variable"], c.parsed) << c.name;
        EXPECT_EQ(json["slots"][0]["wavDetail"], c.parsed) << c.name;
        EXPECT_EQ(json["gauges"][0]["file"], c.parsed) << c.name;
        EXPECT_EQ(json["gauges"][0]["name"], c.parsed) << c.name;
        EXPECT_EQ(json["warnings"][0]["where"], c.parsed) << c.name;
        EXPECT_EQ(json["warnings"][0]["message"], c.parsed) << c.name;
        EXPECT_EQ(json["errors"][0], c.parsed) << c.name;
    }
}

// The same through the command line, from an INI's variable names and a gauge file name in
// Windows-1252, as a Windows tool writes them and a Windows command line passes them (its narrow
// arguments are in the system's code page).
TEST(LintJson, EscapesTextFromTheFiles) {
    const fs::path root = fs::temp_directory_path() / "sg_lint_json";
    fs::remove_all(root);
    fs::create_directories(root / "Gauges");
    std::ofstream(root / "Gauges/q.ini")
        << "[Config]\nMaxSounds=2\n[LVars]\nLvar00=say \"hi\"\\\tthere\x01\nLvar01=temp\xe9rature\n";
    // Kept a narrow string throughout: std::filesystem would convert it on Windows.
    const std::string gauge = root.string() + "/Gauges/Temp\xe9rature.xml";
    std::ofstream(gauge.c_str()) << "<Gauge Name=\"g\"><Update>1 (>L:x)</Update></Gauge>\n";
    const std::string out = FormatJson(LintIn(root, {"./Gauges/q.ini", nullptr, {{gauge, gauge, false}}}));
    const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out;
    ASSERT_EQ(json["slots"].size(), 2u) << out;
    EXPECT_EQ(json["slots"][0]["variable"], "say \"hi\"\\\tthere\x01");
    EXPECT_EQ(json["slots"][1]["variable"], "temp\xef\xbf\xbdrature");
    ASSERT_EQ(json["gauges"].size(), 1u) << out;
    EXPECT_EQ(json["gauges"][0]["file"], root.string() + "/Gauges/Temp\xef\xbf\xbdrature.xml");
    fs::remove_all(root);
}

} // namespace
