// sg_pe_check: reads a built gauge DLL and prints whether it is fit to ship (exit 0) or not (1);
// 2 for a usage error or an unreadable file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dll_checks.h"

namespace {

// Far above any DLL of ours; keeps a wrong path (a disk image, say) from being read whole.
constexpr std::streamsize MAX_FILE_SIZE = 64 * 1024 * 1024;

// Prints the help text to stderr and returns the usage exit code 2, so each caller can end with
// `return Usage();`.
int Usage() {
    std::fprintf(stderr, "usage: sg_pe_check [--arch x86|x64] [--list-imports | --list-exports] FILE\n"
                         "  checks a gauge module DLL: machine, DLL flag, exports, imports, resources\n"
                         "  --list-imports / --list-exports print only those names, one a line\n");
    return 2;
}

// Finds the size by seeking to the end, then rejects a failed tell (-1) and anything over
// MAX_FILE_SIZE before allocating, so a huge file is never buffered. A read that comes up short
// returns false.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamsize size = in.tellg();
    if (size < 0 || size > MAX_FILE_SIZE) return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

} // namespace

int main(int argc, char** argv) {
    PeArch arch = PeArch::X86;
    std::string list;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An "--arch" with no value after it falls through to the last branch and prints usage.
        if (arg == "--arch" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "x86" && value != "x64") return Usage();
            arch = value == "x86" ? PeArch::X86 : PeArch::X64;
        } else if (arg == "--list-imports" || arg == "--list-exports") {
            // When both list options are given, the later one wins.
            list = arg;
        } else if (!arg.starts_with("-") && path.empty()) {
            path = arg;
        } else {
            return Usage();
        }
    }
    if (path.empty()) return Usage();

    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        std::fprintf(stderr, "sg_pe_check: cannot read %s\n", path.c_str());
        return 2;
    }
    const PeCheckReport report = CheckGaugeDll(bytes, arch);
    if (!list.empty()) {
        // List mode prints only the names, with no check table, yet the exit status below still
        // reflects every check.
        for (const std::string& name : list == "--list-imports" ? report.importedDlls : report.exportNames) {
            std::printf("%s\n", name.c_str());
        }
        return Passed(report) ? 0 : 1;
    }

    std::printf("sg_pe_check: %s as the %s gauge DLL\n", path.c_str(), arch == PeArch::X86 ? "x86" : "x64");
    // Counted here only for the summary line; pass or fail itself comes from Passed.
    int failed = 0;
    for (const PeCheck& check : report.checks) {
        std::printf("  %-6s %-12s %s\n", check.ok ? "ok" : "FAIL", check.name.c_str(), check.detail.c_str());
        failed += check.ok ? 0 : 1;
    }
    const bool passed = Passed(report);
    if (passed) {
        std::printf("PASS: %zu checks passed\n", report.checks.size());
    } else {
        std::printf("FAIL: %d of %zu checks failed\n", failed, report.checks.size());
    }
    return passed ? 0 : 1;
}
