// Stop-all and muting: by the simulator's sound switch and by a frame value that holds still.
#include <limits>

#include "engine_fixture.h"

namespace {

class StopMuteTest : public EngineTest {
protected:
    // Three slots with WAV files, two of them playing (a one-shot and a loop), one idle.
    void ThreeLoadedTwoPlaying() {
        for (int i = 0; i < 3; ++i) WriteWav("Sound/qov/qov_xml_0" + std::to_string(i) + ".wav");
        StartPanel("[Config]\nMaxSounds=4\n[Sounds]\nSound02=./Sound/qov/qov_xml_02.wav,50\n");
        Set(SlotVar(0), CMD_PLAY_ONCE);
        Set(SlotVar(1), CMD_LOOP);
        Set(SlotVar(2), CMD_PLAY_ONCE);
        Update();
        Set(SlotVar(2), CMD_STOP);
        Update();
        Set(SlotVar(2), 57); // a word that runs nothing: its value must survive a stop-all
        ASSERT_TRUE(Playing(0) && Playing(1) && !Playing(2));
    }
};

TEST_F(StopMuteTest, StopAllStopsAndRewindsThePlayingSlots) {
    ThreeLoadedTwoPlaying();
    Render(1000);
    Set(SlotVar(3), 2); // slot 3 has no WAV file: not loaded, its variable is left alone
    Update();
    Set(SlotVar(3), 4321);
    Set("qov_stop_sounds", 1);
    Update();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Playing(i));
        EXPECT_EQ(BufferState(i).playPosition, 0u);
        EXPECT_EQ(Var(SlotVar(i)), 0.0);
        EXPECT_EQ(Slot(i).started, 0);
    }
    EXPECT_EQ(Slot(0).mode, 1); // halted: the mode stays until the 0 runs a stop
    EXPECT_EQ(Slot(1).mode, 2);
    EXPECT_EQ(Var(SlotVar(2)), 57.0);
    EXPECT_EQ(Var(SlotVar(3)), 4321.0);
    EXPECT_EQ(Var("qov_stop_sounds"), 0.0);
    Update();
    EXPECT_EQ(Slot(1).mode, 0);
    EXPECT_FALSE(Playing(1)); // the loop does not come back
}

TEST_F(StopMuteTest, StopAllAtZeroOrBelowDoesNothing) {
    ThreeLoadedTwoPlaying();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double value : {0.0, -1.0, -0.5, nan}) {
        SCOPED_TRACE(value);
        Set("qov_stop_sounds", value);
        Update();
        EXPECT_TRUE(Playing(1));
        const double after = Var("qov_stop_sounds");
        EXPECT_TRUE(after == value || (after != after && value != value));
    }
}

TEST_F(StopMuteTest, SoundStartedInTheSameUpdateIsStoppedToo) {
    WriteWav("Sound/qov/qov_xml_00.wav");
    StartPanel("[Config]\nMaxSounds=1\n");
    Set(SlotVar(0), CMD_LOOP);
    Set("qov_stop_sounds", 1);
    Update();
    EXPECT_FALSE(Playing(0));
    EXPECT_EQ(Var(SlotVar(0)), 0.0);
    Update();
    EXPECT_FALSE(Playing(0));
}

TEST_F(StopMuteTest, SoundSwitchedOffMutesEveryLoadedSlot) {
    ThreeLoadedTwoPlaying();
    SoundKeyHandler(KEY_SOUND_OFF, 0, nullptr);
    Update();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BufferVolume(i), MUTE_VOLUME) << i;
    EXPECT_TRUE(Playing(1)); // sounds go on, silent

    // A slot loaded during the mute gets its own volume and is heard.
    WriteWav("Sound/qov/qov_xml_03.wav");
    Set(SlotVar(3), CMD_PLAY_ONCE);
    Update();
    EXPECT_EQ(BufferVolume(3), 0);
    // A start with a request is heard at the requested volume; one without stays silent.
    Set("qov_xml_sound_volume", 70);
    Set(SlotVar(2), CMD_PLAY_ONCE);
    Update();
    EXPECT_EQ(BufferVolume(2), -3000);
    Set(SlotVar(1), CMD_STOP);
    Update();
    Set(SlotVar(1), CMD_LOOP);
    Update();
    EXPECT_EQ(BufferVolume(1), MUTE_VOLUME);
    EXPECT_EQ(Var("qov_volume_played"), 0.0);

    SoundKeyHandler(KEY_SOUND_ON, 0, nullptr);
    Update();
    EXPECT_EQ(BufferVolume(0), 0);
    EXPECT_EQ(BufferVolume(1), 0);
    EXPECT_EQ(BufferVolume(2), -3000); // the request taken during the mute is its volume now
    EXPECT_EQ(gaugeState.muted, 0);
}

TEST_F(StopMuteTest, FrameValueHeldStillMutesUntilItMovesAgain) {
    ThreeLoadedTwoPlaying();
    Update(false);
    EXPECT_EQ(gaugeState.muted, 1);
    EXPECT_EQ(BufferVolume(1), MUTE_VOLUME);
    Update(false);
    EXPECT_EQ(gaugeState.muted, 1);
    Update();
    EXPECT_EQ(gaugeState.muted, 0);
    EXPECT_EQ(BufferVolume(1), 0);
    EXPECT_EQ(BufferVolume(2), -5000); // each slot gets its own volume back
}

TEST_F(StopMuteTest, FirstMuteCheckWithFrameValueZeroMutes) {
    WriteWav("Sound/qov/qov_xml_00.wav");
    StartPanel("[Config]\nMaxSounds=1\n");
    Set(SlotVar(0), CMD_LOOP);
    testhost::SetToken604(0.0);
    Update(false);
    EXPECT_EQ(gaugeState.muted, 1);
}

TEST_F(StopMuteTest, FrameValueThatIsNotANumberNeverMutes) {
    StartPanel("[Config]\nMaxSounds=1\n");
    testhost::SetToken604(std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 3; ++i) {
        Update(false);
        EXPECT_EQ(gaugeState.muted, 0);
    }
}

TEST_F(StopMuteTest, MutedFromTheFirstUpdateUntilTheSoundIsOn) {
    // No connect: soundOn stays 0, as before the simulator reports its sound state.
    WriteWav("Sound/qov/qov_xml_00.wav");
    WriteIni("[Config]\nMaxSounds=1\n");
    SoundGaugeCallback(&placement, PANEL_SERVICE_POST_INSTALL, 0);
    Set("qov_xml_sound_volume", -1); // no request (a new host variable holds 0, a request of 0 %)
    Set(SlotVar(0), CMD_LOOP);
    Update();
    Update();
    EXPECT_EQ(gaugeState.muted, 1);
    EXPECT_EQ(BufferVolume(0), MUTE_VOLUME);
    SoundKeyHandler(KEY_SOUND_SET, 1, nullptr);
    Update();
    EXPECT_EQ(BufferVolume(0), 0);
}

} // namespace
