// The command word: a variable's value taken apart into a command and a pan.
#include <climits>
#include <cmath>
#include <limits>

#include "engine_fixture.h"

namespace {

struct WordRow {
    double value;
    std::int32_t v;
    std::int32_t command;
    std::int32_t pan;
};

// clang-format off
const WordRow words[] = {
    {1, 1, 1, 0},          {2, 2, 2, 0},          {501, 501, 1, 5},       {-501, -501, 1, -5},
    {102, 102, 2, 1},      {-3, -3, 3, 0},        {-1, -1, 1, 0},         {2.9, 2, 2, 0},
    {-0.7, 0, 0, 0},       {100, 100, 0, 1},      {-100, -100, 0, -1},    {199, 199, 99, 1},
    {0, 0, 0, 0},          {99, 99, 99, 0},       {-99, -99, 99, 0},      {-2001, -2001, 1, -20},
    {10000004, 10000004, 4, 100000},              {2147483647, 2147483647, 47, 21474836},
    {-2147483647, -2147483647, 47, -21474836},    {-2147483648.9, INT_MIN, INT_MIN, INT_MIN / 100},
};
// clang-format on

using CommandWordTest = EngineTest;

TEST_F(CommandWordTest, WorkedExamples) {
    StartPanel("[Config]\nMaxSounds=1\n");
    for (const WordRow& row : words) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(CommandWordFromValue(row.value), row.v);
        gaugeState.panParam = 12345;
        DecodeCommandWord(0, row.v);
        EXPECT_EQ(Slot(0).command, row.command);
        EXPECT_EQ(gaugeState.panParam, row.pan);
    }
}

TEST_F(CommandWordTest, ValuesOutsideTheRangeRunNoCommand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {nan, -nan, inf, -inf, 2147483648.0, -2147483649.0, 1e300, -1e300})
        EXPECT_EQ(CommandWordFromValue(value), INT_MIN) << value;

    // Through the update: such a word leaves the slot and its variable alone.
    WriteWav("Sound/qov/qov_xml_00.wav");
    StartPanel("[Config]\nMaxSounds=1\n");
    for (double value : {nan, inf, 5e9, 199.0, 5.0}) {
        SCOPED_TRACE(value);
        Set(SlotVar(0), value);
        Update();
        EXPECT_EQ(Slot(0).loaded, 0);
        EXPECT_EQ(Buffer(0), nullptr);
        const double after = Var(SlotVar(0));
        EXPECT_TRUE(after == value || (std::isnan(after) && std::isnan(value)));
    }
}

TEST_F(CommandWordTest, EachSlotStartsWithThePanOfItsOwnWord) {
    WriteWav("Sound/qov/qov_xml_00.wav");
    WriteWav("Sound/qov/qov_xml_01.wav");
    StartPanel("[Config]\nMaxSounds=2\n");
    Set(SlotVar(0), -2001); // once, pan -20
    Set(SlotVar(1), 3002);  // loop, pan 30
    Update();
    EXPECT_EQ(BufferState(0).pan, -20);
    EXPECT_EQ(BufferState(1).pan, 30);
    EXPECT_EQ(Slot(1).mode, 2);
}

TEST_F(CommandWordTest, BufferVolumesFromWildValuesAreDefined) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double hundredths;
        LONG buffer;
    };
    const Row rows[] = {{-950.7, -950},  {1000.9, 1000},   {-10000, -10000},
                        {1e30, INT_MAX}, {-1e30, INT_MIN}, {inf, INT_MAX},
                        {-inf, INT_MIN}, {nan, INT_MIN},   {2147483647.5, INT_MAX}};
    for (const Row& row : rows) EXPECT_EQ(VolumeToBuffer(row.hundredths), row.buffer) << row.hundredths;
}

} // namespace
