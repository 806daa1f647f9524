// The stand-in's mixer, heard through the manual clock: levels for volumes, balance for pans,
// resampled lengths, linear interpolation, the sample formats, looping across the end, clipping.
#include "ds_fixture.h"

using namespace dstest;

namespace {

using Mixer = ManualClockTest;

std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& out, int channel) {
    std::vector<std::int16_t> one;
    for (std::size_t i = static_cast<std::size_t>(channel); i < out.size(); i += 2) one.push_back(out[i]);
    return one;
}

TEST_F(Mixer, VolumeLowersTheLevelByItsHundredthsOfADecibel) {
    const LONG volumes[] = {0, -600, -2000, -5000};
    for (LONG volume : volumes) {
        SCOPED_TRACE(volume);
        IDirectSoundBuffer* b = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(4410, 32767)));
        ASSERT_EQ(b->SetVolume(volume), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const auto out = Render(4410);
        EXPECT_NEAR(LevelDb(out, 0), volume / 100.0, 0.1);
        EXPECT_NEAR(LevelDb(out, 1), volume / 100.0, 0.1);
        b->Stop();
    }
}

TEST_F(Mixer, VolumeFloorIsExactSilence) {
    IDirectSoundBuffer* b = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(441, 32767)));
    ASSERT_EQ(b->SetVolume(-10000), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = Render(441);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

struct PanRow {
    LONG pan;
    double leftDb; // relative to full volume; below -150: silent
    double rightDb;
};

TEST_F(Mixer, PanAttenuatesTheOppositeSideOnly) {
    const PanRow rows[] = {{0, 0, 0},     {2000, -20, 0},   {-2000, 0, -20},
                           {-600, 0, -6}, {10000, -200, 0}, {-10000, 0, -200}};
    for (const PanRow& row : rows) {
        SCOPED_TRACE(row.pan);
        IDirectSoundBuffer* b = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(4410, 32767)));
        ASSERT_EQ(b->SetPan(row.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const auto out = Render(4410);
        EXPECT_NEAR(LevelDb(out, 0), row.leftDb, 0.1);
        EXPECT_NEAR(LevelDb(out, 1), row.rightDb, 0.1);
        b->Stop();
    }
}

TEST_F(Mixer, OnceOnlySoundLastsItsLengthAtTheOutputRate) {
    struct Row {
        DWORD rate;
        std::uint32_t outputFrames;
    };
    constexpr std::uint32_t N = 1000;
    const Row rows[] = {{44100, N}, {22050, 2 * N}, {11025, 4 * N}, {88200, N / 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        IDirectSoundBuffer* b = Make(Pcm(row.rate, 1, 16), Bytes16(std::vector<std::int16_t>(N, 8000)));
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        const auto left = Channel(Render(row.outputFrames - 1), 0);
        EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
        const auto last = Channel(Render(1), 0);
        EXPECT_EQ(Status(b), 0u);
        const auto after = Channel(Render(10), 0);
        EXPECT_EQ(std::count(left.begin(), left.end(), 8000), static_cast<long>(left.size()));
        EXPECT_EQ(last[0], 8000); // the last frame holds its value rather than fading
        EXPECT_EQ(std::count(after.begin(), after.end(), 0), 10);
    }
}

TEST_F(Mixer, HalfRateSoundIsInterpolatedLinearly) {
    IDirectSoundBuffer* b = Make(Pcm(22050, 1, 16), Bytes16({0, 1000, 2000, 3000}));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto left = Channel(Render(10), 0);
    const std::vector<std::int16_t> expected = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    EXPECT_EQ(left, expected);
}

TEST_F(Mixer, LoopInterpolatesAcrossItsEndIntoItsStart) {
    IDirectSoundBuffer* b = Make(Pcm(22050, 1, 16), Bytes16({0, 1000, 2000, 3000}));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto left = Channel(Render(12), 0);
    const std::vector<std::int16_t> expected = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500, 1000, 1500};
    EXPECT_EQ(left, expected);
}

TEST_F(Mixer, UnsignedEightBitIsCentredOn0x80) {
    IDirectSoundBuffer* b = Make(Pcm(44100, 1, 8), {0x80, 0xC0, 0x40, 0xFF, 0x00});
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Render(5);
    const std::vector<std::int16_t> expected = {0, 0, 16384, 16384, -16384, -16384, 32512, 32512, -32768, -32768};
    EXPECT_EQ(out, expected);
}

TEST_F(Mixer, StereoChannelsStayOnTheirSides) {
    IDirectSoundBuffer* b = Make(Pcm(44100, 2, 16), Bytes16({1000, -2000, 3000, 4000}));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Render(3);
    const std::vector<std::int16_t> expected = {1000, -2000, 3000, 4000, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST_F(Mixer, StereoSoundPansLikeMono) {
    IDirectSoundBuffer* b = Make(Pcm(44100, 2, 16), Bytes16(std::vector<std::int16_t>(8820, 32767)));
    ASSERT_EQ(b->SetPan(2000), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = Render(4410);
    EXPECT_NEAR(LevelDb(out, 0), -20.0, 0.1);
    EXPECT_NEAR(LevelDb(out, 1), 0.0, 0.1);
}

TEST_F(Mixer, WiderFormatsMixAtTheirScale) {
    // Half of full scale in each format, one stereo frame (+half, -half), then silence.
    auto bytes = [](std::initializer_list<int> values) {
        std::vector<BYTE> out;
        for (int v : values) out.push_back(static_cast<BYTE>(v));
        return out;
    };
    auto floats32 = [] {
        std::vector<BYTE> out(8);
        const float v[2] = {0.5f, -0.5f};
        std::memcpy(out.data(), v, sizeof v);
        return out;
    };
    auto floats64 = [] {
        std::vector<BYTE> out(16);
        const double v[2] = {0.5, -0.5};
        std::memcpy(out.data(), v, sizeof v);
        return out;
    };
    auto withTag = [](WAVEFORMATEX f, WORD tag) {
        f.wFormatTag = tag;
        return f;
    };
    struct Row {
        const char* name;
        WAVEFORMATEX format;
        std::vector<BYTE> frame;
    };
    const Row rows[] = {
        {"pcm 24", Pcm(44100, 2, 24), bytes({0, 0, 0x40, 0, 0, 0xC0})},
        {"pcm 32", Pcm(44100, 2, 32), bytes({0, 0, 0, 0x40, 0, 0, 0, 0xC0})},
        {"float 32", withTag(Pcm(44100, 2, 32), WAVE_FORMAT_IEEE_FLOAT), floats32()},
        {"float 64", withTag(Pcm(44100, 2, 64), WAVE_FORMAT_IEEE_FLOAT), floats64()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> data = row.frame;
        data.resize(row.frame.size() * 4, 0); // at least the smallest buffer
        IDirectSoundBuffer* b = Make(row.format, data);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        const auto out = Render(1);
        EXPECT_EQ(out[0], 16384);
        EXPECT_EQ(out[1], -16384);
        Render(8);
    }
}

TEST_F(Mixer, MoreThanTwoChannelsMixTheFrontPair) {
    // Six channels: front left, front right, then four that have no place in a stereo output.
    IDirectSoundBuffer* b = Make(Pcm(44100, 6, 16), Bytes16({1000, 2000, 30000, 30000, 30000, 30000}));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Render(1);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 2000);
}

TEST_F(Mixer, SumsClipAtFullScale) {
    IDirectSoundBuffer* up = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(4, 24576)));
    IDirectSoundBuffer* down = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(4, -24576)));
    IDirectSoundBuffer* also = Make(Pcm(44100, 1, 16), Bytes16({24576, 24576, -24576, -24576}));
    ASSERT_EQ(up->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(also->Play(0, 0, 0), DS_OK);
    auto out = Render(4);
    EXPECT_EQ(out[0], 32767); // 0.75 + 0.75
    EXPECT_EQ(out[4], 0);     // 0.75 - 0.75
    ASSERT_EQ(down->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(also->Play(0, 0, 0), DS_OK);
    out = Render(4);
    EXPECT_EQ(out[4], -32768); // -0.75 - 0.75
}

TEST_F(Mixer, VectorisedSixteenBitPathMatchesThePortableOne) {
    // 16-bit sources up to 44100 Hz take the vectorised kernel where the processor has one; 24-bit
    // sources always take the portable kernel. The same sound in both must mix the same, across
    // loop ends and span boundaries.
    constexpr std::uint32_t FRAMES = 1001;
    for (const WORD channels : {WORD{1}, WORD{2}}) {
        for (const DWORD rate : {22050u, 32000u, 44100u}) {
            SCOPED_TRACE(::testing::Message() << channels << " channels at " << rate);
            std::vector<std::int16_t> samples(FRAMES * channels);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(20000 * std::sin(0.05 * i) + 9000 * std::sin(0.71 * i));
            }
            std::vector<BYTE> wide;
            for (std::int16_t v : samples) {
                wide.push_back(0);
                wide.push_back(static_cast<BYTE>(static_cast<std::uint16_t>(v) & 0xFF));
                wide.push_back(static_cast<BYTE>(static_cast<std::uint16_t>(v) >> 8));
            }
            std::vector<std::int16_t> outputs[2];
            int which = 0;
            for (IDirectSoundBuffer* b :
                 {Make(Pcm(rate, channels, 16), Bytes16(samples)), Make(Pcm(rate, channels, 24), wide)}) {
                ASSERT_EQ(b->SetVolume(-300), DS_OK);
                ASSERT_EQ(b->SetPan(1500), DS_OK);
                const DWORD frameBytes = channels * (which == 0 ? 2u : 3u);
                ASSERT_EQ(b->SetCurrentPosition(7 * frameBytes), DS_OK); // away from the first frame
                ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
                outputs[which++] = Render(5 * FRAMES);
                b->Stop();
            }
            ASSERT_EQ(outputs[0].size(), outputs[1].size());
            int worst = 0;
            for (std::size_t i = 0; i < outputs[0].size(); ++i)
                worst = std::max(worst, std::abs(outputs[0][i] - outputs[1][i]));
            EXPECT_LE(worst, 1);
        }
    }
}

TEST_F(Mixer, LostBufferFallsSilent) {
    IDirectSoundBuffer* b = Make(Pcm(44100, 1, 16), Bytes16(std::vector<std::int16_t>(100, 5000)));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(1)[0], 5000);
    ASSERT_TRUE(StandInAudioLoseBuffer(b));
    const auto out = Render(50);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 100);
}

TEST_F(Mixer, RenderIsRefusedOnTheWallClock) {
    StandInAudioSetManualClock(false);
    std::int16_t out[8] = {};
    EXPECT_EQ(StandInAudioRender(out, 4), 0u);
    StandInAudioSetManualClock(true);
    EXPECT_EQ(StandInAudioRender(out, 4), 4u);
}

} // namespace
