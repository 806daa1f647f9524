// Checks a parsed gauge DLL against what the host and a machine without a compiler runtime need.
#include "dll_checks.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "pe_image.h"

namespace {

// Windows system DLLs the module may import. Anything else (a MinGW runtime DLL above all) is
// missing on the machines the module is installed on, and the host would fail to load it.
constexpr std::array<std::string_view, 13> SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "winmm.dll",   "dsound.dll", "msvcrt.dll",
    "ucrtbase.dll", "ntdll.dll",  "ole32.dll", "oleaut32.dll", "shell32.dll", "version.dll"};
constexpr std::string_view CRT_API_SET_PREFIX = "api-ms-win-crt-";
constexpr std::array<std::string_view, 3> MINGW_RUNTIME_PREFIXES = {"libgcc", "libstdc++", "libwinpthread"};

constexpr std::uint32_t RT_BITMAP = 2;
constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint32_t IMAGE_RESOURCE_ID = 256;
constexpr std::uint32_t LANGUAGE_EN_US = 1033;

constexpr std::uint32_t BITMAP_SIZE = 10;
constexpr std::uint32_t BITMAP_PIXELS_PER_METRE = 7874; // 200 dots per inch
constexpr std::uint32_t BITMAP_HEADER_SIZE = 40;
constexpr std::uint32_t PALETTE_ENTRIES = 256;
constexpr std::uint32_t BITMAP_ROW_BYTES = (BITMAP_SIZE + 3) / 4 * 4; // rows are padded to 32 bits

constexpr std::uint32_t FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD;
constexpr std::uint32_t FIXED_FILE_INFO_SIZE = 52;
constexpr std::u16string_view VERSION_KEY = u"VS_VERSION_INFO";

constexpr std::uint32_t IMPORT_TABLE_ID = 0x0F;
constexpr std::uint32_t LINKAGE_MODULE_ID = 0x13;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text.empty() ? "(none)" : text;
}

void Add(PeCheckReport& report, std::string name, std::string error, std::string okDetail) {
    const bool ok = error.empty();
    report.checks.push_back(PeCheck{std::move(name), ok, ok ? std::move(okDetail) : std::move(error)});
}

// A section whose data runs past the end of the file is a cut-off copy, which the loader refuses;
// the readers here still look at the part that is there.
std::string CheckSectionsInFile(const PeImage& image) {
    for (const PeSection& section : image.sections) {
        if (!Fits(image.file, section.rawOffset, section.rawSize)) {
            return "section " + section.name + " runs past the end of the file (" +
                   std::to_string(image.file.size()) + " bytes)";
        }
    }
    return {};
}

std::string CheckMachine(const PeImage& image, PeArch arch) {
    const bool x86 = arch == PeArch::X86;
    const std::uint16_t machine = x86 ? PE_MACHINE_I386 : PE_MACHINE_AMD64;
    const std::uint16_t magic = x86 ? PE_MAGIC_PE32 : PE_MAGIC_PE32_PLUS;
    if (image.machine != machine) {
        return "machine " + HexText(image.machine) + ", expected " + HexText(machine) +
               (x86 ? " (i386)" : " (AMD64)");
    }
    if (image.optionalMagic != magic) return std::string("optional header is not ") + (x86 ? "PE32" : "PE32+");
    return {};
}

std::string CheckExports(const PeExports& exports, std::string readError) {
    if (!readError.empty()) return readError;
    std::vector<std::string> names;
    for (const PeExport& entry : exports.named) {
        if (entry.forwarded) return "export " + entry.name + " is forwarded to another DLL";
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    if (names != std::vector<std::string>{"ImportTable", "Linkage"}) {
        return "exports are " + Join(names) + "; expected exactly ImportTable, Linkage (undecorated)";
    }
    if (exports.functionCount != exports.named.size()) {
        return std::to_string(exports.functionCount - exports.named.size()) + " export(s) by ordinal only";
    }
    return {};
}

// The host reads both records as data and writes its service table into ImportTable, so each
// must lie in initialized, writable data, whole, and begin with its id.
std::string CheckDataExport(const PeImage& image, const PeExport& entry, std::uint32_t size, std::uint32_t id) {
    const PeSection* section = SectionOfRva(image, entry.rva);
    if (section == nullptr) return entry.name + " at " + HexText(entry.rva) + " is in no section";
    const std::string where = entry.name + " in section " + section->name;
    if ((section->characteristics & (PE_SCN_CNT_CODE | PE_SCN_MEM_EXECUTE)) != 0) return where + " is code";
    if ((section->characteristics & PE_SCN_CNT_INITIALIZED_DATA) == 0) return where + " is not initialized data";
    if ((section->characteristics & PE_SCN_MEM_WRITE) == 0) return where + " is not writable";
    const std::uint64_t extent = section->virtualSize != 0 ? section->virtualSize : section->rawSize;
    if (std::uint64_t{size} > extent - (entry.rva - section->virtualAddress)) {
        return entry.name + " runs past the end of section " + section->name;
    }
    ByteReader reader{RvaBytes(image, entry.rva)};
    const std::uint32_t first = ReadU32(reader, 0);
    if (!reader.ok) return entry.name + " has no initial data in the file";
    if (first != id) return entry.name + " begins with " + HexText(first) + ", expected id " + HexText(id);
    return {};
}

std::string CheckExportData(const PeImage& image, const PeExports& exports, PeArch arch) {
    const std::uint32_t pointer = arch == PeArch::X86 ? 4 : 8;
    for (const PeExport& entry : exports.named) {
        std::string error;
        // ImportTable: two (u32 id, pointer) entries; Linkage: five u32 fields and four pointers,
        // all packed to 4 bytes.
        if (entry.name == "ImportTable") error = CheckDataExport(image, entry, 2 * (4 + pointer), IMPORT_TABLE_ID);
        if (entry.name == "Linkage") error = CheckDataExport(image, entry, 4 * 4 + 4 * pointer, LINKAGE_MODULE_ID);
        if (!error.empty()) return error;
    }
    return {};
}

std::string CheckImports(const PeImage& image, const std::vector<PeImport>& imports, std::string readError) {
    if (!readError.empty()) return readError;
    std::vector<std::string> refused;
    for (const PeImport& import : imports) {
        if (IsWindowsSystemDll(import.dllName)) continue;
        const std::string lower = Lower(import.dllName);
        const bool runtime = std::any_of(MINGW_RUNTIME_PREFIXES.begin(), MINGW_RUNTIME_PREFIXES.end(),
                                         [&](std::string_view prefix) { return lower.starts_with(prefix); });
        refused.push_back(import.dllName + (runtime ? " (MinGW runtime: link it statically)" : ""));
    }
    if (!refused.empty()) return "not Windows system DLLs: " + Join(refused);
    // A delay-loaded DLL is still needed at run time, and this check does not read that table.
    const PeDirectory delay = image.directories[PE_DIRECTORY_DELAY_IMPORT];
    if (delay.rva != 0 && delay.size != 0) return "has delay-load imports";
    return {};
}

// The resource's bytes, or empty when its data is not all in the file.
Bytes ResourceBytes(const PeImage& image, const PeResource& resource) {
    const Bytes bytes = RvaBytes(image, resource.dataRva);
    return resource.size <= bytes.size() ? bytes.first(resource.size) : Bytes{};
}

// A resource bitmap is a DIB: the info header, the palette and the rows, without the file header.
std::string CheckBlackBitmap(Bytes data) {
    ByteReader reader{data};
    const std::uint32_t headerSize = ReadU32(reader, 0);
    const std::uint32_t width = ReadU32(reader, 4);
    const std::uint32_t height = ReadU32(reader, 8);
    const std::uint16_t planes = ReadU16(reader, 12);
    const std::uint16_t bitCount = ReadU16(reader, 14);
    const std::uint32_t compression = ReadU32(reader, 16);
    const std::uint32_t xPelsPerMeter = ReadU32(reader, 24);
    const std::uint32_t yPelsPerMeter = ReadU32(reader, 28);
    const std::uint32_t colorsUsed = ReadU32(reader, 32);
    if (!reader.ok) return "bitmap header truncated";
    if (headerSize != BITMAP_HEADER_SIZE)
        return "bitmap header size " + std::to_string(headerSize) + ", expected 40";
    if (width != BITMAP_SIZE || height != BITMAP_SIZE) {
        return "bitmap is " + std::to_string(static_cast<std::int32_t>(width)) + "x" +
               std::to_string(static_cast<std::int32_t>(height)) + ", expected 10x10";
    }
    if (planes != 1 || bitCount != 8)
        return "bitmap has " + std::to_string(bitCount) + " bits per pixel, expected 8";
    if (compression != 0) return "bitmap is compressed (" + std::to_string(compression) + ")";
    if (xPelsPerMeter != BITMAP_PIXELS_PER_METRE || yPelsPerMeter != BITMAP_PIXELS_PER_METRE) {
        return "bitmap resolution " + std::to_string(xPelsPerMeter) + "x" + std::to_string(yPelsPerMeter) +
               " pixels per metre, expected 7874";
    }
    // 0 means "all the colours 8 bits can index".
    if (colorsUsed != 0 && colorsUsed != PALETTE_ENTRIES) {
        return "bitmap palette has " + std::to_string(colorsUsed) + " entries, expected 256";
    }
    for (std::uint32_t i = 0; i < PALETTE_ENTRIES; ++i) {
        const std::uint64_t at = BITMAP_HEADER_SIZE + 4ull * i; // blue, green, red, reserved
        if (ReadU8(reader, at) != i || ReadU8(reader, at + 1) != i || ReadU8(reader, at + 2) != i ||
            ReadU8(reader, at + 3) != 0) {
            return reader.ok ? "palette entry " + std::to_string(i) + " is not grey (" + std::to_string(i) + ")"
                             : "bitmap palette truncated";
        }
    }
    const std::uint64_t pixels = BITMAP_HEADER_SIZE + 4ull * PALETTE_ENTRIES;
    for (std::uint32_t row = 0; row < BITMAP_SIZE; ++row) {
        for (std::uint32_t column = 0; column < BITMAP_SIZE; ++column) {
            const std::uint8_t index = ReadU8(reader, pixels + BITMAP_ROW_BYTES * row + column);
            if (!reader.ok) return "bitmap pixels truncated";
            if (index != 0) {
                return "pixel (" + std::to_string(column) + ", " + std::to_string(row) +
                       " from the bottom) has index " + std::to_string(index) + ", expected 0 (black)";
            }
        }
    }
    return {};
}

std::string CheckBitmap(const PeImage& image, const std::vector<PeResource>& resources) {
    std::vector<std::string> languages;
    for (const PeResource& resource : resources) {
        if (!resource.type.name.empty() || resource.type.id != RT_BITMAP) continue;
        if (!resource.id.name.empty() || resource.id.id != IMAGE_RESOURCE_ID) continue;
        if (resource.language != LANGUAGE_EN_US) {
            languages.push_back(std::to_string(resource.language));
            continue;
        }
        const Bytes data = ResourceBytes(image, resource);
        if (data.empty()) return "bitmap 256 data outside the file";
        return CheckBlackBitmap(data);
    }
    return "no bitmap 256 in language 1033" +
           (languages.empty() ? "" : " (languages present: " + Join(languages) + ")");
}

std::string VersionText(std::uint32_t high, std::uint32_t low) {
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) +
           "." + std::to_string(low & 0xFFFF);
}

// VS_VERSIONINFO: length, value length, type, the UTF-16 key "VS_VERSION_INFO", padding to 32
// bits, then VS_FIXEDFILEINFO.
std::string CheckVersionInfo(Bytes data) {
    ByteReader reader{data};
    const std::uint16_t length = ReadU16(reader, 0);
    const std::uint16_t valueLength = ReadU16(reader, 2);
    if (!reader.ok) return "version resource truncated";
    if (length > data.size()) return "version resource claims " + std::to_string(length) + " bytes, has fewer";
    for (std::size_t i = 0; i <= VERSION_KEY.size(); ++i) {
        const char16_t expected = i < VERSION_KEY.size() ? VERSION_KEY[i] : u'\0';
        if (ReadU16(reader, 6 + 2 * i) != expected) return "version resource key is not VS_VERSION_INFO";
    }
    const std::uint64_t keyEnd = 6 + 2 * (VERSION_KEY.size() + 1);
    const std::uint64_t fixed = (keyEnd + 3) / 4 * 4;
    if (valueLength < FIXED_FILE_INFO_SIZE || fixed + FIXED_FILE_INFO_SIZE > length) {
        return "version resource has no VS_FIXEDFILEINFO";
    }
    const std::uint32_t signature = ReadU32(reader, fixed);
    const std::uint32_t fileHigh = ReadU32(reader, fixed + 8);
    const std::uint32_t fileLow = ReadU32(reader, fixed + 12);
    const std::uint32_t productHigh = ReadU32(reader, fixed + 16);
    const std::uint32_t productLow = ReadU32(reader, fixed + 20);
    if (!reader.ok) return "version resource truncated";
    if (signature != FIXED_FILE_INFO_SIGNATURE) return "VS_FIXEDFILEINFO signature " + HexText(signature);
    const std::uint32_t high = GAUGE_VERSION[0] << 16 | GAUGE_VERSION[1];
    const std::uint32_t low = GAUGE_VERSION[2] << 16 | GAUGE_VERSION[3];
    const std::string expected = VersionText(high, low);
    if (fileHigh != high || fileLow != low)
        return "file version " + VersionText(fileHigh, fileLow) + ", expected " + expected;
    if (productHigh != high || productLow != low) {
        return "product version " + VersionText(productHigh, productLow) + ", expected " + expected;
    }
    return {};
}

std::string CheckVersion(const PeImage& image, const std::vector<PeResource>& resources) {
    bool found = false;
    for (const PeResource& resource : resources) {
        if (!resource.type.name.empty() || resource.type.id != RT_VERSION) continue;
        found = true;
        const Bytes data = ResourceBytes(image, resource);
        if (data.empty()) return "version resource data outside the file";
        if (std::string error = CheckVersionInfo(data); !error.empty()) return error;
    }
    return found ? std::string{} : "no version resource";
}

} // namespace

bool IsWindowsSystemDll(std::string_view name) {
    const std::string lower = Lower(name);
    return lower.starts_with(CRT_API_SET_PREFIX) ||
           std::find(SYSTEM_DLLS.begin(), SYSTEM_DLLS.end(), lower) != SYSTEM_DLLS.end();
}

PeCheckReport CheckGaugeDll(Bytes file, PeArch arch) {
    PeCheckReport report;
    PeImage image;
    const std::string headerError = ParsePeHeaders(file, image);
    Add(report, "headers", headerError, image.optionalMagic == PE_MAGIC_PE32_PLUS ? "PE32+" : "PE32");
    if (!headerError.empty()) return report;

    Add(report, "sections", CheckSectionsInFile(image),
        std::to_string(image.sections.size()) + " sections, all within the file");
    Add(report, "machine", CheckMachine(image, arch), arch == PeArch::X86 ? "i386, PE32" : "AMD64, PE32+");
    Add(report, "dll", (image.fileCharacteristics & PE_FILE_DLL) != 0 ? "" : "the DLL flag is not set",
        "DLL flag set");

    PeExports exports;
    const std::string exportError = ReadPeExports(image, exports);
    for (const PeExport& entry : exports.named) report.exportNames.push_back(entry.name);
    Add(report, "exports", CheckExports(exports, exportError), Join(report.exportNames));
    Add(report, "export-data", exportError.empty() ? CheckExportData(image, exports, arch) : exportError,
        "both records in writable initialized data");

    std::vector<PeImport> imports;
    const std::string importError = ReadPeImports(image, imports);
    std::vector<std::string> importText;
    for (const PeImport& import : imports) {
        report.importedDlls.push_back(import.dllName);
        importText.push_back(import.dllName + " (" + std::to_string(import.functionCount) + ")");
    }
    Add(report, "imports", CheckImports(image, imports, importError), Join(importText));

    std::vector<PeResource> resources;
    const std::string resourceError = ReadPeResources(image, resources);
    Add(report, "bitmap", resourceError.empty() ? CheckBitmap(image, resources) : resourceError,
        "256, language 1033: 10x10, 8 bits, 7874 pixels per metre, grey palette, black");
    Add(report, "version", resourceError.empty() ? CheckVersion(image, resources) : resourceError,
        "file and product version " + std::to_string(GAUGE_VERSION[0]) + "." + std::to_string(GAUGE_VERSION[1]) +
            "." + std::to_string(GAUGE_VERSION[2]) + "." + std::to_string(GAUGE_VERSION[3]));
    return report;
}

bool Passed(const PeCheckReport& report) {
    return !report.checks.empty() &&
           std::all_of(report.checks.begin(), report.checks.end(), [](const PeCheck& check) { return check.ok; });
}

const PeCheck* FindCheck(const PeCheckReport& report, std::string_view name) {
    for (const PeCheck& check : report.checks) {
        if (check.name == name) return &check;
    }
    return nullptr;
}
