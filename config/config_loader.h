// LoadConfiguration: reads the INI file once, builds the slot table and binds its variables.
#pragma once

#include <cstddef>
#include <cstdint>

enum class BindingRule {
    RegisterThenCheck, // service 3: register, then keep the ID that a check returns
    CheckThenRegister, // first update: check, and register only when the host has no such variable
};

constexpr const char* DEFAULT_INI_PATH = "./Gauges/qov_xml_sound.ini";

void LoadConfiguration(const char* parameters, BindingRule rule);

// Conversions of the file's texts, exposed for their tests.
std::int32_t ConvertMaxSounds(const char* text);
// Splits a Sounds entry "path[,percent]" into the slot's path (bounded by its capacity) and volume.
void SplitSoundEntry(const char* entry, char* wavePath, std::size_t wavePathSize, float& volume);
// The two-digit index text of slot i: "07", "42".
void FormatIndexText(std::int32_t index, char* text, std::size_t size);
