// The stand-in's record behind an HMMIO handle, shared by the buffered file functions and the
// chunk functions. Only the stand-in sees it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/mmio.h"

// One open file. The position of the file is bufOffset + next; the buffer holds the file's bytes
// from bufOffset on, endRead of them. Without an I/O buffer (cchBuffer 0), bufOffset alone is the
// position.
struct HMMIO__ {
    int fd = -1;
    DWORD openFlags = 0;
    LONG cchBuffer = 0;
    std::unique_ptr<char[]> buffer;
    std::int64_t bufOffset = 0;
    LONG next = 0;
    LONG endRead = 0;
};

namespace standin {

// True while the handle is open: every mmio call checks its handle, so a stale or invented handle
// gets an error result instead of touching freed memory.
bool IsLiveMmio(HMMIO mmio);

} // namespace standin
