// A PE file read into plain records: headers, sections, and the export, import and resource
// directories. Every field comes from untrusted bytes; each reader returns an error text instead
// of reading outside the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"

constexpr std::uint16_t PE_MACHINE_I386 = 0x014C;
constexpr std::uint16_t PE_MACHINE_AMD64 = 0x8664;
constexpr std::uint16_t PE_FILE_DLL = 0x2000;
constexpr std::uint16_t PE_MAGIC_PE32 = 0x010B;
constexpr std::uint16_t PE_MAGIC_PE32_PLUS = 0x020B;

constexpr std::uint32_t PE_SCN_CNT_CODE = 0x00000020;
constexpr std::uint32_t PE_SCN_CNT_INITIALIZED_DATA = 0x00000040;
constexpr std::uint32_t PE_SCN_MEM_EXECUTE = 0x20000000;
constexpr std::uint32_t PE_SCN_MEM_WRITE = 0x80000000;

constexpr std::size_t PE_DIRECTORY_EXPORT = 0;
constexpr std::size_t PE_DIRECTORY_IMPORT = 1;
constexpr std::size_t PE_DIRECTORY_RESOURCE = 2;
constexpr std::size_t PE_DIRECTORY_DELAY_IMPORT = 13;

struct PeSection {
    std::string name;
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawOffset = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t characteristics = 0;
};

struct PeDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

struct PeImage {
    Bytes file;
    std::uint16_t machine = 0;
    std::uint16_t fileCharacteristics = 0;
    std::uint16_t optionalMagic = 0;
    std::uint64_t imageBase = 0;
    std::vector<PeSection> sections;
    std::array<PeDirectory, 16> directories{}; // entries the file does not have stay empty
};

struct PeExport {
    std::string name;
    std::uint32_t rva = 0;
    bool forwarded = false; // the address points into the export directory: a forwarder string
};

struct PeExports {
    std::string dllName;
    std::uint32_t functionCount = 0; // named and ordinal-only together
    std::vector<PeExport> named;
};

struct PeImport {
    std::string dllName;
    std::uint32_t functionCount = 0;
};

// One level of a resource path: a numeric id, or a name when `name` is not empty.
struct PeResourceKey {
    std::uint32_t id = 0;
    std::string name;
};

struct PeResource {
    PeResourceKey type;
    PeResourceKey id;
    std::uint32_t language = 0;
    std::uint32_t dataRva = 0;
    std::uint32_t size = 0;
};

// Each returns an empty text on success, else what was wrong.
std::string ParsePeHeaders(Bytes file, PeImage& image);
std::string ReadPeExports(const PeImage& image, PeExports& exports);
std::string ReadPeImports(const PeImage& image, std::vector<PeImport>& imports);
std::string ReadPeResources(const PeImage& image, std::vector<PeResource>& resources);

// "0x" and the value in lower-case hex, for reports.
std::string HexText(std::uint64_t value);
// The section whose memory range holds the address, or null.
const PeSection* SectionOfRva(const PeImage& image, std::uint32_t rva);
// The file bytes from the address to the end of its section's data in the file; empty when the
// address has no bytes in the file.
Bytes RvaBytes(const PeImage& image, std::uint32_t rva);
// A NUL-terminated text at the address, at most maxLength characters; none if it does not end in
// its section.
std::optional<std::string> ReadRvaText(const PeImage& image, std::uint32_t rva, std::size_t maxLength);
