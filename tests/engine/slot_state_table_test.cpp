// Every slot state meeting every command: one row per cell, checking the slot's fields, its
// buffer, its variable, the volume variable and whether a start reported its volume.
#include <string>

#include "engine_fixture.h"

namespace {

enum class SlotState { Unloaded, Idle, PlayingOnce, Looping, Ended, Halted };

const char* Name(SlotState s) {
    switch (s) {
    case SlotState::Unloaded:
        return "Unloaded";
    case SlotState::Idle:
        return "Idle";
    case SlotState::PlayingOnce:
        return "PlayingOnce";
    case SlotState::Looping:
        return "Looping";
    case SlotState::Ended:
        return "Ended";
    case SlotState::Halted:
        return "Halted";
    }
    return "?";
}

struct Cell {
    SlotState state;
    int command;
    // After the update:
    int loaded, started, mode;
    bool playing;
    double slotVar;
    double volumeVar;  // -1: no request pending; set-volume cells ask for 50 %
    bool volumePlayed; // a start wrote "qov_volume_played"
    LONG bufferVolume; // checked when the slot has a buffer
};

constexpr double NONE = -1.0;
constexpr LONG FULL = 0;
constexpr LONG HALF = -5000; // a request of 50 %

// clang-format off
const Cell cells[] = {
    {SlotState::Unloaded,    CMD_STOP,          0, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Unloaded,    CMD_PLAY_ONCE,     1, 1, 1, true,  1, NONE, true,  FULL},
    {SlotState::Unloaded,    CMD_LOOP,          1, 1, 2, true,  2, NONE, true,  FULL},
    {SlotState::Unloaded,    CMD_SET_VOLUME,    1, 0, 0, false, 0, NONE, false, HALF},
    {SlotState::Unloaded,    CMD_REPORT_VOLUME, 1, 0, 0, false, 0, 100,  false, FULL},
    {SlotState::Idle,        CMD_STOP,          1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Idle,        CMD_PLAY_ONCE,     1, 1, 1, true,  1, NONE, true,  FULL},
    {SlotState::Idle,        CMD_LOOP,          1, 1, 2, true,  2, NONE, true,  FULL},
    {SlotState::Idle,        CMD_SET_VOLUME,    1, 0, 0, false, 0, NONE, false, HALF},
    {SlotState::Idle,        CMD_REPORT_VOLUME, 1, 0, 0, false, 0, 100,  false, FULL},
    {SlotState::PlayingOnce, CMD_STOP,          1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::PlayingOnce, CMD_PLAY_ONCE,     1, 1, 1, true,  1, NONE, false, FULL},
    {SlotState::PlayingOnce, CMD_LOOP,          1, 1, 1, true,  2, NONE, false, FULL},
    {SlotState::PlayingOnce, CMD_SET_VOLUME,    1, 1, 1, true,  1, NONE, false, HALF},
    {SlotState::PlayingOnce, CMD_REPORT_VOLUME, 1, 1, 1, true,  1, 100,  false, FULL},
    {SlotState::Looping,     CMD_STOP,          1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Looping,     CMD_PLAY_ONCE,     1, 1, 2, true,  2, NONE, false, FULL},
    {SlotState::Looping,     CMD_LOOP,          1, 1, 2, true,  2, NONE, false, FULL},
    {SlotState::Looping,     CMD_SET_VOLUME,    1, 1, 2, true,  2, NONE, false, HALF},
    {SlotState::Looping,     CMD_REPORT_VOLUME, 1, 1, 2, true,  2, 100,  false, FULL},
    {SlotState::Ended,       CMD_STOP,          1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Ended,       CMD_PLAY_ONCE,     1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Ended,       CMD_LOOP,          1, 1, 2, true,  2, NONE, true,  FULL},
    {SlotState::Ended,       CMD_SET_VOLUME,    1, 1, 1, false, 1, NONE, false, HALF},
    {SlotState::Ended,       CMD_REPORT_VOLUME, 1, 1, 1, false, 1, 100,  false, FULL},
    {SlotState::Halted,      CMD_STOP,          1, 0, 0, false, 0, NONE, false, FULL},
    {SlotState::Halted,      CMD_PLAY_ONCE,     1, 1, 1, true,  1, NONE, true,  FULL},
    {SlotState::Halted,      CMD_LOOP,          1, 1, 2, true,  2, NONE, true,  FULL},
    {SlotState::Halted,      CMD_SET_VOLUME,    1, 0, 2, false, 2, NONE, false, HALF},
    {SlotState::Halted,      CMD_REPORT_VOLUME, 1, 0, 2, false, 2, 100,  false, FULL},
};
// clang-format on

class SlotStateTable : public EngineTest, public testing::WithParamInterface<Cell> {
protected:
    void Enter(SlotState state) {
        const std::string var = SlotVar(0);
        switch (state) {
        case SlotState::Unloaded:
            break;
        case SlotState::Idle:
            Set(var, CMD_PLAY_ONCE);
            Update();
            Set(var, CMD_STOP);
            Update();
            break;
        case SlotState::PlayingOnce:
            Set(var, CMD_PLAY_ONCE);
            Update();
            break;
        case SlotState::Looping:
            Set(var, CMD_LOOP);
            Update();
            break;
        case SlotState::Ended:
            Set(var, CMD_PLAY_ONCE);
            Update();
            RenderPastOneShot();
            break;
        case SlotState::Halted:
            Set(var, CMD_LOOP);
            Update();
            Set("qov_stop_sounds", 1);
            Update();
            break;
        }
    }

    struct Fields {
        int loaded, started, mode;
        bool playing;
    };
    static Fields Expected(SlotState state) {
        switch (state) {
        case SlotState::Unloaded:
            return {0, 0, 0, false};
        case SlotState::Idle:
            return {1, 0, 0, false};
        case SlotState::PlayingOnce:
            return {1, 1, 1, true};
        case SlotState::Looping:
            return {1, 1, 2, true};
        case SlotState::Ended:
            return {1, 1, 1, false};
        case SlotState::Halted:
            return {1, 0, 2, false};
        }
        return {};
    }
};

TEST_P(SlotStateTable, CommandMeetsState) {
    const Cell& cell = GetParam();
    WriteWav("Sound/qov/qov_xml_00.wav");
    StartPanel("[Config]\nMaxSounds=1\n");
    Enter(cell.state);

    const Fields before = Expected(cell.state);
    ASSERT_EQ(Slot(0).loaded, before.loaded);
    ASSERT_EQ(Slot(0).started, before.started);
    ASSERT_EQ(Slot(0).mode, before.mode);
    ASSERT_EQ(Playing(0), before.playing);

    Set("qov_xml_sound_volume", cell.command == CMD_SET_VOLUME ? 50.0 : -1.0);
    Set(SlotVar(0), cell.command);
    testhost::ClearCalls();
    Update();

    EXPECT_EQ(Slot(0).loaded, cell.loaded);
    EXPECT_EQ(Slot(0).started, cell.started);
    EXPECT_EQ(Slot(0).mode, cell.mode);
    EXPECT_EQ(Playing(0), cell.playing);
    EXPECT_EQ(Var(SlotVar(0)), cell.slotVar);
    EXPECT_EQ(Var("qov_xml_sound_volume"), cell.volumeVar);
    bool volumePlayedWritten = false;
    for (const auto& call : testhost::CallsOf("set_named_variable_value"))
        volumePlayedWritten |= call.name == "qov_volume_played";
    EXPECT_EQ(volumePlayedWritten, cell.volumePlayed);
    if (cell.volumePlayed) {
        EXPECT_EQ(Var("qov_volume_played"), 100.0);
    }
    if (cell.loaded == 1) {
        ASSERT_NE(Buffer(0), nullptr);
        EXPECT_EQ(BufferVolume(0), cell.bufferVolume);
    } else {
        EXPECT_EQ(Buffer(0), nullptr);
    }
    if (cell.command == CMD_STOP && cell.state != SlotState::Unloaded) {
        EXPECT_EQ(BufferState(0).playPosition, 0u); // stopped and rewound
    }
}

std::string CellName(const testing::TestParamInfo<Cell>& info) {
    static const char* commands[] = {"Stop", "PlayOnce", "Loop", "SetVolume", "ReportVolume"};
    return std::string(Name(info.param.state)) + "_" + commands[info.param.command];
}

INSTANTIATE_TEST_SUITE_P(AllCells, SlotStateTable, testing::ValuesIn(cells), CellName);

} // namespace
