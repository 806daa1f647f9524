// Bounded little-endian reads from untrusted bytes: a read past the end yields 0 and marks the
// reader failed, so a parser reads a whole record and then checks once whether it was all there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

using Bytes = std::span<const std::uint8_t>;

struct ByteReader {
    Bytes bytes;
    bool ok = true;
};

// Offsets and lengths come from the file: 64-bit arithmetic and the "need > left" form keep
// every comparison free of wrap-around.
inline bool Fits(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

inline Bytes SliceFrom(Bytes bytes, std::uint64_t offset) {
    return offset <= bytes.size() ? bytes.subspan(static_cast<std::size_t>(offset)) : Bytes{};
}

inline std::uint64_t ReadLittleEndian(ByteReader& reader, std::uint64_t offset, unsigned width) {
    if (!Fits(reader.bytes, offset, width)) {
        reader.ok = false;
        return 0;
    }
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value |= std::uint64_t{reader.bytes[static_cast<std::size_t>(offset) + i]} << (8 * i);
    }
    return value;
}

inline std::uint8_t ReadU8(ByteReader& reader, std::uint64_t offset) {
    return static_cast<std::uint8_t>(ReadLittleEndian(reader, offset, 1));
}
inline std::uint16_t ReadU16(ByteReader& reader, std::uint64_t offset) {
    return static_cast<std::uint16_t>(ReadLittleEndian(reader, offset, 2));
}
inline std::uint32_t ReadU32(ByteReader& reader, std::uint64_t offset) {
    return static_cast<std::uint32_t>(ReadLittleEndian(reader, offset, 4));
}
inline std::uint64_t ReadU64(ByteReader& reader, std::uint64_t offset) {
    return ReadLittleEndian(reader, offset, 8);
}
