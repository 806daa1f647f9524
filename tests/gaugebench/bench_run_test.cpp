// The bench's run over the real module library: the demo's expectations, a deterministic mix, the
// trace and its writers, muting, Windows-style paths, slots and gauges before the module, and runs
// refused up front.
#include <cmath>
#include <iterator>

#include "bench_fixture.h"
#include "gaugebench/outputs/outputs.h"
#include "standin/faults.h"

namespace gaugebench {
namespace {

const char* TWO_SLOT_INI = "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./tone.wav\nSound01=./long.wav\n"
                           "[LVars]\nLvar00=beep\nLvar01=hum\n";

TEST_F(BenchTest, DemoExpectationsPassAndItsMixIsTheSameEveryRun) {
    std::string text = Read(std::string(SG_DEMO_DIR) + "/demo.scn");
    const ParsedScenario parsed = ParseScenario(text, "demo.scn");
    ASSERT_TRUE(parsed.errors.empty());
    RunOptions options;
    options.modulePath = SG_MODULE_PATH;
    options.parameters = parsed.scenario.parameters;
    options.root = SG_DEMO_DIR;
    std::string mixes[2];
    for (int i = 0; i < 2; ++i) {
        options.wavPath = Path("demo" + std::to_string(i) + ".wav");
        RunRecord record;
        std::vector<std::string> errors;
        ASSERT_TRUE(RunScenario(parsed.scenario, options, record, errors)) << errors[0];
        EXPECT_TRUE(AllPassed(record));
        for (const ExpectationResult& r : record.results)
            EXPECT_TRUE(r.passed) << "line " << r.expectation.place.line << ": " << r.expected << ", found "
                                  << r.found;
        EXPECT_TRUE(record.warnings.empty());
        EXPECT_EQ(record.updates, 14 * 18);
        mixes[i] = Read(options.wavPath);
    }
    // 14 s of 16-bit stereo at 44100 Hz behind a 44-byte header, identical byte for byte.
    EXPECT_EQ(mixes[0].size(), 44u + 14u * 44100u * 4u);
    EXPECT_TRUE(mixes[0] == mixes[1]);
}

TEST_F(BenchTest, WindowsStylePathsInTheIniAndParameterStringFindTheirFiles) {
    Tone("Sound/qov/engine.wav", 0.5);
    Write("Gauges/Aircraft.ini",
          "[config]\r\nmaxsounds=1\r\n[SOUNDS]\r\nSOUND00=.\\SOUND\\QOV\\ENGINE.WAV,100\r\n");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("ini .\\GAUGES\\aircraft.INI\nat 0 set qov_xml_id_00 2\nat 0.5s expect slot 0 audible\n",
                    record, errors));
    ASSERT_EQ(record.lanes.size(), 1u);
    EXPECT_TRUE(record.lanes[0].loaded);
    EXPECT_STREQ(record.lanes[0].slot->wavePath, ".\\SOUND\\QOV\\ENGINE.WAV");
    ASSERT_EQ(record.results.size(), 1u);
    EXPECT_TRUE(record.results[0].passed) << record.results[0].found;
}

TEST_F(BenchTest, TheTraceNamesWhoWroteEachChange) {
    Tone("tone.wav", 0.1); // shorter than two updates
    Tone("long.wav", 1.0);
    Write("test.ini", TWO_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at u2 set beep 1\nat u3 set fresh_var 7\nend u10\n", record, errors));
    const simhost::VariableStore& v = record.variables;
    const simhost::VariableId beep = simhost::CheckVariable(v, "beep");
    std::vector<simhost::VariableChange> beepChanges;
    for (const simhost::VariableChange& c : v.trace)
        if (c.id == beep) beepChanges.push_back(c);
    ASSERT_EQ(beepChanges.size(), 2u);
    EXPECT_EQ(beepChanges[0].writer, simhost::WRITER_SCENARIO);
    EXPECT_EQ(beepChanges[0].update, 2);
    EXPECT_EQ(beepChanges[1].writer, simhost::WRITER_MODULE); // the one-shot ended: the module writes 0
    EXPECT_EQ(beepChanges[1].newValue, 0.0);
    EXPECT_GT(beepChanges[1].update, 2);

    const std::string csv = TraceCsv(record);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "time_s,update,variable,old,new,writer");
    EXPECT_NE(csv.find("\n0.111,2,beep,0,1,scenario\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n0.167,3,fresh_var,,7,scenario\n"), std::string::npos) << csv; // created: no old value
}

TEST_F(BenchTest, PauseAndSoundOffMuteTheSlotsAndAreMarked) {
    Tone("tone.wav", 0.1);
    Tone("long.wav", 1.0);
    Write("test.ini", TWO_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at 0 set hum 2\n"
                    "at 1s pause\nat 1.5s expect slot hum silent\nat 2s resume\nat 2.5s expect slot hum audible\n"
                    "at 3s key sound_off\nat 3.5s expect slot 1 silent\nat 4s key sound_set 1\n"
                    "at 4.5s expect slot 1 audible\nend 5s\n",
                    record, errors));
    for (const ExpectationResult& r : record.results) EXPECT_TRUE(r.passed) << r.expected << ", found " << r.found;
    ASSERT_EQ(record.mutes.size(), 2u);
    EXPECT_EQ(record.mutes[0].cause, MuteCause::Paused);
    EXPECT_EQ(record.mutes[0].first, 18);
    EXPECT_EQ(record.mutes[0].end, 36);
    EXPECT_EQ(record.mutes[1].cause, MuteCause::SoundOff);
    EXPECT_EQ(record.mutes[1].first, 54);
    EXPECT_EQ(record.mutes[1].end, 72);
    // The loop plays on through both, silenced: spans at -100 dB inside the mutes.
    bool silencedSpan = false;
    for (const SlotSpan& s : record.lanes[1].spans) silencedSpan = silencedSpan || s.volume == -10000;
    EXPECT_TRUE(silencedSpan);
    EXPECT_TRUE(record.lanes[1].spans.front().looping);
}

TEST_F(BenchTest, AFailedExpectationSaysWhatWasFound) {
    Tone("tone.wav", 0.1);
    Tone("long.wav", 1.0);
    Write("test.ini", TWO_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at 0 set hum 2\nat 0.5s expect hum == 1\nexpect slot hum silent\nexpect nowhere >= 1\n"
                    "expect slot beep audible\nexpect unwritten == 0\n",
                    record, errors));
    ASSERT_EQ(record.results.size(), 5u);
    EXPECT_FALSE(AllPassed(record));
    EXPECT_EQ(record.results[0].expected, "hum == 1");
    EXPECT_EQ(record.results[0].found, "hum = 2");
    // Slots are named as the scenario names them; the record keeps their index for the outputs.
    EXPECT_EQ(record.results[1].expected, "slot hum silent");
    EXPECT_EQ(record.results[1].found, "slot hum looping at 0.00 dB");
    EXPECT_EQ(record.results[1].slot, 1);
    // A variable nothing wrote reads 0, as a gauge reads it.
    EXPECT_EQ(record.results[2].found, "nowhere = 0 (never written: it reads 0)");
    EXPECT_TRUE(record.results[4].passed);
    EXPECT_EQ(record.results[2].slot, -1);
    EXPECT_EQ(record.results[3].found, "slot beep no sound loaded");
    EXPECT_EQ(record.results[3].slot, 0);
    EXPECT_EQ(FailedCount(record), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(record.results[i].passed);
}

// A slot's volume is checked in the INI's percent: its starting volume, then a volume the module took
// from the volume variable with command 3; a slot without a sound fails whatever the comparison.
TEST_F(BenchTest, ASlotsVolumeIsCheckedInPercentAsTheModuleSetIt) {
    Tone("tone.wav", 0.1);
    Tone("long.wav", 2.0);
    Write("test.ini", "[Config]\nMaxSounds=3\n[Sounds]\nSound00=./tone.wav\nSound01=./long.wav,80\n"
                      "Sound02=./missing.wav\n[LVars]\nLvar00=beep\nLvar01=hum\nLvar02=gone\n");
    struct Row {
        const char* expectation;
        bool passes;
        const char* found; // a part of what the result says was found
    };
    const Row rows[] = {
        {"at 0.5s expect slot hum volume == 80", true, "volume 80 % (looping at -20.00 dB)"},
        {"at 0.5s expect slot hum volume < 80", false, "volume 80 %"},
        {"at 1.5s expect slot hum volume == 55", true, "volume 55 % (looping at -45.00 dB)"},
        {"at 1.5s expect slot hum volume >= 56", false, "volume 55 %"},
        {"at 1.5s expect slot gone volume <= 100", false, "has no sound loaded"},
    };
    std::string scenario = "at 0 set hum 2\nat 1s set qov_xml_sound_volume 55\nset hum 3\nset gone 2\n";
    for (const Row& row : rows) scenario += std::string(row.expectation) + "\n";
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run(scenario, record, errors)) << errors[0];
    ASSERT_EQ(record.results.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].expectation);
        EXPECT_EQ(record.results[i].passed, rows[i].passes) << record.results[i].found;
        EXPECT_NE(record.results[i].found.find(rows[i].found), std::string::npos) << record.results[i].found;
        EXPECT_EQ(record.results[i].slot, i == 4 ? 2 : 1);
    }
}

TEST_F(BenchTest, ASlotThatDoesNotExistStopsTheRunBeforeItStarts) {
    Write("test.ini", TWO_SLOT_INI);
    RunRecord record;
    std::vector<std::string> errors;
    EXPECT_FALSE(Run("at 0 set hum 2\nat 1s expect slot 7 audible\nexpect slot engine silent\n", record, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "test.scn:2:19: no slot '7' in ./test.ini (2 slots)");
    EXPECT_EQ(errors[1], "test.scn:3:13: no slot 'engine' in ./test.ini (2 slots)");
    EXPECT_EQ(record.updates, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("mix.wav")));
}

TEST_F(BenchTest, AModuleThatCannotBeLoadedIsNamed) {
    Write("notamodule.so", "text");
    const ParsedScenario parsed = ParseScenario("set v 1", "x.scn");
    RunOptions options;
    options.modulePath = Path("notamodule.so");
    RunRecord record;
    std::vector<std::string> errors;
    EXPECT_FALSE(RunScenario(parsed.scenario, options, record, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("notamodule.so"), std::string::npos) << errors[0];
}

TEST_F(BenchTest, GaugesBeforeTheModuleWriteInTheSameUpdate) {
    Tone("tone.wav", 0.1);
    Tone("long.wav", 1.0);
    Write("test.ini", TWO_SLOT_INI);
    Write("panel.xml",
          "<Gauge Name=\"panel\" Version=\"1.0\"><Update>(A:HUM, bool) if{ 2 (&gt;L:hum) }</Update></Gauge>");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at u5 set A:HUM 1\nend u10\n", record, errors, {{Path("panel.xml"), "gauge:panel.xml"}}));
    ASSERT_FALSE(record.lanes[1].spans.empty());
    EXPECT_EQ(record.lanes[1].spans.front().first, 5); // the module started it in the gauge's update
    const std::string csv = TraceCsv(record);
    EXPECT_NE(csv.find(",5,hum,0,2,gauge:panel.xml\n"), std::string::npos) << csv;
}

TEST_F(BenchTest, TheMixHoldsTheSoundWhereTheTimelineSaysItPlayed) {
    Tone("tone.wav", 0.1);
    Tone("long.wav", 1.0);
    Write("test.ini", TWO_SLOT_INI);
    Write("mix.wav", std::string(1 << 20, 'x')); // a longer file of an earlier run is written over
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(Run("at 1s set beep 1\nend 2s\n", record, errors));
    ASSERT_EQ(record.lanes[0].spans.size(), 1u);
    const SlotSpan span = record.lanes[0].spans[0];
    EXPECT_EQ(span.first, 18);
    EXPECT_FALSE(span.looping);
    const std::string wav = Read(Path("mix.wav"));
    ASSERT_EQ(wav.size(), 44u + 2u * 44100u * 4u);
    auto energy = [&](std::size_t fromFrame, std::size_t frames) {
        double sum = 0;
        for (std::size_t f = fromFrame; f < fromFrame + frames; ++f) {
            const auto* p = reinterpret_cast<const unsigned char*>(wav.data() + 44 + 4 * f);
            const auto left = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            sum += double(left) * left;
        }
        return sum;
    };
    EXPECT_EQ(energy(0, 44100), 0.0);                   // nothing before the update that started it
    EXPECT_GT(energy(44100, 4410), 0.0);                // the 100 ms tone right after 1 s
    EXPECT_EQ(energy(44100 + 8820, 44100 - 8820), 0.0); // and silence once it has ended
}

// Through the front door, as the program runs it: the bench reads the INI file once (through the
// module's own reader) and the module once, as in the simulator; nothing reads it a third time.
TEST_F(BenchTest, ARunReadsTheIniOnceForTheBenchAndOnceForTheModule) {
    Write("test.ini", TWO_SLOT_INI);
    Tone("tone.wav", 0.2);
    Tone("long.wav", 0.2);
    const ParsedScenario parsed = ParseScenario("set beep 1\nat 1s expect beep == 0\n", "test.scn");
    ASSERT_TRUE(parsed.errors.empty());

    StandInFailFamilyCall(StandInFaultFamily::Profile, 0); // count only
    {
        SimulatorFolder inside;
        std::string error;
        ASSERT_TRUE(inside.Enter(folder.string(), error)) << error;
        ReadConfiguration("./test.ini");
    }
    const std::uint64_t oneReading = StandInFamilyCalls(StandInFaultFamily::Profile);
    ASSERT_GT(oneReading, 0u);

    StandInFailFamilyCall(StandInFaultFamily::Profile, 0);
    InputRequest request;
    request.scenario = &parsed.scenario;
    request.module = SG_MODULE_PATH;
    request.ini = "./test.ini";
    request.root = folder.string();
    Inputs inputs;
    SimulatorFolder inside;
    std::string error;
    ASSERT_TRUE(ResolveInputs(request, inputs, error)) << error;
    ASSERT_TRUE(EnterSimulator(inputs, inside, error)) << error;
    RunOptions options{inputs.modulePath, inputs.parameters, "", Path("mix.wav"), false, {}, {}, inputs.config};
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(RunScenario(parsed.scenario, options, record, errors)) << errors[0];
    EXPECT_TRUE(AllPassed(record));
    EXPECT_EQ(StandInFamilyCalls(StandInFaultFamily::Profile), 2 * oneReading);
    StandInClearFamilyFaults();
}

} // namespace
} // namespace gaugebench

namespace gaugebench {
namespace {

// Two loud loops, each well within full scale alone: together they clip the mix, and only while both
// sound. The loudness lane has one figure per update and its loudest moment lies where both sound.
TEST_F(BenchTest, TwoLoudLoopsTogetherClipTheMix) {
    for (const char* name : {"a", "b"}) {
        std::filesystem::create_directories(folder / "Sound");
        wavgen::Tone tone;
        tone.frames = tone.rate; // one second: 441 whole cycles
        tone.amplitude = 0.8;
        wavgen::WriteTone(Path(std::string("Sound/") + name + ".wav"), tone);
    }
    Write("test.ini", "[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/b.wav\n"
                      "[LVars]\nLvar00=snd_a\nLvar01=snd_b\n");
    RunRecord record;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        Run("at 0 set snd_a 2\nat 1s set snd_b 2\nat 2s set snd_a 0\nat 3s set snd_b 0\nend 4s\n", record, errors))
        << errors[0];
    ASSERT_EQ(record.mix.clips.size(), 1u);
    const MixClip& clip = record.mix.clips[0];
    // Both sound from about 1 s to 2 s (a command takes effect at its update's render).
    EXPECT_NEAR(clip.first, 18, 1);
    EXPECT_NEAR(clip.end, 36, 1);
    EXPECT_GT(clip.samples, 0u);
    EXPECT_EQ(clip.slots, (std::vector<std::int32_t>{0, 1}));
    // The stretch is a finding of the run, beside the gauges' own, naming both slots.
    ASSERT_EQ(record.findings.size(), 1u);
    const RunFinding& finding = record.findings[0];
    EXPECT_EQ(finding.code, "mix-clipped");
    EXPECT_EQ(finding.firstUpdate, clip.first);
    EXPECT_EQ(finding.count, static_cast<std::int64_t>(clip.samples));
    EXPECT_NE(finding.message.find("snd_a and snd_b"), std::string::npos) << finding.message;
    EXPECT_FALSE(finding.atLoad);
    EXPECT_EQ(record.mix.momentary.size(), static_cast<std::size_t>(record.updates));
    EXPECT_GE(record.mix.loudestUpdate, clip.first);
    EXPECT_LT(record.mix.loudestUpdate, clip.end + 8); // the 400 ms window trails the moment
    // Each loop heard as its file: both at full volume.
    EXPECT_TRUE(std::isfinite(record.lanes[0].fileLoudness));
    EXPECT_DOUBLE_EQ(record.lanes[0].heardLoudness, record.lanes[0].fileLoudness);
}

} // namespace
} // namespace gaugebench
