// RunSlotCommand: what each command does in each state of its slot. Commands are states, not
// events: the same word runs again at every update and meets the state its earlier runs left.
#include "audio/audio_device.h"
#include "config/gauge_state.h"
#include "engine/update_cycle.h"
#include "host/host_panel.h"
#include "platform/file.h"

namespace {

std::uint16_t AudioSlot(std::int32_t slotIndex) { return static_cast<std::uint16_t>(slotIndex); }

// Some answers look the slot's ID up again by name, others use the stored one.
void WriteSlotVariable(SoundSlot& slot, double value, bool lookUpAgain) {
    if (lookUpAgain) slot.varId = HostPanel::check_named_variable(slot.varName);
    HostPanel::set_named_variable_value(slot.varId, value);
}

// A buffer volume in hundredths as the gauges see it, in percent. A slot without a buffer (its
// WAV file was refused) plays nothing: it reads as silence.
std::int32_t ReadSlotVolumePercent(std::int32_t slotIndex) {
    LONG hundredths = DSBVOLUME_MIN;
    GetSlotVolume(AudioSlot(slotIndex), &hundredths);
    gaugeState.playedVolume = hundredths;
    gaugeState.playedVolume = gaugeState.playedVolume / 100 + 100;
    return gaugeState.playedVolume;
}

// Commands 1 to 4: load the WAV file the first time a command needs it. True when loaded.
bool LoadSlotOnDemand(std::int32_t slotIndex, std::int32_t command) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    if (slot.loaded == 0) {
        HANDLE probe = CreateFileA(slot.wavePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        gaugeState.probeFile = probe == INVALID_HANDLE_VALUE ? nullptr : probe;
        if (gaugeState.probeFile != nullptr) {
            CloseHandle(gaugeState.probeFile);
            gaugeState.probeFile = nullptr;
            slot.loaded = 1;
            LoadSlot(AudioSlot(slotIndex), slot.wavePath);
            if (command == CMD_PLAY_ONCE || command == CMD_LOOP)
                SetSlotVolume(AudioSlot(slotIndex), VolumeToBuffer(slot.volume));
        } else {
            slot.started = 0;
            WriteSlotVariable(slot, static_cast<double>(gaugeState.errorFlag), command != CMD_LOOP);
        }
    }
    return slot.loaded == 1;
}

// Commands 1, 2 and 3: a value of 0 or more in the volume variable becomes the slot's volume.
void TakeVolumeRequest(std::int32_t slotIndex, bool setVolumeCommand) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    gaugeState.volumeVarId = HostPanel::check_named_variable(gaugeState.volumeVarName);
    gaugeState.requestedVolume = HostPanel::get_named_variable_value(gaugeState.volumeVarId);
    if (!(gaugeState.requestedVolume >= 0.0)) return; // none pending (-1), or not a number
    if (gaugeState.requestedVolume > 100.0) gaugeState.requestedVolume = 100.0;
    gaugeState.requestedVolume = (gaugeState.requestedVolume - 100.0) * 100.0;
    SetSlotVolume(AudioSlot(slotIndex), VolumeToBuffer(gaugeState.requestedVolume));
    slot.volume = static_cast<float>(gaugeState.requestedVolume);
    if (setVolumeCommand) WriteSlotVariable(slot, static_cast<double>(slot.mode), false);
    if (gaugeState.resetVolumeVar != 0) HostPanel::set_named_variable_value(gaugeState.volumeVarId, -1.0);
}

void StartSlotSound(std::int32_t slotIndex, bool looping) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    SetSlotPan(AudioSlot(slotIndex), gaugeState.panParam);
    PlaySlot(AudioSlot(slotIndex), looping ? 1 : 0);
    slot.started = 1;
    slot.mode = looping ? 2 : 1;
    ReadSlotVolumePercent(slotIndex);
    if (looping) gaugeState.volumePlayedId = HostPanel::check_named_variable("qov_volume_played");
    HostPanel::set_named_variable_value(gaugeState.volumePlayedId, static_cast<double>(gaugeState.playedVolume));
}

void Stop(std::int32_t slotIndex) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    if (slot.loaded != 1) return;
    if (IsSlotPlaying(AudioSlot(slotIndex)) == 1) StopSlot(AudioSlot(slotIndex), 1);
    slot.started = 0;
    slot.mode = 0;
}

void PlayOnce(std::int32_t slotIndex) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    if (!LoadSlotOnDemand(slotIndex, CMD_PLAY_ONCE)) return;
    const bool playing = IsSlotPlaying(AudioSlot(slotIndex)) == 1;
    if (!playing && slot.started == 1) { // the sound has ended since it was started
        slot.started = 0;
        slot.mode = 0;
        WriteSlotVariable(slot, 0.0, true);
    } else if (!playing) {
        TakeVolumeRequest(slotIndex, false);
        StartSlotSound(slotIndex, false);
    } else if (slot.mode == 2) { // a looping slot is not turned into a one-shot
        WriteSlotVariable(slot, 2.0, true);
    }
}

void Loop(std::int32_t slotIndex) {
    if (!LoadSlotOnDemand(slotIndex, CMD_LOOP)) return;
    if (IsSlotPlaying(AudioSlot(slotIndex)) == 1) return;
    TakeVolumeRequest(slotIndex, false);
    StartSlotSound(slotIndex, true);
}

void SetVolume(std::int32_t slotIndex) {
    if (!LoadSlotOnDemand(slotIndex, CMD_SET_VOLUME)) return;
    TakeVolumeRequest(slotIndex, true);
}

void ReportVolume(std::int32_t slotIndex) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    if (!LoadSlotOnDemand(slotIndex, CMD_REPORT_VOLUME)) return;
    gaugeState.volumeVarId = HostPanel::check_named_variable(gaugeState.volumeVarName);
    ReadSlotVolumePercent(slotIndex);
    HostPanel::set_named_variable_value(gaugeState.volumeVarId, static_cast<double>(gaugeState.playedVolume));
    WriteSlotVariable(slot, static_cast<double>(slot.mode), true);
}

} // namespace

void RunSlotCommand(std::int32_t slotIndex) {
    switch (gaugeState.slotTable[slotIndex].command) {
    case CMD_STOP:
        Stop(slotIndex);
        break;
    case CMD_PLAY_ONCE:
        PlayOnce(slotIndex);
        break;
    case CMD_LOOP:
        Loop(slotIndex);
        break;
    case CMD_SET_VOLUME:
        SetVolume(slotIndex);
        break;
    case CMD_REPORT_VOLUME:
        ReportVolume(slotIndex);
        break;
    default:
        break;
    }
}
