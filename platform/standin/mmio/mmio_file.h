// The stand-in's record behind an HMMIO handle, shared by the buffered file functions and the
// chunk functions. Only the stand-in sees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mmio.h"

// One open file. The position is bufOffset + next. With an I/O buffer, the buffer is a window of
// cchBuffer bytes over a private mapping of the file: it holds the file's bytes from bufOffset on,
// endRead of them, and a refill moves the window instead of copying. Without one (cchBuffer 0),
// reads go to the file and bufOffset alone is the position.
struct HMMIO__ {
    int fd = -1;
    DWORD openFlags = 0;
    LONG cchBuffer = 0;
    char* region = nullptr;       // the file's pages, then cchBuffer bytes of zeros (so every
    std::size_t regionBytes = 0;  // window lies in memory the caller may read and write)
    std::int64_t mappedBytes = 0; // the file's size when it was opened
    char* window = nullptr;       // the I/O buffer's first byte
    std::int64_t bufOffset = 0;
    LONG next = 0;
    LONG endRead = 0;
};

namespace standin {

// True while the handle is open: every mmio call checks its handle, so a stale or invented handle
// gets an error result instead of touching freed memory.
bool IsLiveMmio(HMMIO mmio);

} // namespace standin
