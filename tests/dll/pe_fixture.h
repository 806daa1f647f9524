// Builds small PE images in memory that look, to sg_pe_check, like the gauge DLL: each field can be
// changed before the build, and the result tells where the structures sit so tests can break them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dll_checks.h"

struct FixtureResource {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::uint32_t language = 0;
    std::vector<std::uint8_t> data;
};

struct PeFixture {
    PeArch arch = PeArch::X86;
    bool dllFlag = true;
    std::vector<std::string> exports = {"ImportTable", "Linkage"};
    bool exportsInCode = false;
    std::vector<std::string> imports = {"KERNEL32.dll", "msvcrt.dll"};
    std::vector<FixtureResource> resources;
};

struct BuiltPe {
    std::vector<std::uint8_t> bytes;
    std::size_t peHeader = 0;     // file offset of "PE\0\0"
    std::size_t sectionTable = 0; // file offset of the first section header (.text, then .data)
    std::size_t exportDirectory = 0;
    std::size_t importDirectory = 0;
    std::size_t resourceRoot = 0;
    std::size_t dataEnd = 0; // file offset just past the last byte any structure uses
};

// The 10 by 10 black DIB with its grey palette, as the module's bitmap resource holds it.
std::vector<std::uint8_t> BlackBitmap();
// A VS_VERSIONINFO with only its fixed part, carrying the given file and product versions.
std::vector<std::uint8_t> VersionInfo(const unsigned (&file)[4], const unsigned (&product)[4]);
// The gauge DLL's fixture: bitmap 256 and version 1, both in language 1033.
PeFixture GaugeFixture(PeArch arch);

BuiltPe BuildPe(const PeFixture& fixture);

void PutU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
