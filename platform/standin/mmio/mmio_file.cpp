// Opening, buffered reading, seeking and direct buffer access of the multimedia file I/O stand-in.
// Results follow what the real functions return under wine64 (docs/platform-notes-mmio.md); only
// reading is supported, as that is all a WAV reader needs.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "files/win_path.h"
#include "mmio/mmio_file.h"
#include "standin/mmio.h"

namespace {

// The I/O buffer of MMIO_ALLOCBUF when the caller names no size. Windows allocates 8 KiB and
// copies the file into it. Here the buffer is a window over a private mapping of the file, so a
// refill copies nothing and a reader that copies out of the buffer (as WaveFile does) loads a file
// at about the speed of one plain read(). The reader accepts any size: it asks the buffer.
constexpr LONG STANDIN_BUFFER_BYTES = 256 * 1024;

constexpr std::int64_t PAGE_BYTES = 4096;

// Open flags the stand-in honours: reading, the I/O buffer, and the sharing modes (which need
// nothing on Linux). Writing, creating, parsing, deleting and the rest are refused.
constexpr DWORD MMIO_SHARE_MASK = 0x00000070;
constexpr DWORD SUPPORTED_OPEN_FLAGS = MMIO_ALLOCBUF | MMIO_SHARE_MASK;

std::mutex liveMutex;
std::unordered_set<HMMIO> liveHandles;

bool HasDirectoryPart(const char* path) { return std::strpbrk(path, "\\/:") != nullptr; }

std::int64_t PageRound(std::int64_t bytes) { return (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES; }

// pread until `count` bytes or the end of the file: the number read, or -1 on a read error.
std::int64_t ReadAt(int fd, char* destination, std::int64_t count, std::int64_t offset) {
    std::int64_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd, destination + total, static_cast<size_t>(count - total), offset + total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return total > 0 ? total : -1;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

// Maps the file privately (the caller may write into its buffer, as on Windows, without touching
// the file), followed by zero pages so that a window standing at the end of the file still has
// cchBuffer bytes of memory. Offsets past 2 GiB are out of the platform's reach and not mapped.
bool MapFile(HMMIO mmio) {
    struct stat st {};
    if (::fstat(mmio->fd, &st) != 0) return false;
    const std::int64_t fileBytes = std::min<std::int64_t>(st.st_size, LONG_MAX);
    const std::size_t regionBytes = static_cast<std::size_t>(PageRound(fileBytes) + PageRound(mmio->cchBuffer));
    void* region = ::mmap(nullptr, regionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return false;
    if (fileBytes > 0 && ::mmap(region, static_cast<std::size_t>(fileBytes), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_FIXED, mmio->fd, 0) == MAP_FAILED) {
        ::munmap(region, regionBytes);
        return false;
    }
    mmio->region = static_cast<char*>(region);
    mmio->regionBytes = regionBytes;
    mmio->mappedBytes = fileBytes;
    mmio->window = mmio->region;
    return true;
}

// Where the readable bytes end: the size at opening, or less when the file has shrunk since, as
// a page the file no longer has would fault when touched.
std::int64_t ReadableEnd(HMMIO mmio) {
    struct stat st {};
    if (::fstat(mmio->fd, &st) == 0 && st.st_size < mmio->mappedBytes) return st.st_size;
    return mmio->mappedBytes;
}

LONG HeldFrom(HMMIO mmio, std::int64_t offset) {
    const std::int64_t held = ReadableEnd(mmio) - offset;
    return held <= 0 ? 0 : static_cast<LONG>(std::min<std::int64_t>(held, mmio->cchBuffer));
}

// A refill: the buffer now shows the file from `offset` on.
void MoveWindow(HMMIO mmio, std::int64_t offset) {
    mmio->bufOffset = offset;
    mmio->next = 0;
    mmio->window = mmio->region + std::min(offset, mmio->mappedBytes);
    mmio->endRead = HeldFrom(mmio, offset);
#ifdef MADV_POPULATE_READ
    // Map the window's pages in one call rather than one fault at a time (Linux 5.14 and later;
    // elsewhere the pages fault in as they are read).
    if (mmio->endRead > 0) {
        const auto first = reinterpret_cast<std::uintptr_t>(mmio->window) / PAGE_BYTES * PAGE_BYTES;
        const auto end =
            reinterpret_cast<std::uintptr_t>(mmio->window) + static_cast<std::uintptr_t>(mmio->endRead);
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
    }
#endif
}

// After a seek out of the buffer: nothing buffered, the window standing at the new position.
void EmptyBufferAt(HMMIO mmio, std::int64_t offset) {
    mmio->bufOffset = offset;
    mmio->next = mmio->endRead = 0;
    if (mmio->region) mmio->window = mmio->region + std::min(offset, mmio->mappedBytes);
}

// Before the caller reads the buffer directly: never show bytes the file no longer has.
void ClampToFile(HMMIO mmio) {
    const LONG held = HeldFrom(mmio, mmio->bufOffset);
    if (held < mmio->endRead) mmio->endRead = std::max(held, mmio->next);
}

std::int64_t Position(HMMIO mmio) { return mmio->bufOffset + mmio->next; }

bool InBuffer(HMMIO mmio, const char* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(mmio->window);
    return at >= start && at - start <= static_cast<std::uintptr_t>(mmio->cchBuffer);
}

void PublishBuffer(HMMIO mmio, MMIOINFO* info) {
    char* base = mmio->window;
    info->pchBuffer = base;
    info->pchNext = base ? base + mmio->next : nullptr;
    info->pchEndRead = base ? base + mmio->endRead : nullptr;
    info->pchEndWrite = base ? base + mmio->cchBuffer : nullptr;
    info->lBufOffset = static_cast<LONG>(mmio->bufOffset);
    info->lDiskOffset = static_cast<LONG>(mmio->bufOffset + mmio->endRead);
}

} // namespace

namespace standin {

bool IsLiveMmio(HMMIO mmio) {
    std::lock_guard lock(liveMutex);
    return mmio != nullptr && liveHandles.count(mmio) != 0;
}

} // namespace standin

int StandInOpenMmioHandles() {
    std::lock_guard lock(liveMutex);
    return static_cast<int>(liveHandles.size());
}

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
    auto fail = [info](MMRESULT error) -> HMMIO {
        if (info) info->wErrorRet = error;
        return nullptr;
    };
    if ((flags & ~SUPPORTED_OPEN_FLAGS) != 0) return fail(MMSYSERR_INVALPARAM);
    // Custom I/O procedures and memory files are not modelled.
    if (info && (info->pIOProc != nullptr || info->fccIOProc != 0)) return fail(MMSYSERR_INVALPARAM);
    if (fileName == nullptr) return fail(MMIOERR_FILENOTFOUND);

    // Windows searches its path for a name without a directory part: the current directory first,
    // then the Windows directory (measured; the program's own folder is not modelled).
    int fd = standin::OpenWindowsFile(fileName, standin::BareName::CurrentDirectory);
    if (fd < 0 && !HasDirectoryPart(fileName))
        fd = standin::OpenWindowsFile(fileName, standin::BareName::WindowsDirectory);
    if (fd < 0) return fail(MMIOERR_FILENOTFOUND);

    auto* mmio = new (std::nothrow) HMMIO__;
    if (mmio == nullptr) {
        ::close(fd);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    mmio->fd = fd;
    mmio->openFlags = flags;
    if (flags & MMIO_ALLOCBUF) {
        mmio->cchBuffer = (info && info->cchBuffer > 0) ? info->cchBuffer : STANDIN_BUFFER_BYTES;
        if (!MapFile(mmio)) {
            ::close(fd);
            delete mmio;
            return fail(MMIOERR_OUTOFMEMORY);
        }
    }
    std::lock_guard lock(liveMutex);
    liveHandles.insert(mmio);
    if (info) info->wErrorRet = MMSYSERR_NOERROR;
    return mmio;
}

MMRESULT mmioClose(HMMIO mmio, UINT /*flags*/) {
    {
        std::lock_guard lock(liveMutex);
        if (mmio == nullptr || liveHandles.erase(mmio) == 0) return MMSYSERR_INVALHANDLE;
    }
    if (mmio->region) ::munmap(mmio->region, mmio->regionBytes);
    ::close(mmio->fd);
    delete mmio;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
    if (!standin::IsLiveMmio(mmio) || count < 0 || (buffer == nullptr && count > 0)) return -1;
    if (mmio->cchBuffer == 0) {
        const std::int64_t got = ReadAt(mmio->fd, buffer, count, mmio->bufOffset);
        if (got > 0) mmio->bufOffset += got;
        return static_cast<LONG>(got);
    }
    ClampToFile(mmio);
    LONG total = 0;
    while (total < count) {
        const LONG held = mmio->endRead - mmio->next;
        if (held == 0) {
            MoveWindow(mmio, Position(mmio));
            if (mmio->endRead == 0) break; // end of the file
            continue;
        }
        const LONG run = std::min(held, count - total);
        std::memcpy(buffer + total, mmio->window + mmio->next, static_cast<size_t>(run));
        mmio->next += run;
        total += run;
    }
    return total;
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
    if (!standin::IsLiveMmio(mmio)) return -1;
    std::int64_t base = 0;
    switch (origin) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = Position(mmio);
        break;
    case SEEK_END: {
        // Counted from the end as Windows documents it; Wine 8 subtracts the offset instead.
        struct stat st {};
        if (::fstat(mmio->fd, &st) != 0) return -1;
        base = st.st_size;
        break;
    }
    default:
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > LONG_MAX) return -1;
    if (mmio->cchBuffer != 0 && target >= mmio->bufOffset && target <= mmio->bufOffset + mmio->endRead) {
        mmio->next = static_cast<LONG>(target - mmio->bufOffset);
    } else {
        // Seeking past the end of the file is allowed; reads there deliver nothing.
        EmptyBufferAt(mmio, target);
    }
    return static_cast<LONG>(target);
}

MMRESULT mmioGetInfo(HMMIO mmio, LPMMIOINFO info, UINT /*flags*/) {
    if (!standin::IsLiveMmio(mmio)) return MMSYSERR_INVALHANDLE;
    if (info == nullptr) return MMSYSERR_INVALPARAM;
    *info = MMIOINFO{};
    info->dwFlags = mmio->openFlags;
    info->fccIOProc = mmioFOURCC('D', 'O', 'S', ' ');
    info->cchBuffer = mmio->cchBuffer;
    info->hmmio = mmio;
    if (mmio->cchBuffer != 0) ClampToFile(mmio);
    PublishBuffer(mmio, info);
    if (mmio->cchBuffer == 0) info->lDiskOffset = static_cast<LONG>(mmio->bufOffset);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO mmio, LPMMIOINFO info, UINT flags) {
    if (!standin::IsLiveMmio(mmio)) return MMSYSERR_INVALHANDLE;
    if (info == nullptr) return MMSYSERR_INVALPARAM;
    if (mmio->cchBuffer == 0) return MMIOERR_UNBUFFERED;
    if (flags != MMIO_READ) return MMSYSERR_INVALPARAM;
    // The next buffer follows the bytes the current one holds, whether or not the caller consumed
    // them all (measured: unconsumed bytes are skipped). At the end of the file it comes back empty.
    MoveWindow(mmio, mmio->bufOffset + mmio->endRead);
    PublishBuffer(mmio, info);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO mmio, const MMIOINFO* info, UINT /*flags*/) {
    if (!standin::IsLiveMmio(mmio)) return MMSYSERR_INVALHANDLE;
    if (info == nullptr) return MMSYSERR_INVALPARAM;
    if (mmio->cchBuffer == 0) return MMSYSERR_NOERROR;
    if (!InBuffer(mmio, info->pchNext) || !InBuffer(mmio, info->pchEndRead) || !InBuffer(mmio, info->pchEndWrite))
        return MMSYSERR_INVALPARAM;
    mmio->next = static_cast<LONG>(info->pchNext - mmio->window);
    // The caller may lower the end of the buffered bytes, not raise it past what the file holds.
    mmio->endRead = std::min(static_cast<LONG>(info->pchEndRead - mmio->window), HeldFrom(mmio, mmio->bufOffset));
    if (mmio->next > mmio->endRead) {
        // Consumed past the buffered bytes: the position stands there, with nothing buffered.
        EmptyBufferAt(mmio, mmio->bufOffset + mmio->next);
    }
    return MMSYSERR_NOERROR;
}
