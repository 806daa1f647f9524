// Reads the PE headers, section table and the export, import and resource directories from
// untrusted bytes, bounding every read, count and walk.
#include "pe_image.h"

#include <algorithm>
#include <set>

namespace {

// Limits far above what any real DLL of ours has, low enough that a corrupt count fails fast
// instead of walking megabytes of garbage.
constexpr std::uint32_t MAX_SECTIONS = 96;   // the loader's own limit
constexpr std::uint32_t MAX_EXPORTS = 65536; // ordinals are 16-bit
constexpr std::uint32_t MAX_IMPORT_DESCRIPTORS = 1024;
constexpr std::uint32_t MAX_THUNKS_PER_DLL = 65536;
constexpr std::uint32_t MAX_RESOURCE_ENTRIES = 16384; // all levels together
constexpr std::size_t MAX_NAME_LENGTH = 512;

constexpr std::uint64_t DOS_LFANEW_OFFSET = 0x3C;
constexpr std::uint64_t COFF_HEADER_SIZE = 20;
constexpr std::uint64_t SECTION_HEADER_SIZE = 40;
constexpr std::uint64_t PE32_DIRECTORIES_OFFSET = 96;
constexpr std::uint64_t PE32_PLUS_DIRECTORIES_OFFSET = 112;
constexpr std::uint64_t IMPORT_DESCRIPTOR_SIZE = 20;
constexpr std::uint64_t RESOURCE_DIRECTORY_SIZE = 16;
constexpr std::uint64_t RESOURCE_ENTRY_SIZE = 8;
constexpr std::uint64_t RESOURCE_DATA_ENTRY_SIZE = 16;
constexpr std::uint32_t RESOURCE_HIGH_BIT = 0x80000000;

// A section's bytes as they sit in memory are at most its virtual size (its raw size when the
// linker left the virtual size 0); of those, only the part backed by file data can be read here.
std::uint64_t MemoryExtent(const PeSection& section) {
    // Example: a section with virtual size 0 and raw size 0x200 counts as 0x200 bytes in memory.
    return section.virtualSize != 0 ? section.virtualSize : section.rawSize;
}

std::uint64_t FileExtent(const PeSection& section) {
    // Example: virtual size 0x180 with raw size 0x200 (padded to file alignment) gives 0x180.
    // Virtual size 0x2000 with raw size 0x200 gives 0x200, because the rest is zero-fill that is
    // not in the file.
    return std::min<std::uint64_t>(section.rawSize, MemoryExtent(section));
}

} // namespace

std::string ParsePeHeaders(Bytes file, PeImage& image) {
    // Resets every field first, so an early error return leaves no values from an earlier parse.
    image = PeImage{};
    image.file = file;
    ByteReader reader{file};
    if (ReadU16(reader, 0) != 0x5A4D || !reader.ok) return "no DOS header (\"MZ\")";
    const std::uint64_t peOffset = ReadU32(reader, DOS_LFANEW_OFFSET);
    if (!reader.ok) return "DOS header truncated";
    if (ReadU32(reader, peOffset) != 0x00004550 || !reader.ok) {
        return "no PE signature at " + HexText(peOffset);
    }
    // The COFF header starts right after the 4-byte signature. The four fields below are read
    // before the reader's ok flag is checked once for the whole group.
    const std::uint64_t coff = peOffset + 4;
    image.machine = ReadU16(reader, coff);
    const std::uint32_t sectionCount = ReadU16(reader, coff + 2);
    const std::uint64_t optionalSize = ReadU16(reader, coff + 16);
    image.fileCharacteristics = ReadU16(reader, coff + 18);
    if (!reader.ok) return "COFF header truncated";
    // Checked before the table's size is computed. This keeps 40 × count small and caps the loop
    // below.
    if (sectionCount > MAX_SECTIONS) return std::to_string(sectionCount) + " sections, more than a loader accepts";

    const std::uint64_t optional = coff + COFF_HEADER_SIZE;
    if (!Fits(file, optional, optionalSize)) return "optional header truncated";
    image.optionalMagic = ReadU16(reader, optional);
    std::uint64_t directoriesOffset = 0;
    std::uint64_t countOffset = 0;
    if (image.optionalMagic == PE_MAGIC_PE32) {
        // In PE32 the image base is a 32-bit field at offset 28. PE32+ has no base-of-data field,
        // so its 64-bit image base starts at 24.
        image.imageBase = ReadU32(reader, optional + 28);
        countOffset = 92;
        directoriesOffset = PE32_DIRECTORIES_OFFSET;
    } else if (image.optionalMagic == PE_MAGIC_PE32_PLUS) {
        image.imageBase = ReadU64(reader, optional + 24);
        countOffset = 108;
        directoriesOffset = PE32_PLUS_DIRECTORIES_OFFSET;
    } else {
        return "optional header magic " + HexText(image.optionalMagic) + " is neither PE32 nor PE32+";
    }
    // Needed before the subtraction below, which is unsigned. A header shorter than the directory
    // start would otherwise wrap around to a huge room.
    if (optionalSize < directoriesOffset) return "optional header too short for its format";
    // Only the directories that both the count and the header's size cover are taken.
    const std::uint64_t declared = ReadU32(reader, optional + countOffset);
    // Example: a PE32 header of 224 bytes gives room (224 − 96) / 8 = 16. A declared count of
    // 0x10000 is then clamped to 16, and a header of only 112 bytes allows just 2.
    const std::uint64_t room = (optionalSize - directoriesOffset) / 8;
    const std::uint64_t directoryCount = std::min<std::uint64_t>({declared, room, image.directories.size()});
    for (std::uint64_t i = 0; i < directoryCount; ++i) {
        image.directories[i].rva = ReadU32(reader, optional + directoriesOffset + 8 * i);
        image.directories[i].size = ReadU32(reader, optional + directoriesOffset + 8 * i + 4);
    }
    if (!reader.ok) return "optional header truncated";

    // The section table follows the optional header at the size the COFF header declares, not at a
    // fixed size for the format.
    const std::uint64_t table = optional + optionalSize;
    if (!Fits(file, table, SECTION_HEADER_SIZE * sectionCount)) return "section table truncated";
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = table + SECTION_HEADER_SIZE * i;
        PeSection section;
        // The name field is 8 bytes and has no NUL when the name uses all 8.
        for (std::uint64_t c = 0; c < 8; ++c) {
            const char letter = static_cast<char>(ReadU8(reader, at + c));
            if (letter == '\0') break;
            section.name.push_back(letter);
        }
        section.virtualSize = ReadU32(reader, at + 8);
        section.virtualAddress = ReadU32(reader, at + 12);
        section.rawSize = ReadU32(reader, at + 16);
        section.rawOffset = ReadU32(reader, at + 20);
        section.characteristics = ReadU32(reader, at + 36);
        image.sections.push_back(section);
    }
    if (!reader.ok) return "section table truncated";
    return {};
}

std::string HexText(std::uint64_t value) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The do-while makes 0 produce "0x0" instead of a bare "0x". Example: 0x1A3 builds "3", then
    // "a3", then "1a3".
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

const PeSection* SectionOfRva(const PeImage& image, std::uint32_t rva) {
    for (const PeSection& section : image.sections) {
        // The subtraction happens only after the >= test, so it cannot wrap. The first section in
        // table order that holds the address wins.
        if (rva >= section.virtualAddress && rva - section.virtualAddress < MemoryExtent(section)) return &section;
    }
    return nullptr;
}

Bytes RvaBytes(const PeImage& image, std::uint32_t rva) {
    const PeSection* section = SectionOfRva(image, rva);
    if (section == nullptr) return {};
    // Example: a section at 0x1000 with virtual size 0x300, raw size 0x400 and raw offset 0x600.
    // Address 0x1100 gives inSection 0x100 and extent 0x300, so the result is the 0x200 bytes that
    // start at file offset 0x700.
    const std::uint64_t inSection = rva - section->virtualAddress;
    const std::uint64_t extent = FileExtent(*section);
    // An address in the zero-filled tail past the section's file data has no bytes here.
    if (inSection >= extent) return {};
    // A section whose data runs past the end of the file keeps only the part that is there.
    const Bytes data = SliceFrom(image.file, section->rawOffset);
    const Bytes bounded = data.first(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), extent)));
    return SliceFrom(bounded, inSection);
}

std::optional<std::string> ReadRvaText(const PeImage& image, std::uint32_t rva, std::size_t maxLength) {
    const Bytes bytes = RvaBytes(image, rva);
    std::string text;
    // Up to maxLength + 1 bytes are examined. A text of exactly maxLength characters still
    // succeeds when the next byte is its NUL.
    for (std::size_t i = 0; i < bytes.size() && i <= maxLength; ++i) {
        if (bytes[i] == 0) return text;
        text.push_back(static_cast<char>(bytes[i]));
    }
    // Reached when the section's bytes run out, or after maxLength + 1 non-NUL bytes, with no
    // terminator found.
    return std::nullopt;
}

std::string ReadPeExports(const PeImage& image, PeExports& exports) {
    exports = PeExports{};
    const PeDirectory directory = image.directories[PE_DIRECTORY_EXPORT];
    if (directory.rva == 0 || directory.size == 0) return "no export directory";
    ByteReader reader{RvaBytes(image, directory.rva)};
    // These are the export directory's name address, function count, name count and the three
    // table addresses, at their fixed offsets. A directory that falls outside the file leaves the
    // reader's ok flag false.
    const std::uint32_t nameRva = ReadU32(reader, 12);
    const std::uint32_t functionCount = ReadU32(reader, 20);
    const std::uint32_t nameCount = ReadU32(reader, 24);
    const std::uint32_t functionsRva = ReadU32(reader, 28);
    const std::uint32_t namesRva = ReadU32(reader, 32);
    const std::uint32_t ordinalsRva = ReadU32(reader, 36);
    if (!reader.ok) return "export directory outside the file";
    // Each name maps to one function, so more names than functions is rejected. The cap also
    // bounds the loop below.
    if (functionCount > MAX_EXPORTS || nameCount > functionCount) {
        return "export counts out of range (" + std::to_string(functionCount) + " functions, " +
               std::to_string(nameCount) + " names)";
    }
    exports.functionCount = functionCount;
    // An unreadable module name becomes empty instead of failing the read.
    exports.dllName = ReadRvaText(image, nameRva, MAX_NAME_LENGTH).value_or("");

    // Each table's reader is built even when its address has no bytes. A bad table is only caught
    // when it is first used, so with zero names no table is ever checked.
    ByteReader functions{RvaBytes(image, functionsRva)};
    ByteReader names{RvaBytes(image, namesRva)};
    ByteReader ordinals{RvaBytes(image, ordinalsRva)};
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        // The name and ordinal tables run in parallel. Entry i of the ordinal table indexes the
        // address table directly, with no ordinal base added.
        const std::uint32_t textRva = ReadU32(names, 4ull * i);
        const std::uint16_t ordinal = ReadU16(ordinals, 2ull * i);
        if (!names.ok || !ordinals.ok) return "export name tables outside the file";
        if (ordinal >= functionCount)
            return "export name " + std::to_string(i) + " has ordinal index out of range";
        const std::uint32_t rva = ReadU32(functions, 4ull * ordinal);
        if (!functions.ok) return "export address table outside the file";
        const std::optional<std::string> name = ReadRvaText(image, textRva, MAX_NAME_LENGTH);
        if (!name) return "export name " + std::to_string(i) + " outside the file or unterminated";
        // Example: with the directory at 0x3000 and size 0x100, an address of 0x3050 lies inside
        // it and so is a forwarder string, not code.
        const bool forwarded = rva >= directory.rva && rva - directory.rva < directory.size;
        exports.named.push_back(PeExport{*name, rva, forwarded});
    }
    return {};
}

std::string ReadPeImports(const PeImage& image, std::vector<PeImport>& imports) {
    imports.clear();
    const PeDirectory directory = image.directories[PE_DIRECTORY_IMPORT];
    // Unlike exports, a module with no imports is not an error; the list simply stays empty.
    if (directory.rva == 0 || directory.size == 0) return {};
    ByteReader reader{RvaBytes(image, directory.rva)};
    // Each lookup entry is pointer-sized: 8 bytes in PE32+, 4 in PE32.
    const unsigned thunkSize = image.optionalMagic == PE_MAGIC_PE32_PLUS ? 8 : 4;
    // Descriptors are walked until the all-zero entry that ends the table. The directory's size is
    // not used to stop the walk.
    for (std::uint32_t i = 0;; ++i) {
        if (i == MAX_IMPORT_DESCRIPTORS)
            return "import directory has no end within " + std::to_string(i) + " entries";
        const std::uint64_t at = IMPORT_DESCRIPTOR_SIZE * i;
        const std::uint32_t lookupRva = ReadU32(reader, at);
        const std::uint32_t nameRva = ReadU32(reader, at + 12);
        const std::uint32_t addressRva = ReadU32(reader, at + 16);
        if (!reader.ok) return "import directory runs out of the file before its end entry";
        // The end entry is recognised by its lookup, name and address fields alone; its other two
        // fields are not read.
        if (lookupRva == 0 && nameRva == 0 && addressRva == 0) break;
        const std::optional<std::string> name = ReadRvaText(image, nameRva, MAX_NAME_LENGTH);
        if (!name) return "import " + std::to_string(i) + ": DLL name outside the file or unterminated";
        // The lookup table names what is imported; old linkers leave it 0 and only fill the
        // address table, which holds the same entries in the file.
        ByteReader thunks{RvaBytes(image, lookupRva != 0 ? lookupRva : addressRva)};
        PeImport import{*name, 0};
        // Counts entries up to the zero entry that ends this DLL's list. The entry at index
        // functionCount is at offset thunkSize × functionCount.
        while (ReadLittleEndian(thunks, std::uint64_t{thunkSize} * import.functionCount, thunkSize) != 0) {
            if (++import.functionCount == MAX_THUNKS_PER_DLL)
                return "import " + *name + ": function list has no end";
        }
        // Any read past the available bytes during the count is caught here, after the loop.
        if (!thunks.ok) return "import " + *name + ": function list outside the file";
        imports.push_back(import);
    }
    return {};
}

namespace {

// Shared state for one recursive walk of the resource tree. Every offset in the walk is relative
// to the start of `section`.
struct ResourceWalk {
    Bytes section; // from the resource directory to the end of its section's data
    // Offsets of directories already walked, used to detect loops.
    std::set<std::uint64_t> visited;
    // A total across all levels of the tree, not per directory, so a wide tree is bounded as well
    // as a deep one.
    std::uint32_t entries = 0;
};

std::string ReadResourceKey(const ResourceWalk& walk, std::uint32_t raw, PeResourceKey& key) {
    key = PeResourceKey{};
    // With the high bit clear, the raw value itself is the numeric id.
    if ((raw & RESOURCE_HIGH_BIT) == 0) {
        key.id = raw;
        return {};
    }
    // A counted UTF-16 name; only its ASCII part matters for a report.
    ByteReader reader{walk.section};
    // With the high bit set, the rest is the offset of a 16-bit length followed by that many
    // UTF-16 units.
    const std::uint64_t at = raw & ~RESOURCE_HIGH_BIT;
    const std::uint16_t length = ReadU16(reader, at);
    for (std::uint64_t i = 0; i < length && reader.ok; ++i) {
        const std::uint16_t unit = ReadU16(reader, at + 2 + 2 * i);
        // Example: the units 'A', 'B', 0x00E9 become "AB?". NUL units and any unit of 0x80 or more
        // become '?'.
        key.name.push_back(unit > 0 && unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    if (!reader.ok) return "resource name outside the resource section";
    if (key.name.empty()) key.name = "?"; // a named entry stays named even when its name is empty
    return {};
}

// The tree has exactly three levels: type, id, language. Every directory may be reached once:
// a subdirectory offset that leads back to a directory already walked is a loop.
std::string WalkResourceDirectory(ResourceWalk& walk, std::uint64_t offset, int level, PeResource path,
                                  std::vector<PeResource>& resources) {
    // A set insert fails on a repeated offset. That stops both cycles and two entries that share
    // one subdirectory.
    if (!walk.visited.insert(offset).second)
        return "resource directory at " + HexText(offset) + " reached twice (loop)";
    ByteReader reader{walk.section};
    // The named and numbered entry counts come from offsets 12 and 14. Their sum is at most
    // 131070, so 8 × count cannot overflow.
    const std::uint32_t count = std::uint32_t{ReadU16(reader, offset + 12)} + ReadU16(reader, offset + 14);
    if (!reader.ok) return "resource directory at " + HexText(offset) + " outside the resource section";
    if (!Fits(walk.section, offset + RESOURCE_DIRECTORY_SIZE, RESOURCE_ENTRY_SIZE * count)) {
        return "resource directory at " + HexText(offset) + " has entries outside the resource section";
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Counted before any recursion, so the cap holds across the whole tree.
        if (++walk.entries > MAX_RESOURCE_ENTRIES) return "resource tree has too many entries";
        const std::uint64_t at = offset + RESOURCE_DIRECTORY_SIZE + RESOURCE_ENTRY_SIZE * i;
        const std::uint32_t rawKey = ReadU32(reader, at);
        const std::uint32_t target = ReadU32(reader, at + 4);
        PeResourceKey key;
        if (std::string error = ReadResourceKey(walk, rawKey, key); !error.empty()) return error;
        const bool isDirectory = (target & RESOURCE_HIGH_BIT) != 0;
        const std::uint64_t targetOffset = target & ~RESOURCE_HIGH_BIT;
        // Level 0 holds types and level 1 holds ids; both must point to subdirectories. Level 2
        // holds languages, which point to data entries.
        if (level < 2) {
            if (!isDirectory) return "resource tree level " + std::to_string(level) + " entry is not a directory";
            // Copied for each entry, so siblings never see each other's keys.
            PeResource next = path;
            (level == 0 ? next.type : next.id) = key;
            std::string error = WalkResourceDirectory(walk, targetOffset, level + 1, next, resources);
            if (!error.empty()) return error;
            continue;
        }
        if (isDirectory) return "resource tree deeper than type, id and language";
        // A named entry always has a non-empty name, because ReadResourceKey sets "?" for an empty
        // one. That makes this test reliable.
        if (!key.name.empty()) return "resource language entry has a name instead of a number";
        ByteReader data{walk.section};
        PeResource resource = path;
        resource.language = key.id;
        // The data entry holds the resource's address and size. The address is only recorded here;
        // nothing checks that it lies inside the file.
        resource.dataRva = ReadU32(data, targetOffset);
        resource.size = ReadU32(data, targetOffset + 4);
        // Checks the whole 16-byte data entry, not just the 8 bytes that were read.
        if (!data.ok || !Fits(walk.section, targetOffset, RESOURCE_DATA_ENTRY_SIZE)) {
            return "resource data entry at " + HexText(targetOffset) + " outside the resource section";
        }
        resources.push_back(resource);
    }
    return {};
}

} // namespace

std::string ReadPeResources(const PeImage& image, std::vector<PeResource>& resources) {
    resources.clear();
    const PeDirectory directory = image.directories[PE_DIRECTORY_RESOURCE];
    if (directory.rva == 0 || directory.size == 0) return "no resource directory";
    // The section view starts at the resource directory itself, which is where the tree's offsets
    // are measured from. The root is offset 0.
    ResourceWalk walk{RvaBytes(image, directory.rva), {}, 0};
    if (walk.section.empty()) return "resource directory outside the file";
    return WalkResourceDirectory(walk, 0, 0, PeResource{}, resources);
}
