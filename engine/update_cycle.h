// The work of every gauge update: device start attempts, the lazy configuration load, the slot
// walk with its command words, stop-all, muting and the window status.
#pragma once

#include <cstdint>

#include "host/gauge_abi.h"

constexpr std::int32_t CMD_STOP = 0;
constexpr std::int32_t CMD_PLAY_ONCE = 1;
constexpr std::int32_t CMD_LOOP = 2;
constexpr std::int32_t CMD_SET_VOLUME = 3;
constexpr std::int32_t CMD_REPORT_VOLUME = 4;

constexpr std::int32_t MUTE_VOLUME = -10000;

void RunUpdateCycle(PGAUGEHDR gauge);

// The integer part of a variable's value, truncated toward zero; a value that is not a number or
// whose integer part lies outside the 32-bit range gives -2147483648, which runs no command.
std::int32_t CommandWordFromValue(double value);
// Sets the slot's command and panParam from the command word v.
void DecodeCommandWord(std::int32_t slotIndex, std::int32_t v);

// Per-slot commands, stop-all and muting (slot_commands.cpp, stop_mute.cpp).
void RunSlotCommand(std::int32_t slotIndex);
void ProcessStopAll();
void UpdateMute();

// Volumes in hundredths of a decibel as the buffer takes them: truncated toward zero, saturating
// at the 32-bit range; a value that is not a number gives -2147483648, which the buffer refuses.
LONG VolumeToBuffer(double hundredths);
