// RunUpdateCycle and the command word: the fixed order of one gauge update.
#include "engine/update_cycle.h"

#include <climits>

#include "audio/audio_device.h"
#include "config/config_loader.h"
#include "config/gauge_state.h"
#include "host/host_panel.h"
#include "host/status_vars.h"

std::int32_t CommandWordFromValue(double value) {
    // NaN fails both comparisons. The bounds are exclusive: -2147483648.9 still truncates into range.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

LONG VolumeToBuffer(double hundredths) {
    if (hundredths != hundredths) return INT32_MIN;
    if (hundredths >= 2147483648.0) return INT32_MAX;
    if (hundredths <= -2147483649.0) return INT32_MIN;
    return static_cast<LONG>(hundredths);
}

void DecodeCommandWord(std::int32_t slotIndex, std::int32_t v) {
    SoundSlot& slot = gaugeState.slotTable[slotIndex];
    slot.command = v;
    if (v >= 100) {
        const std::int32_t r = v % 100;
        gaugeState.panParam = (v - r) / 100;
        slot.command = r;
    } else if (v >= 0) {
        gaugeState.panParam = 0;
    } else if (v == INT32_MIN) {
        // Its magnitude does not fit in 32 bits: the word keeps a command outside 0 to 4.
        gaugeState.panParam = v / 100;
    } else {
        const std::int32_t a = -v;
        const std::int32_t r = a % 100;
        slot.command = r;
        gaugeState.panParam = -((a - r) / 100);
    }
}

namespace {

void StartDeviceAttempt() {
    gaugeState.hresultId = HostPanel::check_named_variable("hresult");
    gaugeState.hrcountId = HostPanel::check_named_variable("hrcount");
    gaugeState.deviceStatus = StartAudioDevice();
    HostPanel::set_named_variable_value(gaugeState.hresultId, static_cast<double>(gaugeState.deviceStatus));
    ++gaugeState.startAttempts;
    HostPanel::set_named_variable_value(gaugeState.hrcountId, static_cast<double>(gaugeState.startAttempts));
}

void WalkSlots() {
    for (gaugeState.updateIndex = 0; gaugeState.updateIndex < gaugeState.soundCount; ++gaugeState.updateIndex) {
        SoundSlot& slot = gaugeState.slotTable[gaugeState.updateIndex];
        const double value = HostPanel::get_named_variable_value(slot.varId);
        DecodeCommandWord(gaugeState.updateIndex, CommandWordFromValue(value));
        if (slot.command >= CMD_STOP && slot.command <= CMD_REPORT_VOLUME) RunSlotCommand(gaugeState.updateIndex);
    }
}

} // namespace

void RunUpdateCycle(PGAUGEHDR gauge) {
    if (gaugeState.deviceStatus != 0) StartDeviceAttempt();

    // The load checks for itself whether it still has work (the first update, or a table that a
    // shutdown released before the host initialised the module again).
    if (gaugeState.configLoaded == 0 || gaugeState.slotTable == nullptr)
        LoadConfiguration(gauge != nullptr ? gauge->parameters : nullptr, BindingRule::CheckThenRegister);

    if (gaugeState.configLoaded == 1 && gaugeState.deviceStatus == 0 && gaugeState.slotTable != nullptr) {
        WalkSlots();
        ProcessStopAll();
        UpdateMute();
    }
    WriteWindowStatus();
}
