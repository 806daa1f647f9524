// Shutdown with sounds loaded and playing: the order in which everything is given back.
#include "engine_fixture.h"

namespace {

using EngineShutdownTest = EngineTest;

TEST_F(EngineShutdownTest, LoopingSlotIsStoppedWithoutRewindBeforeItsBufferGoes) {
    WriteWav("Sound/qov/qov_xml_00.wav");
    WriteWav("Sound/qov/qov_xml_01.wav");
    StartPanel("[Config]\nMaxSounds=3\n");
    Set(SlotVar(0), CMD_LOOP);
    Set(SlotVar(1), CMD_PLAY_ONCE);
    Update();
    Set(SlotVar(1), CMD_STOP);
    Update();
    const int loop = StandInAudioBufferId(Buffer(0));
    const int idle = StandInAudioBufferId(Buffer(1));
    const int device = StandInAudioDeviceId(audioState.audioDevice);
    StandInAudioClearCallLog();

    ModuleDeinit();

    std::vector<std::pair<StandInAudioCall, int>> calls;
    for (const auto& e : StandInAudioCallLog())
        if (e.call != StandInAudioCall::GetStatus) calls.emplace_back(e.call, e.object);
    const std::vector<std::pair<StandInAudioCall, int>> expected = {
        {StandInAudioCall::Stop, loop},
        {StandInAudioCall::BufferRelease, loop},
        {StandInAudioCall::BufferRelease, idle},
        {StandInAudioCall::DeviceRelease, device},
    };
    EXPECT_EQ(calls, expected); // no rewind, no stop of the idle slot, buffers before the device
    EXPECT_EQ(StandInAudioLiveBuffers(), 0);
    EXPECT_EQ(StandInAudioLiveDevices(), 0);
    EXPECT_EQ(gaugeState.deviceStatus, 777);
    EXPECT_EQ(gaugeState.slotTable, nullptr);
    EXPECT_EQ(gaugeState.configLoaded, 1);
    for (int i = 0; i < AUDIO_SLOT_COUNT; ++i) {
        EXPECT_EQ(audioState.slotBuffers[i], nullptr);
        EXPECT_EQ(audioState.slotWaves[i], nullptr);
    }
}

TEST_F(EngineShutdownTest, ModuleInitialisedAgainPlaysAgain) {
    WriteWav("Sound/qov/qov_xml_00.wav");
    StartPanel("[Config]\nMaxSounds=1\n");
    Set(SlotVar(0), CMD_LOOP);
    Update();
    ModuleDeinit();

    // The host initialises the module again without unloading it.
    Linkage.ModuleInit();
    SoundGaugeCallback(&placement, PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
    Update(); // no install this time: the update rebuilds the table from the same file
    ASSERT_NE(gaugeState.slotTable, nullptr);
    EXPECT_EQ(gaugeState.soundCount, 1);
    EXPECT_EQ(gaugeState.deviceStatus, 0);
    EXPECT_TRUE(Playing(0)); // the variable still holds its 2
}

} // namespace
