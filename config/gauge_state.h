// GaugeState: all module-wide state of the sound gauge, one record per loaded module, with the
// slot table it owns. Every subsystem reads and writes these fields directly.
#pragma once

#include <cstdint>

#include "host/gauge_abi.h"
#include "platform/types.h"

// Text capacities, in characters; each field has one more byte for the terminator.
constexpr int INI_PATH_CHARS = 129;
constexpr int MAX_SOUNDS_CHARS = 4;
constexpr int VOLUME_VAR_CHARS = 129;
constexpr int SLOT_TEXT_CHARS = 131;

constexpr std::int32_t MAX_SOUND_SLOTS = 100;
constexpr std::int32_t DEVICE_NOT_STARTED = 777;

struct SoundSlot {
    std::int32_t loaded;
    std::int32_t started;
    std::int32_t command;
    std::int32_t mode; // 0 idle, 1 playing once, 2 looping
    float volume;      // hundredths of a decibel
    ID varId;
    char wavePath[SLOT_TEXT_CHARS + 1];
    char varName[SLOT_TEXT_CHARS + 1];
};

// soundCount sound slots followed by the stop-all entry, as one zeroed block.
using SlotTable = SoundSlot*;

struct GaugeState {
    // Configuration
    std::int32_t configLoaded = 0;
    char iniPath[INI_PATH_CHARS + 1] = "";
    char maxSoundsText[MAX_SOUNDS_CHARS + 1] = "100";
    std::int32_t soundCount = MAX_SOUND_SLOTS;
    std::int32_t errorFlag = 0;
    std::int32_t resetVolumeVar = 0;
    char volumeVarName[VOLUME_VAR_CHARS + 1] = "";
    ID volumeVarId = 0;
    SlotTable slotTable = nullptr;
    std::int32_t loadIndex = -1;

    // Update cycle
    std::int32_t updateIndex = 0;
    std::int32_t panParam = 0;
    double requestedVolume = 0.0;
    std::int32_t playedVolume = 0;
    HANDLE probeFile = nullptr; // none: no open probe
    std::int32_t muteWanted = 0;
    std::int32_t muted = 0;
    MODULE_VAR frameClock = {604, nullptr, 0, {0.0}, {0.0}};
    double lastFrameClock = 0.0;

    // Host status
    std::int32_t soundOn = 0;
    ID soundStatusId = 0;
    ID windowStatusId = 0;
    ID volumePlayedId = 0;
    ID hresultId = 0;
    ID hrcountId = 0;
    std::int32_t deviceStatus = DEVICE_NOT_STARTED;
    std::int32_t startAttempts = 0;
    // Key handler registrations made by connects; shutdown takes back every one of them.
    std::int32_t keyHandlerRegistrations = 0;
};

extern GaugeState gaugeState;

// The stop-all entry: the record after the last sound slot.
inline SoundSlot& StopAllEntry() { return gaugeState.slotTable[gaugeState.soundCount]; }
