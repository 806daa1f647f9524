// Lays out a two-section PE image (.text with one instruction, .data holding the exported records,
// the export and import directories and the resource tree) from a PeFixture.
#include "pe_fixture.h"

#include <map>

namespace {

constexpr std::uint32_t FILE_ALIGNMENT = 0x200;
constexpr std::uint32_t TEXT_RVA = 0x1000;
constexpr std::uint32_t DATA_RVA = 0x2000;
constexpr std::size_t PE_HEADER = 0x40;
constexpr std::size_t TEXT_FILE_OFFSET = 0x200;
constexpr std::size_t DATA_FILE_OFFSET = 0x400;

void PutU64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value) {
    PutU32(bytes, offset, static_cast<std::uint32_t>(value));
    PutU32(bytes, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// Appends to the .data section; offsets returned are section offsets, RVAs add DATA_RVA.
struct DataWriter {
    std::vector<std::uint8_t> bytes;

    std::size_t Reserve(std::size_t size) {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        const std::size_t at = bytes.size();
        bytes.resize(at + size, 0);
        return at;
    }
    std::size_t Text(const std::string& text) {
        const std::size_t at = Reserve(text.size() + 1);
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return at;
    }
    std::size_t Blob(const std::vector<std::uint8_t>& blob) {
        const std::size_t at = Reserve(blob.size());
        std::copy(blob.begin(), blob.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return at;
    }
    void PutPointer(std::size_t at, std::uint64_t value, unsigned width) {
        if (width == 8) {
            PutU64(bytes, at, value);
        } else {
            PutU32(bytes, at, static_cast<std::uint32_t>(value));
        }
    }
};

std::uint32_t Rva(std::size_t dataOffset) { return DATA_RVA + static_cast<std::uint32_t>(dataOffset); }

void WriteExports(DataWriter& data, const PeFixture& fixture, std::size_t importTable, std::size_t linkage,
                  std::size_t& directory) {
    const std::uint32_t count = static_cast<std::uint32_t>(fixture.exports.size());
    directory = data.Reserve(40);
    const std::size_t functions = data.Reserve(4 * count);
    const std::size_t names = data.Reserve(4 * count);
    const std::size_t ordinals = data.Reserve(2 * count);
    PutU32(data.bytes, directory + 12, Rva(data.Text("soundgauge.dll")));
    PutU32(data.bytes, directory + 16, 1);
    PutU32(data.bytes, directory + 20, count);
    PutU32(data.bytes, directory + 24, count);
    PutU32(data.bytes, directory + 28, Rva(functions));
    PutU32(data.bytes, directory + 32, Rva(names));
    PutU32(data.bytes, directory + 36, Rva(ordinals));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string& name = fixture.exports[i];
        std::uint32_t rva = Rva(name == "Linkage" ? linkage : importTable);
        if (fixture.exportsInCode) rva = TEXT_RVA;
        PutU32(data.bytes, functions + 4 * i, rva);
        PutU32(data.bytes, names + 4 * i, Rva(data.Text(name)));
        PutU16(data.bytes, ordinals + 2 * i, static_cast<std::uint16_t>(i));
    }
}

std::size_t WriteImports(DataWriter& data, const PeFixture& fixture, unsigned pointer) {
    const std::size_t directory = data.Reserve(20 * (fixture.imports.size() + 1));
    for (std::size_t i = 0; i < fixture.imports.size(); ++i) {
        // One function per DLL, by name: a hint and the name, then the lookup and address tables.
        const std::size_t hintName = data.Reserve(2);
        data.Text("Function" + std::to_string(i));
        const std::size_t lookup = data.Reserve(2 * pointer);
        const std::size_t address = data.Reserve(2 * pointer);
        data.PutPointer(lookup, Rva(hintName), pointer);
        data.PutPointer(address, Rva(hintName), pointer);
        const std::size_t at = directory + 20 * i;
        PutU32(data.bytes, at, Rva(lookup));
        PutU32(data.bytes, at + 12, Rva(data.Text(fixture.imports[i])));
        PutU32(data.bytes, at + 16, Rva(address));
    }
    return directory;
}

// Writes one directory with the given numeric keys; returns its offset from the resource root and
// the offsets of its entries, whose targets the caller fills in.
std::size_t WriteResourceDirectory(DataWriter& data, std::size_t root, const std::vector<std::uint32_t>& keys,
                                   std::vector<std::size_t>& entries) {
    const std::size_t at = data.Reserve(16 + 8 * keys.size());
    PutU16(data.bytes, at + 14, static_cast<std::uint16_t>(keys.size()));
    entries.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        PutU32(data.bytes, at + 16 + 8 * i, keys[i]);
        entries.push_back(at + 16 + 8 * i + 4);
    }
    return at - root;
}

std::size_t WriteResources(DataWriter& data, const std::vector<FixtureResource>& resources) {
    std::map<std::uint32_t, std::map<std::uint32_t, std::map<std::uint32_t, const FixtureResource*>>> tree;
    for (const FixtureResource& resource : resources)
        tree[resource.type][resource.id][resource.language] = &resource;
    constexpr std::uint32_t SUBDIRECTORY = 0x80000000;

    std::vector<std::uint32_t> keys;
    for (const auto& [type, ids] : tree) keys.push_back(type);
    std::vector<std::size_t> typeEntries;
    const std::size_t root = data.Reserve(0);
    WriteResourceDirectory(data, root, keys, typeEntries);
    std::size_t t = 0;
    for (const auto& [type, ids] : tree) {
        keys.clear();
        for (const auto& [id, languages] : ids) keys.push_back(id);
        std::vector<std::size_t> idEntries;
        PutU32(data.bytes, typeEntries[t++], SUBDIRECTORY | WriteResourceDirectory(data, root, keys, idEntries));
        std::size_t i = 0;
        for (const auto& [id, languages] : ids) {
            keys.clear();
            for (const auto& [language, resource] : languages) keys.push_back(language);
            std::vector<std::size_t> languageEntries;
            PutU32(data.bytes, idEntries[i++],
                   SUBDIRECTORY | WriteResourceDirectory(data, root, keys, languageEntries));
            std::size_t l = 0;
            for (const auto& [language, resource] : languages) {
                const std::size_t entry = data.Reserve(16);
                PutU32(data.bytes, languageEntries[l++], static_cast<std::uint32_t>(entry - root));
                PutU32(data.bytes, entry, Rva(data.Blob(resource->data)));
                PutU32(data.bytes, entry + 4, static_cast<std::uint32_t>(resource->data.size()));
            }
        }
    }
    return root;
}

} // namespace

void PutU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value));
    PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::uint8_t> BlackBitmap() {
    std::vector<std::uint8_t> dib(40 + 4 * 256 + 12 * 10, 0);
    PutU32(dib, 0, 40);
    PutU32(dib, 4, 10);
    PutU32(dib, 8, 10);
    PutU16(dib, 12, 1);
    PutU16(dib, 14, 8);
    PutU32(dib, 20, 120);
    PutU32(dib, 24, 7874);
    PutU32(dib, 28, 7874);
    PutU32(dib, 32, 256);
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t c = 0; c < 3; ++c) dib[40 + 4 * i + c] = static_cast<std::uint8_t>(i);
    }
    return dib;
}

std::vector<std::uint8_t> VersionInfo(const unsigned (&file)[4], const unsigned (&product)[4]) {
    const std::u16string key = u"VS_VERSION_INFO";
    std::vector<std::uint8_t> info(40 + 52, 0);
    PutU16(info, 0, static_cast<std::uint16_t>(info.size()));
    PutU16(info, 2, 52);
    for (std::size_t i = 0; i < key.size(); ++i) PutU16(info, 6 + 2 * i, key[i]);
    PutU32(info, 40, 0xFEEF04BD);
    PutU32(info, 44, 0x00010000);
    PutU32(info, 48, file[0] << 16 | file[1]);
    PutU32(info, 52, file[2] << 16 | file[3]);
    PutU32(info, 56, product[0] << 16 | product[1]);
    PutU32(info, 60, product[2] << 16 | product[3]);
    return info;
}

PeFixture GaugeFixture(PeArch arch) {
    PeFixture fixture;
    fixture.arch = arch;
    fixture.resources = {{2, 256, 1033, BlackBitmap()}, {16, 1, 1033, VersionInfo({3, 9, 1, 0}, {3, 9, 1, 0})}};
    return fixture;
}

BuiltPe BuildPe(const PeFixture& fixture) {
    const bool plus = fixture.arch == PeArch::X64;
    const unsigned pointer = plus ? 8 : 4;
    BuiltPe built;

    DataWriter data;
    const std::size_t importTable = data.Reserve(2 * (4 + pointer));
    PutU32(data.bytes, importTable, 0x0F);
    const std::size_t linkage = data.Reserve(4 * 4 + 4 * pointer);
    PutU32(data.bytes, linkage, 0x13);
    std::size_t exports = 0;
    WriteExports(data, fixture, importTable, linkage, exports);
    const std::size_t imports = WriteImports(data, fixture, pointer);
    const std::size_t resources = WriteResources(data, fixture.resources);
    const std::size_t dataSize = data.bytes.size();
    const std::size_t dataRawSize = (dataSize + FILE_ALIGNMENT - 1) / FILE_ALIGNMENT * FILE_ALIGNMENT;

    std::vector<std::uint8_t>& bytes = built.bytes;
    bytes.assign(DATA_FILE_OFFSET + dataRawSize, 0);
    PutU16(bytes, 0, 0x5A4D);
    PutU32(bytes, 0x3C, PE_HEADER);
    PutU32(bytes, PE_HEADER, 0x00004550);
    const std::size_t coff = PE_HEADER + 4;
    const std::size_t optionalSize = plus ? 240 : 224;
    PutU16(bytes, coff, plus ? 0x8664 : 0x014C);
    PutU16(bytes, coff + 2, 2);
    PutU16(bytes, coff + 16, static_cast<std::uint16_t>(optionalSize));
    PutU16(bytes, coff + 18, static_cast<std::uint16_t>(0x0002 | (fixture.dllFlag ? 0x2000 : 0)));
    const std::size_t optional = coff + 20;
    PutU16(bytes, optional, plus ? 0x020B : 0x010B);
    const std::size_t directories = optional + (plus ? 112 : 96);
    PutU32(bytes, optional + (plus ? 108 : 92), 16);
    PutU32(bytes, directories + 0, Rva(exports));
    PutU32(bytes, directories + 4, 40);
    PutU32(bytes, directories + 8, Rva(imports));
    PutU32(bytes, directories + 12, static_cast<std::uint32_t>(20 * (fixture.imports.size() + 1)));
    PutU32(bytes, directories + 16, Rva(resources));
    PutU32(bytes, directories + 20, static_cast<std::uint32_t>(dataSize - resources));

    const std::size_t sections = optional + optionalSize;
    const std::string names[2] = {".text", ".data"};
    const std::uint32_t rvas[2] = {TEXT_RVA, DATA_RVA};
    const std::uint32_t virtualSizes[2] = {1, static_cast<std::uint32_t>(dataSize)};
    const std::uint32_t rawSizes[2] = {FILE_ALIGNMENT, static_cast<std::uint32_t>(dataRawSize)};
    const std::uint32_t offsets[2] = {TEXT_FILE_OFFSET, DATA_FILE_OFFSET};
    const std::uint32_t flags[2] = {0x60000020, 0xC0000040}; // code, execute, read; data, read, write
    for (std::size_t s = 0; s < 2; ++s) {
        const std::size_t at = sections + 40 * s;
        std::copy(names[s].begin(), names[s].end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        PutU32(bytes, at + 8, virtualSizes[s]);
        PutU32(bytes, at + 12, rvas[s]);
        PutU32(bytes, at + 16, rawSizes[s]);
        PutU32(bytes, at + 20, offsets[s]);
        PutU32(bytes, at + 36, flags[s]);
    }
    bytes[TEXT_FILE_OFFSET] = 0xC3; // ret
    std::copy(data.bytes.begin(), data.bytes.end(), bytes.begin() + DATA_FILE_OFFSET);

    built.peHeader = PE_HEADER;
    built.sectionTable = sections;
    built.exportDirectory = DATA_FILE_OFFSET + exports;
    built.importDirectory = DATA_FILE_OFFSET + imports;
    built.resourceRoot = DATA_FILE_OFFSET + resources;
    built.dataEnd = DATA_FILE_OFFSET + dataSize;
    return built;
}
