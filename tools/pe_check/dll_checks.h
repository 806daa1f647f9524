// The checks a built gauge DLL must pass before it ships: machine, DLL flag, exactly the two data
// exports, imports of Windows system DLLs only, the black bitmap and the version resource.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"

enum class PeArch { X86, X64 };

struct PeCheck {
    std::string name; // stable: headers, sections, machine, dll, exports, export-data, imports, bitmap, version
    bool ok = false;
    std::string detail;
};

struct PeCheckReport {
    std::vector<PeCheck> checks;
    std::vector<std::string> exportNames;
    std::vector<std::string> importedDlls;
};

// The file version and product version the module's version resource carries.
constexpr unsigned GAUGE_VERSION[4] = {3, 9, 1, 0};

PeCheckReport CheckGaugeDll(Bytes file, PeArch arch);
bool Passed(const PeCheckReport& report);
// Null when the check was not run.
const PeCheck* FindCheck(const PeCheckReport& report, std::string_view name);

// True for a DLL that every Windows installation has, so the module loads on a machine with no
// compiler runtime; compared without regard to case, as the loader does.
bool IsWindowsSystemDll(std::string_view name);
