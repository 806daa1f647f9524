// The configuration load: defaults, the conversions of the file's texts, the bindings of the
// variables and the order of the host calls.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_loader.h"
#include "module_fixture.h"

namespace {

using ConfigTest = ModuleTest;

// Indexes the shared slot table directly, without a bounds check; index soundCount holds the
// stop-all entry, as the zero-slot and MaxSounds tests expect.
SoundSlot& Slot(int i) { return gaugeState.slotTable[i]; }

// An empty parameter makes the loader use its default ini path, and no file exists there. Every
// setting then keeps its default: 100 slots whose wave paths and variable names carry the
// two-digit index, volume 0 and loadIndex -1.
TEST_F(ConfigTest, NoFileGivesHundredDefaultSlots) {
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    EXPECT_EQ(gaugeState.configLoaded, 1);
    EXPECT_STREQ(gaugeState.iniPath, "./Gauges/qov_xml_sound.ini");
    EXPECT_EQ(gaugeState.soundCount, 100);
    EXPECT_STREQ(gaugeState.maxSoundsText, "100");
    EXPECT_EQ(gaugeState.errorFlag, 0);
    EXPECT_EQ(gaugeState.resetVolumeVar, 1);
    EXPECT_STREQ(gaugeState.volumeVarName, "qov_xml_sound_volume");
    EXPECT_EQ(gaugeState.loadIndex, -1);
    EXPECT_STREQ(Slot(0).wavePath, "./Sound/qov/qov_xml_00.wav");
    EXPECT_STREQ(Slot(0).varName, "qov_xml_id_00");
    EXPECT_STREQ(Slot(9).wavePath, "./Sound/qov/qov_xml_09.wav");
    EXPECT_STREQ(Slot(10).varName, "qov_xml_id_10");
    EXPECT_STREQ(Slot(99).wavePath, "./Sound/qov/qov_xml_99.wav");
    EXPECT_STREQ(Slot(99).varName, "qov_xml_id_99");
    EXPECT_EQ(Slot(0).volume, 0.0f);
    EXPECT_STREQ(StopAllEntry().varName, "qov_stop_sounds");
    EXPECT_NE(StopAllEntry().varId, 0);
    // Comparing with testhost's ids shows each name was bound through the host, not merely stored.
    EXPECT_EQ(Slot(42).varId, testhost::IdOf("qov_xml_id_42"));
    EXPECT_EQ(gaugeState.volumeVarId, testhost::IdOf("qov_xml_sound_volume"));
}

// With MaxSounds=3 the slots are 0 to 2 and the stop-all entry is 3. The loop includes index 3, so
// the stop-all entry must also be zeroed apart from its name.
TEST_F(ConfigTest, FreshTableHoldsOnlyNamesAndIds) {
    WriteIni("[Config]\nMaxSounds=3\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot(i).loaded, 0);
        EXPECT_EQ(Slot(i).started, 0);
        EXPECT_EQ(Slot(i).command, 0);
        EXPECT_EQ(Slot(i).mode, 0);
        EXPECT_NE(Slot(i).varName[0], '\0');
    }
    // The stop-all entry gets only a variable name, never a wave path or a volume.
    EXPECT_EQ(StopAllEntry().wavePath[0], '\0');
    EXPECT_EQ(StopAllEntry().volume, 0.0f);
}

// The lower-case section and key still yield two slots, so the lookup ignores case. The file
// written under a forward slash must be found through the backslash path, and iniPath keeps the
// text exactly as given.
TEST_F(ConfigTest, ParameterStringNamesTheFile) {
    WriteFile("my cfg/Sound.INI", "[config]\nmaxsounds=2\n");
    LoadConfiguration("my cfg\\Sound.INI", BindingRule::RegisterThenCheck);
    EXPECT_STREQ(gaugeState.iniPath, "my cfg\\Sound.INI");
    EXPECT_EQ(gaugeState.soundCount, 2);
}

// 200 characters plus prefix and suffix exceed the buffer, so iniPath holds only the first
// INI_PATH_CHARS of them. No file has that name, so the defaults apply.
TEST_F(ConfigTest, OverlongParameterStringIsCutToCapacity) {
    const std::string longPath = "./" + std::string(200, 'a') + ".ini";
    LoadConfiguration(longPath.c_str(), BindingRule::RegisterThenCheck);
    EXPECT_EQ(std::strlen(gaugeState.iniPath), static_cast<std::size_t>(INI_PATH_CHARS));
    EXPECT_EQ(std::string(gaugeState.iniPath), longPath.substr(0, INI_PATH_CHARS));
    EXPECT_EQ(gaugeState.soundCount, 100); // no such file: defaults
}

// The text column is the raw value kept in maxSoundsText, cut to four characters, with surrounding
// blanks and quotes removed. The count is its leading integer, with anything over 100 replaced by
// 100 and negatives by 0. For example, "12345" is kept as "1234", which exceeds 100 and gives 100,
// while "7x" gives 7. Without the key the text reads "100".
TEST_F(ConfigTest, MaxSoundsValues) {
    struct Row {
        const char* ini;
        const char* text;
        int count;
    };
    const Row rows[] = {
        {"MaxSounds=150\n", "150", 100}, {"MaxSounds=12345\n", "1234", 100}, {"MaxSounds=0042\n", "0042", 42},
        {"MaxSounds=7x\n", "7x", 7},     {"MaxSounds=0\n", "0", 0},          {"MaxSounds=abc\n", "abc", 0},
        {"MaxSounds=\n", "", 0},         {"Other=1\n", "100", 100},          {"MaxSounds=-5\n", "-5", 0},
        {"MaxSounds= 12 \n", "12", 12},  {"MaxSounds=+9\n", "+9", 9},        {"MaxSounds=100\n", "100", 100},
        {"MaxSounds=101\n", "101", 100}, {"MaxSounds=\"5\"\n", "5", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ini);
        // A second load in the same module reads nothing, so each row needs a fresh module state.
        ResetModule();
        WriteIni(std::string("[Config]\n") + row.ini);
        LoadConfiguration("", BindingRule::RegisterThenCheck);
        EXPECT_STREQ(gaugeState.maxSoundsText, row.text);
        EXPECT_EQ(gaugeState.soundCount, row.count);
        // The stop-all entry always follows the slots and is bound.
        EXPECT_STREQ(gaugeState.slotTable[row.count].varName, "qov_stop_sounds");
        EXPECT_NE(gaugeState.slotTable[row.count].varId, 0);
    }
}

// ErrorFlag keeps only the value -1, and any other number or text gives 0. ResetVolumeVar takes
// any integer, and only an empty value falls back to 1.
TEST_F(ConfigTest, ErrorFlagAndResetVolumeVar) {
    struct Row {
        const char* ini;
        int errorFlag;
        int resetVolumeVar;
    };
    const Row rows[] = {
        {"ErrorFlag=-1\n", -1, 1},   {"ErrorFlag=1\n", 0, 1},      {"ErrorFlag=abc\n", 0, 1},
        {"ErrorFlag=-2\n", 0, 1},    {"ResetVolumeVar=0\n", 0, 0}, {"ResetVolumeVar=5\n", 0, 5},
        {"ResetVolumeVar=\n", 0, 1}, {"ErrorFlag= -1 \n", -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ini);
        ResetModule();
        // One slot keeps each row's table small; only the two settings under test vary.
        WriteIni(std::string("[Config]\nMaxSounds=1\n") + row.ini);
        LoadConfiguration("", BindingRule::RegisterThenCheck);
        EXPECT_EQ(gaugeState.errorFlag, row.errorFlag);
        EXPECT_EQ(gaugeState.resetVolumeVar, row.resetVolumeVar);
    }
}

// SplitSoundEntry takes the text before the first comma as the path, without trimming it. The
// number after the comma is a percentage p, and the volume is (p - 100) * 100. For example, 90
// gives -1000 and 110 gives 1000. An empty or non-numeric percentage counts as 0 and gives -10000,
// and no comma leaves the volume at 0. Anything after a second comma is ignored.
TEST_F(ConfigTest, SoundsEntries) {
    struct Row {
        const char* entry;
        const char* path;
        float volume;
    };
    const Row rows[] = {
        {"bell.wav", "bell.wav", 0.0f},
        {"bell.wav,90", "bell.wav", -1000.0f},
        {"bell.wav,", "bell.wav", -10000.0f},
        {"bell.wav,110", "bell.wav", 1000.0f},
        {"bell.wav,90,60", "bell.wav", -1000.0f},
        {",90", "", -1000.0f},
        {"bell.wav ,80", "bell.wav ", -2000.0f},
        {"bell.wav, 90.5", "bell.wav", -950.0f},
        {"bell.wav,abc", "bell.wav", -10000.0f},
        {"bell.wav,0", "bell.wav", -10000.0f},
        {"bell.wav,-50", "bell.wav", -15000.0f},
        {"bell.wav,.5", "bell.wav", -9950.0f},
        {"bell.wav,+20", "bell.wav", -8000.0f},
        {"bell.wav,33.3", "bell.wav", static_cast<float>(static_cast<float>(33.3 - 100.0) * 100.0f)},
        {"a\\b c.wav,100", "a\\b c.wav", 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        // The junk path and odd volume show that both outputs are always written.
        char path[SLOT_TEXT_CHARS + 1] = "junk";
        float volume = 12345.0f;
        SplitSoundEntry(row.entry, path, sizeof path, volume);
        EXPECT_STREQ(path, row.path);
        EXPECT_EQ(volume, row.volume);
    }
}

// The percentage is not clamped: NaN passes through, 1e30 gives about 1e32, and 1e300 overflows
// float to infinity.
TEST_F(ConfigTest, WildPercentagesGiveDefinedVolumes) {
    char path[SLOT_TEXT_CHARS + 1];
    float volume = 0.0f;
    SplitSoundEntry("x.wav,nan", path, sizeof path, volume);
    EXPECT_TRUE(std::isnan(volume));
    SplitSoundEntry("x.wav,1e30", path, sizeof path, volume);
    EXPECT_GT(volume, 1e31f);
    SplitSoundEntry("x.wav,1e300", path, sizeof path, volume);
    EXPECT_TRUE(std::isinf(volume));
    SplitSoundEntry("x.wav,-inf", path, sizeof path, volume);
    EXPECT_TRUE(std::isinf(volume) && volume < 0);
}

// Only two-digit keys count. "Sound1" is ignored, and the empty "Sound01=" keeps slot 1's default
// path. ",50" is not empty, so it replaces slot 2's path with an empty one and sets -5000. The
// empty Lvar02 keeps the default name.
TEST_F(ConfigTest, SoundAndVariableEntriesFromTheFile) {
    WriteIni("[Config]\nMaxSounds=4\nVolumeVar=my_volume\nLvarStop=my_stop\n"
             "[Sounds]\nSound03=bell.wav,90\nSound02=,50\nSound1=never.wav\nSound01=\n"
             "[LVars]\nLvar03=bell_var\nLvar02=\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    EXPECT_STREQ(Slot(3).wavePath, "bell.wav");
    EXPECT_EQ(Slot(3).volume, -1000.0f);
    EXPECT_STREQ(Slot(3).varName, "bell_var");
    EXPECT_STREQ(Slot(2).wavePath, "");
    EXPECT_EQ(Slot(2).volume, -5000.0f);
    EXPECT_STREQ(Slot(2).varName, "qov_xml_id_02");
    EXPECT_STREQ(Slot(1).wavePath, "./Sound/qov/qov_xml_01.wav"); // one-digit keys are never read
    EXPECT_STREQ(Slot(0).wavePath, "./Sound/qov/qov_xml_00.wav");
    EXPECT_STREQ(gaugeState.volumeVarName, "my_volume");
    EXPECT_STREQ(StopAllEntry().varName, "my_stop");
}

// An empty value for any of the three names falls back to that name's default, the same as a
// missing key.
TEST_F(ConfigTest, EmptyNamesTakeTheirDefaults) {
    WriteIni("[Config]\nMaxSounds=1\nVolumeVar=\nLvarStop=\n[LVars]\nLvar00=\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    EXPECT_STREQ(gaugeState.volumeVarName, "qov_xml_sound_volume");
    EXPECT_STREQ(StopAllEntry().varName, "qov_stop_sounds");
    EXPECT_STREQ(Slot(0).varName, "qov_xml_id_00");
}

// volumeVarName keeps 129 characters, while the stop name, wave path and slot name keep 127 each.
// The sound entry is cut before it is split, so its ",50" is lost and the volume stays 0.
TEST_F(ConfigTest, OverlongValuesAreCutToTheirCapacities) {
    const std::string v200(200, 'v');
    WriteIni("[Config]\nMaxSounds=1\nVolumeVar=" + v200 + "\nLvarStop=" + v200 + "\n[Sounds]\nSound00=" + v200 +
             ",50\n[LVars]\nLvar00=" + v200 + "\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    EXPECT_EQ(std::string(gaugeState.volumeVarName), v200.substr(0, 129));
    EXPECT_EQ(std::string(StopAllEntry().varName), v200.substr(0, 127));
    EXPECT_EQ(std::string(Slot(0).wavePath), v200.substr(0, 127)); // the comma was cut away
    EXPECT_EQ(Slot(0).volume, 0.0f);
    EXPECT_EQ(std::string(Slot(0).varName), v200.substr(0, 127));
}

// The volume variable is registered once with no check. Then the slots are bound from the highest
// index down to 0, each with register followed by check, and the stop-all entry comes last.
// Sound02 and Sound05 lie beyond MaxSounds and cause no calls.
TEST_F(ConfigTest, HostCallsComeInTheirFixedOrder) {
    WriteIni("[Config]\nMaxSounds=2\n[Sounds]\nSound00=a.wav\nSound01=b.wav\nSound02=c.wav\nSound05=f.wav\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    const std::vector<std::string> expected = {
        "register_named_variable qov_xml_sound_volume", "register_named_variable qov_xml_id_01",
        "check_named_variable qov_xml_id_01",           "register_named_variable qov_xml_id_00",
        "check_named_variable qov_xml_id_00",           "register_named_variable qov_stop_sounds",
        "check_named_variable qov_stop_sounds",
    };
    EXPECT_EQ(testhost::CallTrace(), expected);
    EXPECT_STREQ(Slot(1).wavePath, "b.wav");
}

// CheckThenRegister checks each slot and stop-all name first and registers it only when the host
// does not know it. The volume variable is still registered directly.
TEST_F(ConfigTest, CheckThenRegisterRegistersOnlyUnknownNames) {
    WriteIni("[Config]\nMaxSounds=2\n");
    testhost::SetValue("qov_xml_id_01", 0.0); // the host already knows this one
    LoadConfiguration("", BindingRule::CheckThenRegister);
    const std::vector<std::string> expected = {
        "register_named_variable qov_xml_sound_volume", "check_named_variable qov_xml_id_01",
        "check_named_variable qov_xml_id_00",           "register_named_variable qov_xml_id_00",
        "check_named_variable qov_stop_sounds",         "register_named_variable qov_stop_sounds",
    };
    EXPECT_EQ(testhost::CallTrace(), expected);
    EXPECT_EQ(Slot(1).varId, testhost::IdOf("qov_xml_id_01"));
    EXPECT_EQ(Slot(0).varId, testhost::IdOf("qov_xml_id_00"));
}

// configLoaded makes a later call return at once, whatever the rule or file. There are no host
// calls, and the table pointer and count stay unchanged.
TEST_F(ConfigTest, SecondLoadReadsNothing) {
    WriteIni("[Config]\nMaxSounds=2\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    SoundSlot* table = gaugeState.slotTable;
    WriteIni("[Config]\nMaxSounds=5\n");
    testhost::ClearCalls();
    LoadConfiguration("", BindingRule::CheckThenRegister);
    EXPECT_TRUE(testhost::Calls().empty());
    EXPECT_EQ(gaugeState.slotTable, table);
    EXPECT_EQ(gaugeState.soundCount, 2);
}

// Even with no slots the table exists, because its stop-all entry at index 0 must still be bound.
TEST_F(ConfigTest, ZeroSlotsStillBindTheStopAllVariable) {
    WriteIni("[Config]\nMaxSounds=0\n");
    LoadConfiguration("", BindingRule::RegisterThenCheck);
    EXPECT_EQ(gaugeState.soundCount, 0);
    EXPECT_STREQ(gaugeState.slotTable[0].varName, "qov_stop_sounds");
    EXPECT_EQ(gaugeState.slotTable[0].varId, testhost::IdOf("qov_stop_sounds"));
}

// The example file's volumes of -2000 and -4000 correspond to 80 and 60 percent, and slot 1 either
// has no percentage or 100.
TEST_F(ConfigTest, ExampleFileOfTheReadmeLoads) {
    LoadConfiguration(SG_EXAMPLES_DIR "/qov_xml_sound.ini", BindingRule::RegisterThenCheck);
    EXPECT_EQ(gaugeState.soundCount, 4);
    EXPECT_STREQ(gaugeState.volumeVarName, "demo_sound_volume");
    EXPECT_STREQ(StopAllEntry().varName, "demo_stop_sounds");
    EXPECT_STREQ(Slot(0).wavePath, "./Sound/demo/engine_loop.wav");
    EXPECT_EQ(Slot(0).volume, -2000.0f);
    EXPECT_STREQ(Slot(3).varName, "demo_gear_sound");
    EXPECT_EQ(Slot(3).volume, -4000.0f);
    EXPECT_EQ(Slot(1).volume, 0.0f);
}

// FormatIndexText writes the index as two zero-padded digits. The buffer is prefilled, so the
// expected text also shows termination right after those digits.
TEST_F(ConfigTest, IndexTexts) {
    const std::pair<int, const char*> rows[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {99, "99"}};
    for (const auto& [index, text] : rows) {
        char buffer[6] = "xxxxx";
        FormatIndexText(index, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, text);
    }
}

} // namespace
