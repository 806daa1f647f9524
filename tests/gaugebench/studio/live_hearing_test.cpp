// The studio's live figures: the mix's loudness and clipping at an update from what the run measured,
// each slot's loudness as heard after its volume, and its clipping, the file's or the mix's while it
// sounds.
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "gaugebench/sound/analysis.h"
#include "gaugebench/sound/samples.h"
#include "gaugebench/studio/live_hearing.h"
#include "wavgen/wav_writer.h"

namespace gaugebench {
namespace {

TEST(LiveHearing, TheMixAtAnUpdateIsWhatTheRunMeasuredThen) {
    MixMeasures mix;
    mix.momentary = {-HUGE_VAL, -30.0, -12.5, -9.0, -20.0};
    mix.clips = {{1, 2, 10, {0}}, {3, 4, 7, {0, 1}}};
    struct Case {
        std::int32_t update;
        bool clipped;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        const MixHearing heard = HearMix(mix, c.update);
        if (c.update < static_cast<std::int32_t>(mix.momentary.size()))
            EXPECT_EQ(heard.momentary, mix.momentary[static_cast<std::size_t>(c.update)]);
        else
            EXPECT_FALSE(std::isfinite(heard.momentary));
        // Only the latest stretch can be going on: the run adds them as it goes.
        EXPECT_EQ(heard.clipped, c.clipped);
        EXPECT_EQ(heard.clips, mix.clips.size());
    }
}

TEST(LiveHearing, ASlotIsHeardAtItsFilesLoudnessAfterItsVolume) {
    const FileHearing loud{true, -14.0, true};
    const FileHearing tooShort{true, -HUGE_VAL, false};
    MixHearing clipping;
    clipping.clipped = true;
    const MixHearing clean;
    struct Case {
        const char* name;
        FileHearing file;
        bool audible;
        std::int32_t volume;
        MixHearing mix;
        double loudness; // not finite: none
        bool mixClipped;
    };
    const Case cases[] = {
        {"full volume", loud, true, 0, clean, -14.0, false},
        {"20 dB down", loud, true, -2000, clean, -34.0, false},
        {"stopped, while the mix clips", loud, false, 0, clipping, -HUGE_VAL, false},
        {"sounding while the mix clips", loud, true, -250, clipping, -16.5, true},
        {"too short for a loudness", tooShort, true, 0, clean, -HUGE_VAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotHearing heard = HearSlot(c.file, c.audible, c.volume, c.mix);
        if (std::isfinite(c.loudness))
            EXPECT_DOUBLE_EQ(heard.loudness, c.loudness);
        else
            EXPECT_FALSE(std::isfinite(heard.loudness));
        EXPECT_EQ(heard.fileClipped, c.file.clipped); // the file's own, sounding or not
        EXPECT_EQ(heard.mixClipped, c.mixClipped);
    }
}

TEST(LiveHearing, AFileIsMeasuredAsTheLintMeasuresIt) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sg_live_hearing_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // At 5 Hz and full amplitude each crest stays at full scale for several samples: a clipped file.
    const struct {
        const char* name;
        double frequency;
        double amplitude;
        bool clips; // what the case is made to be
    } cases[] = {{"quiet.wav", 441, 0.3, false}, {"hot.wav", 5, 1.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wavgen::Tone tone;
        tone.frames = tone.rate; // one second
        tone.frequency = c.frequency;
        tone.amplitude = c.amplitude;
        const std::string path = (folder / c.name).string();
        wavgen::WriteTone(path, tone);
        sound::Samples samples;
        std::string error;
        ASSERT_TRUE(sound::ReadSamples(path, samples, error)) << error;
        const sound::SoundAnalysis a = sound::AnalyseSound(samples);
        ASSERT_EQ(!a.clipRuns.empty(), c.clips);
        const FileHearing file = HearFile(path);
        EXPECT_TRUE(file.measured);
        EXPECT_EQ(file.loudness, a.loudness);
        EXPECT_EQ(file.clipped, !a.clipRuns.empty());
    }
    const FileHearing missing = HearFile((folder / "missing.wav").string());
    EXPECT_TRUE(missing.measured); // measured once: a missing file is not read again at every update
    EXPECT_FALSE(std::isfinite(missing.loudness));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace gaugebench
