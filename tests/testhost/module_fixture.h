// Puts the statically linked module back into its just-loaded state around each test, with the
// test host installed in ImportTable, and runs each test in a fresh temporary folder so that the
// module's relative paths (./Gauges/..., ./Sound/...) resolve inside it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_device.h"
#include "config/gauge_state.h"
#include "module/gauge_module.h"
#include "standin/standin.h"
#include "test_host.h"

class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        previousDir = std::filesystem::current_path();
        workDir = std::filesystem::temp_directory_path() /
                  ("sg_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        std::filesystem::current_path(workDir);
        ResetModule();
    }

    void TearDown() override {
        ResetModule();
        // Whatever a test did, the shutdown gave everything back.
        EXPECT_EQ(StandInAudioLiveBuffers(), 0);
        EXPECT_EQ(StandInAudioLiveDevices(), 0);
        EXPECT_EQ(StandInOpenFileHandles(), 0);
        EXPECT_EQ(StandInOpenMmioHandles(), 0);
        std::filesystem::current_path(previousDir);
        std::error_code ignored;
        std::filesystem::remove_all(workDir, ignored);
    }

    static void ResetModule() {
        testhost::Install(&ImportTable);
        ModuleDeinit(); // frees whatever an earlier test left
        gaugeState = GaugeState{};
        audioState = AudioState{};
        testhost::Reset();
        testhost::Install(&ImportTable);
        StandInAudioReset();
        StandInAudioSetDevicePresent(true);
        StandInAudioSetManualClock(true); // a one-shot ends when the test renders past its end
    }

    // Writes a file below the test's folder, creating its directories.
    static void WriteFile(const std::string& relativePath, const std::string& content) {
        std::filesystem::path path(relativePath);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    static void WriteIni(const std::string& content) { WriteFile("Gauges/qov_xml_sound.ini", content); }

    std::filesystem::path previousDir;
    std::filesystem::path workDir;
    static inline int counter = 0;
};
