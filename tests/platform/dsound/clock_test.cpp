// The stand-in on the wall clock, as the module meets it by default: a mixing thread consumes the
// buffers like a sound card and can write what it mixes to a WAV file. These tests wait for things
// to happen (bounded), never for an amount of time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "ds_fixture.h"
#include "platform/window.h"

using namespace dstest;

namespace {

// Polls until the condition holds or about ten seconds have passed.
template <typename Condition> bool Eventually(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class WallClock : public ::testing::Test {
protected:
    void SetUp() override {
        StandInAudioReset();
        StandInAudioSetManualClock(false);
    }
    void TearDown() override {
        EXPECT_EQ(StandInAudioLiveBuffers(), 0);
        EXPECT_EQ(StandInAudioLiveDevices(), 0);
        unsetenv("SOUNDGAUGE_AUDIO_OUT");
        StandInAudioReset();
    }

    static IDirectSoundBuffer* MakeConstant(IDirectSound* device, std::int16_t value, std::uint32_t frames) {
        WAVEFORMATEX format = Pcm(22050, 1, 16);
        DSBUFFERDESC desc = Desc(&format, frames * 2);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (buffer == nullptr) return nullptr;
        void* p = nullptr;
        DWORD l = 0;
        EXPECT_EQ(buffer->Lock(0, frames * 2, &p, &l, nullptr, nullptr, 0), DS_OK);
        const auto bytes = Bytes16(std::vector<std::int16_t>(frames, value));
        std::memcpy(p, bytes.data(), bytes.size());
        buffer->Unlock(p, l, nullptr, 0);
        return buffer;
    }
};

TEST_F(WallClock, OnceOnlySoundEndsByItself) {
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    IDirectSoundBuffer* b = MakeConstant(device, 1000, 2205); // 100 ms
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(Eventually([&] {
        DWORD status = 0;
        b->GetStatus(&status);
        return status == 0;
    }));
    DWORD play = 1;
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
    b->Release();
    device->Release();
}

TEST_F(WallClock, MixIsWrittenToTheWavFileNamedInTheEnvironment) {
    const std::string path = ::testing::TempDir() + "dsound_clock_sink_" + std::to_string(getpid()) + ".wav";
    std::remove(path.c_str());
    setenv("SOUNDGAUGE_AUDIO_OUT", path.c_str(), 1);
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK); // starts the mixing thread
    IDirectSoundBuffer* b = MakeConstant(device, 12345, 2205);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(Eventually([&] {
        DWORD status = 1;
        b->GetStatus(&status);
        return status == 0;
    }));
    b->Release();
    device->Release(); // the last object: the thread stops and the file is completed

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), 44u);
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(file[at] | (file[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);     // PCM
    EXPECT_EQ(u16(22), 2u);     // stereo
    EXPECT_EQ(u32(24), 44100u); // rate
    EXPECT_EQ(u16(34), 16u);    // bits
    EXPECT_EQ(u32(40), file.size() - 44);
    // The whole once-only sound is in the file: 4410 output frames of the constant on both sides.
    std::size_t frames = 0;
    for (std::size_t at = 44; at + 4 <= file.size(); at += 4) {
        if (u16(at) == 12345 && u16(at + 2) == 12345) ++frames;
    }
    EXPECT_EQ(frames, 4410u);
    std::remove(path.c_str());
}

TEST(ManualClockSleep, ReturnsAtOnceAndIsCounted) {
    StandInAudioReset();
    StandInAudioSetManualClock(true);
    Sleep(60 * 60 * 1000); // an hour: the test would hang if this slept
    Sleep(10);
    EXPECT_EQ(StandInSleepCalls(), 2u);
    EXPECT_EQ(StandInSleepMilliseconds(), 60u * 60 * 1000 + 10);
    StandInAudioReset();
}

} // namespace

namespace {

TEST(Environment, ClockAndDeviceSettingsAreReadAtReset) {
    setenv("SOUNDGAUGE_AUDIO_CLOCK", "manual", 1);
    setenv("SOUNDGAUGE_AUDIO_DEVICE", "none", 1);
    StandInAudioReset();
    EXPECT_TRUE(StandInAudioManualClock());
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), E_INVALIDARG);
    unsetenv("SOUNDGAUGE_AUDIO_CLOCK");
    unsetenv("SOUNDGAUGE_AUDIO_DEVICE");
    StandInAudioReset();
    EXPECT_FALSE(StandInAudioManualClock());
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    device->Release();
}

} // namespace
