// The two module-wide steps after the slot walk: the stop-all variable, then muting.
#include "audio/audio_device.h"
#include "config/gauge_state.h"
#include "engine/update_cycle.h"
#include "host/host_panel.h"

void ProcessStopAll() {
    SoundSlot& stopAll = StopAllEntry();
    stopAll.varId = HostPanel::check_named_variable(stopAll.varName);
    const double request = HostPanel::get_named_variable_value(stopAll.varId);
    if (!(request > 0.0)) return; // 0, negative or not a number: nothing, and the value stays

    for (std::int32_t i = 0; i < gaugeState.soundCount; ++i) {
        SoundSlot& slot = gaugeState.slotTable[i];
        const auto audioSlot = static_cast<std::uint16_t>(i);
        if (slot.loaded != 1 || IsSlotPlaying(audioSlot) != 1) continue;
        StopSlot(audioSlot, 1);
        slot.started = 0; // mode stays: the slot is halted until its variable's 0 runs a stop
        slot.varId = HostPanel::check_named_variable(slot.varName);
        HostPanel::set_named_variable_value(slot.varId, 0.0);
    }
    HostPanel::set_named_variable_value(stopAll.varId, 0.0);
}

namespace {

void SetLoadedSlotVolumes(bool mute) {
    for (std::int32_t i = 0; i < gaugeState.soundCount; ++i) {
        const SoundSlot& slot = gaugeState.slotTable[i];
        if (slot.loaded != 1) continue;
        SetSlotVolume(static_cast<std::uint16_t>(i), mute ? MUTE_VOLUME : VolumeToBuffer(slot.volume));
    }
}

} // namespace

void UpdateMute() {
    gaugeState.muteWanted = gaugeState.soundOn == 0 ? 1 : 0;
    HostPanel::lookup_var(&gaugeState.frameClock);
    const double frameClock = gaugeState.frameClock.var_value.n;
    // A value held still since the previous update mutes; NaN equals nothing, itself included.
    if (frameClock == gaugeState.lastFrameClock) gaugeState.muteWanted = 1;
    gaugeState.lastFrameClock = frameClock;

    if (gaugeState.muteWanted == 1 && gaugeState.muted == 0) {
        gaugeState.muted = 1;
        SetLoadedSlotVolumes(true);
    }
    if (gaugeState.muted == 1 && gaugeState.muteWanted == 0) {
        gaugeState.muted = 0;
        SetLoadedSlotVolumes(false);
    }
}
