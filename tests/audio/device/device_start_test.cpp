// Starting and releasing the audio device: the probe buffer, failures at each step, no device
// leaked by repeated failed starts (the update cycle retries on every update), and a fault sweep.
#include "audio_fixture.h"

using namespace audiotest;

namespace {

using DeviceStart = AudioTest;

TEST_F(DeviceStart, SucceedsWithTheProbeDescriptionAndLeavesNoBuffer) {
    ASSERT_EQ(StartAudioDevice(), 0);
    EXPECT_NE(audioState.audioDevice, nullptr);
    EXPECT_EQ(StandInAudioLiveDevices(), 1);
    EXPECT_EQ(StandInAudioLiveBuffers(), 0); // the probe is released at once

    HWND window = reinterpret_cast<HWND>(this);
    DWORD level = 0;
    ASSERT_TRUE(StandInAudioLastCooperativeLevel(&window, &level));
    EXPECT_EQ(window, nullptr); // no simulator window here: the null handle goes on unchecked
    EXPECT_EQ(level, DSSCL_NORMAL);

    StandInAudioDescriptionSeen seen;
    ASSERT_TRUE(StandInAudioLastDescription(&seen));
    EXPECT_EQ(seen.desc.dwSize, sizeof(DSBUFFERDESC));
    EXPECT_EQ(seen.desc.dwFlags, 0xC8u);
    EXPECT_EQ(seen.desc.dwBufferBytes, 0x0FFFFFFFu);
    EXPECT_EQ(seen.desc.dwReserved, 0u);
    ASSERT_EQ(seen.format.size(), sizeof(WAVEFORMATEX));
    WAVEFORMATEX format;
    std::memcpy(&format, seen.format.data(), sizeof format);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
}

TEST_F(DeviceStart, WithoutASoundCardFailsWithInvalidArg) {
    StandInAudioSetDevicePresent(false);
    EXPECT_EQ(StartAudioDevice(), static_cast<HRESULT>(0x80070057u));
    EXPECT_EQ(audioState.audioDevice, nullptr);
    EXPECT_EQ(StandInAudioLiveDevices(), 0);
}

struct StartFailure {
    const char* name;
    StandInAudioCall call;
    HRESULT result;
    bool deviceLeftSet;
};

class DeviceStartFailure : public AudioTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(DeviceStartFailure, ReturnsThePlatformResultAndNeverLeaksADevice) {
    const StartFailure& row = GetParam();
    StandInAudioFailCalls(row.call, row.result, 5);
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(StartAudioDevice(), row.result);
        EXPECT_EQ(audioState.audioDevice != nullptr, row.deviceLeftSet);
        // At most the one device of the last attempt is alive.
        EXPECT_EQ(StandInAudioLiveDevices(), row.deviceLeftSet ? 1 : 0);
        EXPECT_EQ(StandInAudioLiveBuffers(), 0);
    }
    EXPECT_EQ(StartAudioDevice(), 0);
    EXPECT_EQ(StandInAudioLiveDevices(), 1);
}

const StartFailure START_FAILURES[] = {
    {"DirectSoundCreate", StandInAudioCall::DirectSoundCreate, DSERR_NODRIVER, false},
    {"SetCooperativeLevel", StandInAudioCall::SetCooperativeLevel, DSERR_PRIOLEVELNEEDED, true},
    {"ProbeBuffer", StandInAudioCall::CreateSoundBuffer, DSERR_OUTOFMEMORY, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, DeviceStartFailure, ::testing::ValuesIn(START_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStart, ReleaseWithoutADeviceDoesNothing) {
    EXPECT_EQ(ReleaseAudioDevice(), 0);
    EXPECT_TRUE(StandInAudioCallLog().empty());
    ASSERT_EQ(StartAudioDevice(), 0);
    EXPECT_EQ(ReleaseAudioDevice(), 0);
    EXPECT_EQ(audioState.audioDevice, nullptr);
    EXPECT_EQ(ReleaseAudioDevice(), 0);
    EXPECT_EQ(StandInAudioCountCalls(StandInAudioCall::DeviceRelease), 1);
}

TEST_F(DeviceStart, LoadBeforeAStartedDeviceFailsWithoutABuffer) {
    WavShape shape;
    shape.data = Pattern(400);
    const std::string path = WriteWav("early.wav", shape);
    EXPECT_EQ(LoadSlot(0, path.c_str()), E_FAIL);
    EXPECT_EQ(audioState.slotBuffers[0], nullptr);
    EXPECT_EQ(IsSlotPlaying(0), 0);
}

// Fails the first, second, ... call of each kind that a start makes, retrying the start as the
// update cycle does, until no fault is injected any more. Every attempt must end in success or in
// exactly the injected result, and the end state is one device and no buffer.
TEST_F(DeviceStart, FaultSweepEndsInOneDeviceAndNoBuffer) {
    const StandInAudioCall kinds[] = {StandInAudioCall::DirectSoundCreate, StandInAudioCall::SetCooperativeLevel,
                                      StandInAudioCall::CreateSoundBuffer};
    constexpr HRESULT injected = DSERR_GENERIC;
    for (StandInAudioCall kind : kinds) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(kind) << " skip " << skip);
            StandInAudioReset();
            StandInAudioSetManualClock(true);
            StandInAudioFailCalls(kind, injected, 1, skip);
            HRESULT hr = injected;
            for (int attempt = 0; attempt < 3 && hr != 0; ++attempt) {
                hr = StartAudioDevice();
                EXPECT_TRUE(hr == 0 || hr == injected) << hr;
            }
            EXPECT_EQ(hr, 0);
            EXPECT_EQ(StandInAudioLiveDevices(), 1);
            EXPECT_EQ(StandInAudioLiveBuffers(), 0);
            ReleaseAudioDevice();
            EXPECT_EQ(StandInAudioLiveDevices(), 0);
            if (StandInAudioFaultsInjected() == 0) break;
            ASSERT_LT(skip, 5);
        }
    }
}

} // namespace
