// sg_pe_check on crafted PE images: the gauge DLL's shape passes, each fault fails the check that
// owns it and no other, and broken or truncated bytes fail without reading outside the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "dll_checks.h"
#include "pe_fixture.h"

namespace {

// The nine check names a complete report carries when the headers are readable.
const std::set<std::string> ALL_CHECKS = {"headers",     "sections", "machine", "dll",    "exports",
                                          "export-data", "imports",  "bitmap",  "version"};

PeCheckReport Check(const std::vector<std::uint8_t>& bytes, PeArch arch) { return CheckGaugeDll(bytes, arch); }

// A set ignores report order and duplicate names, so tests compare only which checks failed.
std::set<std::string> FailedChecks(const PeCheckReport& report) {
    std::set<std::string> failed;
    for (const PeCheck& check : report.checks) {
        if (!check.ok) failed.insert(check.name);
    }
    return failed;
}

// One line per check, giving its verdict, name and detail, for failure messages.
std::string Describe(const PeCheckReport& report) {
    std::string text;
    for (const PeCheck& check : report.checks)
        text += (check.ok ? "ok " : "FAIL ") + check.name + ": " + check.detail + "\n";
    return text;
}

// The fixture exports exactly two undecorated names and imports two system DLLs, in the order the
// report lists them.
TEST(PeCheck, GaugeShapedDllPassesOnBothArchitectures) {
    for (const PeArch arch : {PeArch::X86, PeArch::X64}) {
        SCOPED_TRACE(arch == PeArch::X86 ? "x86" : "x64");
        const PeCheckReport report = Check(BuildPe(GaugeFixture(arch)).bytes, arch);
        EXPECT_TRUE(Passed(report)) << Describe(report);
        std::set<std::string> names;
        for (const PeCheck& check : report.checks) names.insert(check.name);
        EXPECT_EQ(names, ALL_CHECKS);
        EXPECT_EQ(report.exportNames, (std::vector<std::string>{"ImportTable", "Linkage"}));
        EXPECT_EQ(report.importedDlls, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
    }
}

// A well-formed DLL with one thing wrong: exactly the check that owns it fails.
struct FaultCase {
    const char* name;
    // Mutates the gauge-shaped fixture before BuildPe turns it into bytes.
    std::function<void(PeFixture&)> change;
    const char* failedCheck;
    // The fixture is built as X86, so a case sets X64 here only to check a correct X86 image
    // against the wrong architecture.
    PeArch checkAs = PeArch::X86;
};

// Returns the first resource of the given type and throws when there is none, so a case that needs
// a removed resource fails loudly. Type 2 is the Windows bitmap resource and type 16 the version
// resource.
FixtureResource& Resource(PeFixture& fixture, std::uint32_t type) {
    for (FixtureResource& resource : fixture.resources) {
        if (resource.type == type) return resource;
    }
    throw std::logic_error("fixture has no such resource");
}
// The bitmap resource starts with the 40-byte BITMAPINFOHEADER: width at 4, height at 8, bit count
// at 14, compression at 16, resolutions at 24 and 28, colours used at 32. Then come 256 four-byte
// palette entries (1024 bytes), then the pixels.
std::vector<std::uint8_t>& Bitmap(PeFixture& fixture) { return Resource(fixture, 2).data; }

// The pixel rows are 12 bytes apart, so 40 + 1024 + 12 * 9 + 9 is column 9 of row 9. Keeping 100
// pixel bytes is too few for the image. A negative height means a top-down bitmap, and compression
// 1 is run-length encoding.
const FaultCase FAULT_CASES[] = {
    {"X64DllCheckedAsX86", [](PeFixture& f) { f.arch = PeArch::X64; }, "machine"},
    {"X86DllCheckedAsX64", [](PeFixture&) {}, "machine", PeArch::X64},
    {"ExecutableNotDll", [](PeFixture& f) { f.dllFlag = false; }, "dll"},
    {"DecoratedExportName",
     [](PeFixture& f) {
         f.exports = {"ImportTable", "_Linkage"};
     },
     "exports"},
    {"StdcallDecoratedExport",
     [](PeFixture& f) {
         f.exports = {"ImportTable@0", "Linkage"};
     },
     "exports"},
    {"ExtraExport", [](PeFixture& f) { f.exports.push_back("DllMain"); }, "exports"},
    {"MissingExport", [](PeFixture& f) { f.exports = {"Linkage"}; }, "exports"},
    {"DuplicateExport",
     [](PeFixture& f) {
         f.exports = {"Linkage", "Linkage"};
     },
     "exports"},
    {"ExportsPointIntoCode", [](PeFixture& f) { f.exportsInCode = true; }, "export-data"},
    {"ImportsLibstdcxx", [](PeFixture& f) { f.imports.push_back("libstdc++-6.dll"); }, "imports"},
    {"ImportsLibgcc", [](PeFixture& f) { f.imports.push_back("libgcc_s_dw2-1.dll"); }, "imports"},
    {"ImportsWinpthread", [](PeFixture& f) { f.imports.push_back("libwinpthread-1.dll"); }, "imports"},
    {"ImportListWithoutEnd", [](PeFixture& f) { f.imports.assign(1100, "KERNEL32.dll"); }, "imports"},
    {"ImportsUnknownDll", [](PeFixture& f) { f.imports.push_back("helper.dll"); }, "imports"},
    {"BitmapInGerman", [](PeFixture& f) { Resource(f, 2).language = 1031; }, "bitmap"},
    {"BitmapUnderOtherId", [](PeFixture& f) { Resource(f, 2).id = 257; }, "bitmap"},
    {"NoBitmap", [](PeFixture& f) { std::erase_if(f.resources, [](auto& r) { return r.type == 2; }); }, "bitmap"},
    {"BitmapEleventhColumn", [](PeFixture& f) { PutU32(Bitmap(f), 4, 11); }, "bitmap"},
    {"BitmapTopDown", [](PeFixture& f) { PutU32(Bitmap(f), 8, static_cast<std::uint32_t>(-10)); }, "bitmap"},
    {"BitmapFourBits", [](PeFixture& f) { PutU16(Bitmap(f), 14, 4); }, "bitmap"},
    {"BitmapRunLengthEncoded", [](PeFixture& f) { PutU32(Bitmap(f), 16, 1); }, "bitmap"},
    {"BitmapAt72Dpi", [](PeFixture& f) { PutU32(Bitmap(f), 24, 2835); }, "bitmap"},
    {"BitmapVerticalResolution", [](PeFixture& f) { PutU32(Bitmap(f), 28, 2835); }, "bitmap"},
    {"PaletteOf16", [](PeFixture& f) { PutU32(Bitmap(f), 32, 16); }, "bitmap"},
    {"PaletteEntryNotGrey", [](PeFixture& f) { Bitmap(f)[40 + 4 * 200 + 2] = 0; }, "bitmap"},
    {"LastPixelWhite", [](PeFixture& f) { Bitmap(f)[40 + 1024 + 12 * 9 + 9] = 255; }, "bitmap"},
    {"PixelsCutShort", [](PeFixture& f) { Bitmap(f).resize(40 + 1024 + 100); }, "bitmap"},
    {"FileVersionOld",
     [](PeFixture& f) {
         Resource(f, 16).data = VersionInfo({3, 9, 0, 0}, {3, 9, 1, 0});
     },
     "version"},
    {"ProductVersionOld",
     [](PeFixture& f) {
         Resource(f, 16).data = VersionInfo({3, 9, 1, 0}, {3, 8, 1, 0});
     },
     "version"},
    {"FixedInfoSignatureWrong", [](PeFixture& f) { PutU32(Resource(f, 16).data, 40, 0xFEEF04BC); }, "version"},
    {"VersionKeyWrong", [](PeFixture& f) { PutU16(Resource(f, 16).data, 6, 'W'); }, "version"},
    {"VersionLengthPastData", [](PeFixture& f) { PutU16(Resource(f, 16).data, 0, 200); }, "version"},
    {"NoVersion", [](PeFixture& f) { std::erase_if(f.resources, [](auto& r) { return r.type == 16; }); },
     "version"},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class PeCheckFault : public testing::TestWithParam<FaultCase> {};

// Every case starts from the passing X86 fixture, so a changed verdict comes from that case's
// change alone.
TEST_P(PeCheckFault, FailsOnlyTheCheckThatOwnsTheFault) {
    PeFixture fixture = GaugeFixture(PeArch::X86);
    GetParam().change(fixture);
    const PeCheckReport report = Check(BuildPe(fixture).bytes, GetParam().checkAs);
    EXPECT_FALSE(Passed(report));
    EXPECT_EQ(FailedChecks(report), std::set<std::string>{GetParam().failedCheck}) << Describe(report);
}

// The test names come from the case names, so each fault shows up as its own test.
INSTANTIATE_TEST_SUITE_P(Faults, PeCheckFault, testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes patched after the build: offsets, counts and links that lead out of the file or around
// in circles. The check fails with the reason, and reads nothing outside the buffer (ASan).
struct MalformedCase {
    const char* name;
    std::function<void(BuiltPe&)> patch;
    const char* failedCheck;
    // Only a substring is required, so the detail may carry more text around it.
    const char* reason; // a piece of the failed check's detail
};

// In a resource directory entry, this high bit marks the offset as pointing to a subdirectory
// rather than to a data entry.
constexpr std::uint32_t SUBDIRECTORY = 0x80000000;
// The fixture's resource tree, as offsets from its root: the root has two type entries (bitmap,
// then version); the bitmap's id directory follows it, then the language directories and the
// data entries.
constexpr std::size_t ROOT_FIRST_TARGET = 16 + 4;
// Each resource directory has a 16-byte header followed by 8-byte entries, each a name or id word
// and then a target word. The bitmap's id directory therefore starts after the root header and its
// two entries, at 32.
constexpr std::size_t BITMAP_IDS = 16 + 2 * 8;
// 32 + 16 + 4 = 52 is the target word of the id directory's first entry.
constexpr std::size_t BITMAP_IDS_FIRST_TARGET = BITMAP_IDS + 16 + 4;

// Little-endian read. at() throws rather than reading past the vector when a case looks outside
// the bytes.
std::uint32_t ReadFixtureU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

// File offset of the bitmap's data entry: id directory -> language directory -> data entry.
std::size_t BitmapDataEntry(const BuiltPe& pe) {
    // Clearing the subdirectory bit gives the language directory's offset, and that directory's
    // first target word is the data entry's offset.
    const std::uint32_t languages =
        ReadFixtureU32(pe.bytes, pe.resourceRoot + BITMAP_IDS_FIRST_TARGET) & ~SUBDIRECTORY;
    return pe.resourceRoot + ReadFixtureU32(pe.bytes, pe.resourceRoot + languages + 16 + 4);
}

// The fixture's one data section starts at RVA 0x2000 and file offset 0x400.
std::size_t FileOffsetOfRva(std::uint32_t rva) { return rva - 0x2000 + 0x400; }
// Inverse of FileOffsetOfRva, used to point a data directory at a chosen file position.
std::uint32_t RvaOfFileOffset(std::size_t offset) { return static_cast<std::uint32_t>(offset - 0x400 + 0x2000); }

// Offsets follow the PE layout. 0x3C holds the PE header offset. The PE header has the section
// count at +6, the optional header size at +20 and the optional header magic at +24, and the
// export and import directory entries sit at +24+96 and 8 bytes after that. Section headers are 40
// bytes, with the raw size at +16 and the raw data offset at +20. The export directory has its
// counts at +20 and +24 and the ordinal table RVA at +36.
const MalformedCase MALFORMED_CASES[] = {
    {"Empty", [](BuiltPe& pe) { pe.bytes.clear(); }, "headers", "MZ"},
    {"NotMz", [](BuiltPe& pe) { pe.bytes[0] = 'Z'; }, "headers", "MZ"},
    {"PeOffsetPastEnd", [](BuiltPe& pe) { PutU32(pe.bytes, 0x3C, 0xFFFFFFF0); }, "headers", "PE signature"},
    {"SectionCountHuge", [](BuiltPe& pe) { PutU16(pe.bytes, pe.peHeader + 6, 0xFFFF); }, "headers", "sections"},
    {"SectionTablePastEnd", [](BuiltPe& pe) { PutU16(pe.bytes, pe.peHeader + 6, 90); }, "headers",
     "section table"},
    {"OptionalHeaderPastEnd", [](BuiltPe& pe) { PutU16(pe.bytes, pe.peHeader + 20, 0xFFFF); }, "headers",
     "optional header"},
    {"OptionalMagicUnknown", [](BuiltPe& pe) { PutU16(pe.bytes, pe.peHeader + 24, 0x0107); }, "headers", "magic"},
    {"DataSectionPastEnd", [](BuiltPe& pe) { PutU32(pe.bytes, pe.sectionTable + 40 + 20, 0xFFFFFE00); }, "exports",
     "outside the file"},
    {"DataSectionSizeHuge", [](BuiltPe& pe) { PutU32(pe.bytes, pe.sectionTable + 40 + 16, 0xFFFFFFFF); },
     "sections", "past the end of the file"},
    {"ExportDirectoryUnmapped", [](BuiltPe& pe) { PutU32(pe.bytes, pe.peHeader + 24 + 96, 0xFFFFFFF0); },
     "exports", "outside the file"},
    {"ExportNameCountHuge", [](BuiltPe& pe) { PutU32(pe.bytes, pe.exportDirectory + 24, 0xFFFFFFFF); }, "exports",
     "out of range"},
    {"ExportNamesPastSection",
     [](BuiltPe& pe) {
         // The function and name counts are both set, so only the name table running past the
         // section can fail.
         PutU32(pe.bytes, pe.exportDirectory + 20, 60000);
         PutU32(pe.bytes, pe.exportDirectory + 24, 60000);
     },
     "exports", "outside the file"},
    {"ExportOrdinalPastTable",
     [](BuiltPe& pe) { PutU16(pe.bytes, FileOffsetOfRva(ReadFixtureU32(pe.bytes, pe.exportDirectory + 36)), 7); },
     "exports", "ordinal"},
    {"ImportDirectoryOnGarbage",
     [](BuiltPe& pe) {
         // The bitmap's palette read as import descriptors: no end entry, names nowhere.
         const std::size_t palette = FileOffsetOfRva(ReadFixtureU32(pe.bytes, BitmapDataEntry(pe))) + 40 + 4;
         // The import directory is aimed at the bitmap's palette, 4 bytes in, so it finds no zero
         // end entry and names that lead nowhere.
         PutU32(pe.bytes, pe.peHeader + 24 + 96 + 8, RvaOfFileOffset(palette));
     },
     "imports", "DLL name"},
    {"ImportNameUnmapped", [](BuiltPe& pe) { PutU32(pe.bytes, pe.importDirectory + 12, 0x7FFFFFFF); }, "imports",
     "DLL name"},
    {"ResourceSubdirectoryLoopsToRoot",
     [](BuiltPe& pe) { PutU32(pe.bytes, pe.resourceRoot + BITMAP_IDS_FIRST_TARGET, SUBDIRECTORY); }, "bitmap",
     "loop"},
    {"ResourceDirectoryLoopsToItself",
     [](BuiltPe& pe) { PutU32(pe.bytes, pe.resourceRoot + BITMAP_IDS_FIRST_TARGET, SUBDIRECTORY | BITMAP_IDS); },
     "bitmap", "loop"},
    {"ResourceTypesShareADirectory",
     [](BuiltPe& pe) {
         // The second type entry gets the first entry's target, so two types share one
         // subdirectory.
         PutU32(pe.bytes, pe.resourceRoot + ROOT_FIRST_TARGET + 8,
                ReadFixtureU32(pe.bytes, pe.resourceRoot + ROOT_FIRST_TARGET));
     },
     "bitmap", "twice"},
    {"ResourceSubdirectoryPastEnd",
     [](BuiltPe& pe) { PutU32(pe.bytes, pe.resourceRoot + ROOT_FIRST_TARGET, SUBDIRECTORY | 0x7FFFFFF0); },
     "bitmap", "outside the resource section"},
    {"ResourceEntryCountHuge", [](BuiltPe& pe) { PutU16(pe.bytes, pe.resourceRoot + 12, 0xFFFF); }, "bitmap",
     "outside the resource section"},
    {"ResourceLeafTooEarly", [](BuiltPe& pe) { PutU32(pe.bytes, pe.resourceRoot + ROOT_FIRST_TARGET, 0x40); },
     "bitmap", "not a directory"},
    {"ResourceNamePastEnd", [](BuiltPe& pe) { PutU32(pe.bytes, pe.resourceRoot + 16, SUBDIRECTORY | 0x7FFFFFF0); },
     "bitmap", "name"},
    {"ResourceDataPastEnd", [](BuiltPe& pe) { PutU32(pe.bytes, BitmapDataEntry(pe), 0x7FFFFFF0); }, "bitmap",
     "outside the file"},
};

void PrintTo(const MalformedCase& malformed, std::ostream* out) { *out << malformed.name; }

class PeCheckMalformed : public testing::TestWithParam<MalformedCase> {};

// Each case patches a freshly built X86 image, so only its patch differs from a passing file.
TEST_P(PeCheckMalformed, FailsWithTheReason) {
    BuiltPe pe = BuildPe(GaugeFixture(PeArch::X86));
    GetParam().patch(pe);
    const PeCheckReport report = Check(pe.bytes, PeArch::X86);
    EXPECT_FALSE(Passed(report)) << Describe(report);
    if (*GetParam().failedCheck == '\0') return; // any failure will do
    const PeCheck* check = FindCheck(report, GetParam().failedCheck);
    ASSERT_NE(check, nullptr) << Describe(report);
    EXPECT_FALSE(check->ok);
    EXPECT_NE(check->detail.find(GetParam().reason), std::string::npos) << check->detail;
}

INSTANTIATE_TEST_SUITE_P(Malformed, PeCheckMalformed, testing::ValuesIn(MALFORMED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prefix shorter than dataEnd must fail on both architectures; a prefix that passed would
// mean a structure was never read or bounds-checked.
TEST(PeCheck, EveryTruncationBeforeTheLastStructureFails) {
    for (const PeArch arch : {PeArch::X86, PeArch::X64}) {
        const BuiltPe pe = BuildPe(GaugeFixture(arch));
        for (std::size_t size = 0; size < pe.dataEnd; ++size) {
            // A copy of exactly that size, so ASan sees any read past its end.
            const std::vector<std::uint8_t> cut(pe.bytes.begin(),
                                                pe.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            if (Passed(Check(cut, arch))) ADD_FAILURE() << "passed when cut to " << size << " bytes";
        }
    }
}

TEST(PeCheck, CorruptedBytesGiveAWholeReport) {
    const BuiltPe pe = BuildPe(GaugeFixture(PeArch::X64));
    // A fixed seed and a linear congruential step make every run corrupt the same bytes, so a
    // failing round can be reproduced by its number.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = pe.bytes;
        const int flips = 1 + static_cast<int>(next() % 4);
        // Between one and four bytes inside the image's data are set to the top byte of the next
        // random value.
        for (int i = 0; i < flips; ++i) bytes[next() % pe.dataEnd] = static_cast<std::uint8_t>(next() >> 24);
        const PeCheckReport report = Check(bytes, PeArch::X64);
        // Either the headers fail and nothing else is judged, or every check has its verdict.
        const bool headersFailed = report.checks.size() == 1 && !report.checks[0].ok;
        if (!headersFailed && report.checks.size() != ALL_CHECKS.size()) {
            ADD_FAILURE() << "round " << round << ": " << report.checks.size() << " checks";
        }
    }
}

// The allow list ignores case but needs the whole name, so a suffix such as ".bak" or an empty
// name is refused.
TEST(PeCheck, SystemDllAllowList) {
    const std::pair<const char*, bool> cases[] = {
        {"KERNEL32.dll", true},         {"kernel32.DLL", true},        {"WINMM.dll", true},
        {"DSOUND.dll", true},           {"msvcrt.dll", true},          {"api-ms-win-crt-runtime-l1-1-0.dll", true},
        {"libstdc++-6.dll", false},     {"libgcc_s_dw2-1.dll", false}, {"libgcc_s_seh-1.dll", false},
        {"libwinpthread-1.dll", false}, {"kernel32.dll.bak", false},   {"", false},
    };
    for (const auto& [name, allowed] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsWindowsSystemDll(name), allowed);
    }
}

// The command line as check-dll.sh uses it: exit status 0 passed, 1 failed, 2 unusable; the
// list options print one name a line.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs the checker through the shell with stderr thrown away. The status stays -1 when popen fails
// or the process does not exit normally.
CommandResult RunChecker(const std::string& arguments) {
    CommandResult result;
    FILE* pipe = popen((std::string(SG_PE_CHECK_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bad file differs from the good one only by an extra libstdc++ import. The list options print
// the names even for a failing file. A wrong but known architecture counts as a failure (1), while
// an unknown architecture, a missing file or no arguments are unusable (2).
TEST(PeCheckCommand, ExitStatusAndLists) {
    const std::filesystem::path dir = testing::TempDir();
    const std::filesystem::path good = dir / "sg_pe_check_good.dll";
    const std::filesystem::path bad = dir / "sg_pe_check_bad.dll";
    PeFixture fixture = GaugeFixture(PeArch::X86);
    WriteFile(good, BuildPe(fixture).bytes);
    fixture.imports.push_back("libstdc++-6.dll");
    WriteFile(bad, BuildPe(fixture).bytes);

    const CommandResult passed = RunChecker(good.string());
    EXPECT_EQ(passed.status, 0) << passed.output;
    EXPECT_NE(passed.output.find("PASS"), std::string::npos);
    EXPECT_EQ(RunChecker("--arch x64 " + good.string()).status, 1);
    const CommandResult failed = RunChecker(bad.string());
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("libstdc++-6.dll (MinGW runtime"), std::string::npos) << failed.output;
    EXPECT_EQ(RunChecker("--list-imports " + bad.string()).output, "KERNEL32.dll\nmsvcrt.dll\nlibstdc++-6.dll\n");
    EXPECT_EQ(RunChecker("--list-exports " + good.string()).output, "ImportTable\nLinkage\n");
    EXPECT_EQ(RunChecker((dir / "no_such.dll").string()).status, 2);
    EXPECT_EQ(RunChecker("--arch arm " + good.string()).status, 2);
    EXPECT_EQ(RunChecker("").status, 2);
}

} // namespace
