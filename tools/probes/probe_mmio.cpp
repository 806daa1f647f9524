// Probe of the Windows multimedia file I/O functions (mmio) where the WAV reader could see a
// difference: path handling of mmioOpenA, chunk search and its bounds, pad bytes, chunks that run
// past their parent or the end of the file, reads and buffer refills at the end of the data.
// Built with MinGW x86_64 and run under wine64 by tools/probes/run_probe_mmio.sh; it prints one
// line per case and a last line "sg-program-end rc=0".
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, DWORD v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// A chunk: id, size, data, and a pad byte after odd-sized data unless told otherwise.
void Chunk(Bytes& b, const char* id, const Bytes& data, bool pad = true) {
    PutId(b, id);
    Put32(b, static_cast<DWORD>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) b.push_back(0);
}
Bytes Fill(size_t n, unsigned char start) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(start + i);
    return b;
}
Bytes Fmt16(WORD tag) {
    Bytes b;
    const unsigned char f[16] = {static_cast<unsigned char>(tag),
                                 static_cast<unsigned char>(tag >> 8),
                                 1,
                                 0,
                                 0x44,
                                 0xAC,
                                 0,
                                 0,
                                 0x88,
                                 0x58,
                                 1,
                                 0,
                                 2,
                                 0,
                                 16,
                                 0};
    b.insert(b.end(), f, f + 16);
    return b;
}
// "RIFF", size (computed unless given), "WAVE", then the body.
Bytes Riff(const Bytes& body, const char* form = "WAVE", long long size = -1) {
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, size < 0 ? static_cast<DWORD>(body.size() + 4) : static_cast<DWORD>(size));
    PutId(b, form);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

void Write(const std::string& path, const Bytes& b) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD w = 0;
    if (!b.empty()) WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &w, nullptr);
    CloseHandle(h);
}

std::string Fcc(FOURCC f) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(f >> (8 * i));
        char t[8];
        if (c >= 32 && c < 127) {
            s += static_cast<char>(c);
        } else {
            std::snprintf(t, sizeof t, "\\x%02X", c);
            s += t;
        }
    }
    return s;
}

LONG Pos(HMMIO h) { return mmioSeek(h, 0, SEEK_CUR); }

HMMIO Open(const char* path) { return mmioOpenA(const_cast<LPSTR>(path), nullptr, MMIO_ALLOCBUF | MMIO_READ); }

void PrintCk(const char* label, MMRESULT rc, const MMCKINFO& ck, HMMIO h) {
    std::printf(
        "%s | rc=%u ckid=%s cksize=%lu(0x%lX) fccType=%s(0x%08lX) dwDataOffset=%lu dwFlags=0x%lX pos=%ld\n", label,
        rc, Fcc(ck.ckid).c_str(), ck.cksize, ck.cksize, Fcc(ck.fccType).c_str(), ck.fccType, ck.dwDataOffset,
        ck.dwFlags, h ? Pos(h) : -999L);
}

MMCKINFO Garbage() {
    MMCKINFO ck;
    std::memset(&ck, 0xAA, sizeof ck);
    return ck;
}

// Descend with a search id; the record starts as garbage so that every field written shows.
MMRESULT Find(HMMIO h, MMCKINFO& ck, const char* id, const MMCKINFO* parent, UINT flags, const char* label) {
    ck = Garbage();
    if (id) ck.ckid = mmioFOURCC(id[0], id[1], id[2], id[3]);
    MMRESULT rc = mmioDescend(h, &ck, parent, flags);
    PrintCk(label, rc, ck, h);
    return rc;
}

void OpenCase(const char* label, const std::string& path) {
    HMMIO h = Open(path.c_str());
    std::printf("open %s | path=\"%s\" len=%u handle=%s\n", label, path.c_str(),
                static_cast<unsigned>(path.size()), h ? "ok" : "NULL");
    if (h) mmioClose(h, 0);
}

void Info(const char* label, HMMIO h, const MMIOINFO& i) {
    std::printf("%s | dwFlags=0x%lX cchBuffer=%ld next=%lld endRead=%lld endWrite=%lld lBufOffset=%ld "
                "lDiskOffset=%ld hmmio=%s fccIOProc=%s\n",
                label, i.dwFlags, i.cchBuffer, static_cast<long long>(i.pchNext - i.pchBuffer),
                static_cast<long long>(i.pchEndRead - i.pchBuffer),
                static_cast<long long>(i.pchEndWrite - i.pchBuffer), i.lBufOffset, i.lDiskOffset,
                i.hmmio == h ? "same" : "other", Fcc(i.fccIOProc).c_str());
}

std::string dir;
std::string P(const char* name) { return dir + "\\" + name; }

void Paths() {
    Bytes small = Riff(Bytes{});
    Write(P("a.wav"), small);
    CreateDirectoryA(P("Sub").c_str(), nullptr);
    Write(P("Sub\\Mixed.Wav"), small);
    Write(P("p+q.wav"), small);
    Write(P("x.y+z.wav"), small);
    OpenCase("backslashes", P("a.wav"));
    OpenCase("forward slashes", dir + "/a.wav");
    OpenCase("letter case", P("SUB\\mixed.WAV"));
    OpenCase("trailing blanks", P("a.wav  "));
    OpenCase("trailing dot", P("a.wav."));
    OpenCase("trailing tab", P("a.wav\t"));
    OpenCase("missing", P("missing.wav"));
    OpenCase("directory", P("Sub"));
    OpenCase("empty", "");
    OpenCase("plus in name", P("p+q.wav"));
    OpenCase("dot plus in name", P("x.y+z.wav"));
    OpenCase("relative dot", ".\\mmio_probe\\a.wav");
    OpenCase("relative sub", "mmio_probe\\a.wav");
    OpenCase("relative forward", "mmio_probe/Sub/Mixed.Wav");

    // Where a bare name is looked up: current directory, the program's folder, the Windows directory.
    char windir[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string exeDir(exe);
    exeDir = exeDir.substr(0, exeDir.find_last_of("\\/"));
    std::string inWin = std::string(windir) + "\\mmio_probe_windir.wav";
    std::string inExe = exeDir + "\\mmio_probe_exedir.wav";
    Write(inWin, small);
    Write(inExe, small);
    Write("mmio_probe_cwd.wav", small);
    OpenCase("bare name in current dir", "mmio_probe_cwd.wav");
    OpenCase("bare name only in windows dir", "mmio_probe_windir.wav");
    OpenCase("bare name only in program dir", "mmio_probe_exedir.wav");
    OpenCase("dot-relative only in windows dir", ".\\mmio_probe_windir.wav");
    std::string winSub = std::string(windir) + "\\mmio_probe_sub";
    CreateDirectoryA(winSub.c_str(), nullptr);
    Write(winSub + "\\x.wav", small);
    OpenCase("sub\\name only under windows dir", "mmio_probe_sub\\x.wav");
    DeleteFileA((winSub + "\\x.wav").c_str());
    RemoveDirectoryA(winSub.c_str());
    // Which one wins when a bare name exists in several places: the first byte tells.
    Write(inWin, Bytes{'W'});
    Write(inExe, Bytes{'P'});
    Write("mmio_probe_windir.wav", Bytes{'C'});
    Write("mmio_probe_exedir.wav", Bytes{'C'});
    for (const char* name : {"mmio_probe_windir.wav", "mmio_probe_exedir.wav"}) {
        HMMIO h = Open(name);
        char c = '?';
        if (h) {
            mmioRead(h, &c, 1);
            mmioClose(h, 0);
        }
        std::printf("open bare name order %s | first byte=%c (C current, W windows, P program)\n", name, c);
        DeleteFileA(name);
    }
    DeleteFileA(inWin.c_str());
    DeleteFileA(inExe.c_str());
    DeleteFileA("mmio_probe_cwd.wav");

    // Path length: relative and absolute paths around 128 characters.
    for (int total : {120, 126, 127, 128, 129, 131, 135, 200, 250}) {
        std::string rel = "mmio_probe\\";
        std::string name(static_cast<size_t>(total) - rel.size() - 4, 'n');
        std::string path = rel + name + ".wav";
        Write(path, small);
        char label[64];
        std::snprintf(label, sizeof label, "relative length %d", total);
        OpenCase(label, path);
        char full[1024];
        GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        std::snprintf(label, sizeof label, "absolute of relative length %d", total);
        OpenCase(label, full);
        DeleteFileA(path.c_str());
    }
}

void Chunks() {
    // Standard layout: odd LIST (3 bytes, padded), fmt, odd data (5 bytes, padded), a trailing chunk.
    Bytes body;
    Chunk(body, "LIST", Bytes{'I', 'N', 'F'});
    Chunk(body, "fmt ", Fmt16(1));
    Chunk(body, "data", Fill(5, 0x10));
    Chunk(body, "junk", Fill(4, 0x20));
    Write(P("std.wav"), Riff(body));
    HMMIO h = Open(P("std.wav").c_str());
    MMCKINFO riff, ck;
    std::printf("std file size=%u\n", static_cast<unsigned>(Riff(body).size()));
    Find(h, riff, nullptr, nullptr, 0, "descend flags 0 at start");
    Find(h, ck, "fmt ", &riff, MMIO_FINDCHUNK, "find fmt after odd LIST");
    MMRESULT ra = mmioAscend(h, &ck, 0);
    std::printf("ascend fmt | rc=%u pos=%ld\n", ra, Pos(h));
    Find(h, ck, "data", &riff, MMIO_FINDCHUNK, "find data after fmt");
    char buf[64];
    LONG r = mmioRead(h, buf, 2);
    std::printf("read 2 of data | got=%ld pos=%ld\n", r, Pos(h));
    ra = mmioAscend(h, &ck, 0);
    std::printf("ascend odd data (pad) | rc=%u pos=%ld\n", ra, Pos(h));
    Find(h, ck, "junk", &riff, 0, "descend flags 0 after data");
    ra = mmioAscend(h, &ck, 0);
    std::printf("ascend last chunk | rc=%u pos=%ld\n", ra, Pos(h));
    Find(h, ck, nullptr, &riff, 0, "descend flags 0 at end of parent and file");
    Find(h, ck, nullptr, nullptr, 0, "descend flags 0 at end of file no parent");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "LIST", &riff, MMIO_FINDCHUNK, "find LIST (fccType)");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "abcd", &riff, MMIO_FINDCHUNK, "find missing id in parent");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "abcd", nullptr, MMIO_FINDCHUNK, "find missing id no parent");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "data", nullptr, MMIO_FINDCHUNK, "find data no parent");
    mmioSeek(h, 0, SEEK_SET);
    Find(h, ck, "data", nullptr, MMIO_FINDCHUNK, "find data no parent from 0 (RIFF header as chunk)");
    mmioSeek(h, 0, SEEK_SET);
    Find(h, ck, "RIFF", nullptr, MMIO_FINDCHUNK, "find RIFF with FINDCHUNK from 0");
    mmioSeek(h, 5, SEEK_SET);
    Find(h, ck, "fmt ", &riff, MMIO_FINDCHUNK, "find fmt with position before parent data");
    mmioSeek(h, 14, SEEK_SET);
    Find(h, ck, "fmt ", &riff, MMIO_FINDCHUNK, "find fmt from a misaligned position");
    // Search id ignored with flags 0?
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "data", &riff, 0, "descend flags 0 with ckid data set");
    // Garbage-filled parent that says nothing about bounds.
    mmioSeek(h, 12, SEEK_SET);
    MMCKINFO bigParent = riff;
    bigParent.cksize = 0xFFFFFFF0;
    Find(h, ck, "junk", &bigParent, MMIO_FINDCHUNK, "find junk parent size 0xFFFFFFF0");
    mmioClose(h, 0);

    // Chunk missing its pad byte: odd LIST directly followed by fmt.
    Bytes nopad;
    Chunk(nopad, "LIST", Bytes{'I', 'N', 'F'}, false);
    Chunk(nopad, "fmt ", Fmt16(1));
    Write(P("nopad.wav"), Riff(nopad));
    h = Open(P("nopad.wav").c_str());
    Find(h, riff, nullptr, nullptr, 0, "nopad riff");
    Find(h, ck, "fmt ", &riff, MMIO_FINDCHUNK, "nopad find fmt after unpadded odd chunk");
    mmioClose(h, 0);

    // Parent bound: the RIFF size covers only fmt; data lies after the RIFF chunk.
    Bytes inner;
    Chunk(inner, "fmt ", Fmt16(1));
    Bytes outer = Riff(inner);
    Chunk(outer, "data", Fill(4, 0x30));
    Write(P("bound.wav"), outer);
    h = Open(P("bound.wav").c_str());
    Find(h, riff, nullptr, nullptr, 0, "bound riff");
    Find(h, ck, "data", &riff, MMIO_FINDCHUNK, "bound find data after parent end");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "data", nullptr, MMIO_FINDCHUNK, "bound find data no parent");
    mmioClose(h, 0);

    // Parent bound with the RIFF size ending inside the data chunk's header (fmt = 24 bytes, so the
    // data header starts at 36; RIFF data ends at 8 + size).
    Bytes strad;
    Chunk(strad, "fmt ", Fmt16(1));
    Chunk(strad, "data", Fill(8, 0x40));
    for (DWORD riffSize : {28u, 30u, 32u, 36u, 40u}) {
        Write(P("strad.wav"), Riff(strad, "WAVE", riffSize));
        h = Open(P("strad.wav").c_str());
        Find(h, riff, nullptr, nullptr, 0, "strad riff");
        char label[96];
        std::snprintf(label, sizeof label, "riff size %lu (end %lu) find data at 36", riffSize, riffSize + 8);
        Find(h, ck, "data", &riff, MMIO_FINDCHUNK, label);
        mmioClose(h, 0);
    }

    // RIFF size smaller than the form type (0) and larger than the file.
    for (DWORD riffSize : {0u, 3u, 4u, 0xFFFFFFFFu}) {
        Write(P("rsize.wav"), Riff(strad, "WAVE", riffSize));
        h = Open(P("rsize.wav").c_str());
        Find(h, riff, nullptr, nullptr, 0, "rsize riff");
        char label[96];
        std::snprintf(label, sizeof label, "riff size 0x%lX find fmt", riffSize);
        Find(h, ck, "fmt ", &riff, MMIO_FINDCHUNK, label);
        mmioSeek(h, 12, SEEK_SET);
        std::snprintf(label, sizeof label, "riff size 0x%lX find data", riffSize);
        Find(h, ck, "data", &riff, MMIO_FINDCHUNK, label);
        mmioClose(h, 0);
    }

    // A chunk whose size runs past its parent and the end of the file, then one after it.
    Bytes over;
    Chunk(over, "fmt ", Fmt16(1));
    PutId(over, "data");
    Put32(over, 1000);
    Bytes d = Fill(10, 0x50);
    over.insert(over.end(), d.begin(), d.end());
    Write(P("over.wav"), Riff(over));
    h = Open(P("over.wav").c_str());
    Find(h, riff, nullptr, nullptr, 0, "over riff");
    Find(h, ck, "data", &riff, MMIO_FINDCHUNK, "over find data size 1000 with 10 bytes");
    r = mmioRead(h, buf, 64);
    std::printf("over read 64 | got=%ld pos=%ld\n", r, Pos(h));
    r = mmioRead(h, buf, 64);
    std::printf("over read 64 again at end | got=%ld pos=%ld\n", r, Pos(h));
    ra = mmioAscend(h, &ck, 0);
    std::printf("over ascend past end of file | rc=%u pos=%ld\n", ra, Pos(h));
    r = mmioRead(h, buf, 4);
    std::printf("over read after ascend | got=%ld pos=%ld\n", r, Pos(h));
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "zzzz", &riff, MMIO_FINDCHUNK, "over find missing beyond oversized chunk");
    mmioSeek(h, 12, SEEK_SET);
    Find(h, ck, "zzzz", nullptr, MMIO_FINDCHUNK, "over find missing beyond oversized chunk no parent");
    mmioClose(h, 0);

    // Huge chunk sizes in a search (skip arithmetic past 2 GiB and 4 GiB).
    for (DWORD junkSize : {0x7FFFFFF0u, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        Bytes hb;
        PutId(hb, "junk");
        Put32(hb, junkSize);
        Chunk(hb, "fmt ", Fmt16(1));
        Chunk(hb, "data", Fill(4, 0x60));
        Write(P("huge.wav"), Riff(hb));
        h = Open(P("huge.wav").c_str());
        Find(h, riff, nullptr, nullptr, 0, "huge riff");
        char label[96];
        std::snprintf(label, sizeof label, "junk size 0x%lX find data", junkSize);
        Find(h, ck, "data", &riff, MMIO_FINDCHUNK, label);
        mmioSeek(h, 12, SEEK_SET);
        Find(h, ck, "junk", &riff, MMIO_FINDCHUNK, "huge find junk");
        ra = mmioAscend(h, &ck, 0);
        std::printf("huge ascend junk size 0x%lX | rc=%u pos=%ld\n", junkSize, ra, Pos(h));
        mmioClose(h, 0);
    }

    // Short files: header cut at every length, with a record prefilled with "WAVE" in fccType.
    Bytes full = Riff(Bytes{});
    for (size_t len : {0u, 3u, 4u, 7u, 8u, 9u, 11u, 12u}) {
        Write(P("short.wav"), Bytes(full.begin(), full.begin() + static_cast<long>(len)));
        h = Open(P("short.wav").c_str());
        MMCKINFO sck = Garbage();
        sck.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        MMRESULT src = mmioDescend(h, &sck, nullptr, 0);
        char label[64];
        std::snprintf(label, sizeof label, "file of %u bytes descend flags 0 (fccType prefilled WAVE)",
                      static_cast<unsigned>(len));
        PrintCk(label, src, sck, h);
        mmioClose(h, 0);
    }

    // Not RIFF: first chunk "RIFX"; a LIST as first chunk.
    Bytes rifx = Riff(Bytes{});
    std::memcpy(rifx.data(), "RIFX", 4);
    Write(P("rifx.wav"), rifx);
    h = Open(P("rifx.wav").c_str());
    Find(h, ck, nullptr, nullptr, 0, "first chunk RIFX");
    mmioClose(h, 0);
    Bytes list = Riff(Bytes{});
    std::memcpy(list.data(), "LIST", 4);
    Write(P("list.wav"), list);
    h = Open(P("list.wav").c_str());
    Find(h, ck, nullptr, nullptr, 0, "first chunk LIST");
    mmioClose(h, 0);
}

void Reads() {
    // A file larger than the I/O buffer: 20000 bytes of a pattern.
    const size_t size = 20000;
    Bytes big(size);
    for (size_t i = 0; i < size; ++i) big[i] = static_cast<unsigned char>((i * 7) ^ (i >> 8));
    Write(P("big.bin"), big);
    HMMIO h = Open(P("big.bin").c_str());
    MMIOINFO info;
    std::memset(&info, 0xAA, sizeof info);
    MMRESULT rc = mmioGetInfo(h, &info, 0);
    std::printf("getinfo after open | rc=%u\n", rc);
    Info("getinfo after open", h, info);
    char buf[64];
    LONG r = mmioRead(h, buf, 10);
    mmioGetInfo(h, &info, 0);
    std::printf("read 10 | got=%ld pos=%ld\n", r, Pos(h));
    Info("getinfo after read 10", h, info);

    // Walk the whole file through the buffer, checking every byte against the pattern.
    size_t offset = 10, advances = 0, mismatches = 0;
    for (;;) {
        while (info.pchNext < info.pchEndRead) {
            if (static_cast<unsigned char>(*info.pchNext) != big[offset]) ++mismatches;
            ++info.pchNext;
            ++offset;
        }
        rc = mmioAdvance(h, &info, MMIO_READ);
        ++advances;
        if (rc != 0 || info.pchNext == info.pchEndRead) break;
        if (static_cast<size_t>(info.lBufOffset) != offset)
            std::printf("advance lBufOffset=%ld offset=%u\n", info.lBufOffset, static_cast<unsigned>(offset));
    }
    std::printf("walk | bytes=%u mismatches=%u advances=%u last rc=%u\n", static_cast<unsigned>(offset),
                static_cast<unsigned>(mismatches), static_cast<unsigned>(advances), rc);
    Info("info after advance at end", h, info);
    rc = mmioAdvance(h, &info, MMIO_READ);
    std::printf("advance again at end | rc=%u\n", rc);
    Info("info after second advance at end", h, info);
    rc = mmioSetInfo(h, &info, 0);
    std::printf("setinfo at end | rc=%u pos=%ld\n", rc, Pos(h));
    r = mmioRead(h, buf, 10);
    std::printf("read at end | got=%ld\n", r);

    // SetInfo after consuming part of a buffer: later reads continue after the consumed bytes.
    mmioSeek(h, 100, SEEK_SET);
    mmioGetInfo(h, &info, 0);
    Info("getinfo after seek 100", h, info);
    mmioRead(h, buf, 1);
    mmioGetInfo(h, &info, 0);
    Info("getinfo after seek 100 and read 1", h, info);
    info.pchNext += 5;
    rc = mmioSetInfo(h, &info, 0);
    r = mmioRead(h, buf, 1);
    std::printf("setinfo after 5 consumed | rc=%u pos after read 1=%ld byte ok=%d\n", rc, Pos(h),
                static_cast<unsigned char>(buf[0]) == big[106]);
    // Seek inside the buffered range: is the buffer kept?
    mmioSeek(h, 200, SEEK_SET);
    mmioGetInfo(h, &info, 0);
    Info("getinfo after seek 200 inside buffer", h, info);

    // Advance with bytes left in the buffer: where does the next buffer start?
    mmioSeek(h, 0, SEEK_SET);
    mmioRead(h, buf, 1);
    mmioGetInfo(h, &info, 0);
    Info("before partial advance (read 1)", h, info);
    info.pchNext += 10;
    rc = mmioAdvance(h, &info, MMIO_READ);
    Info("after advance with 10 of buffer consumed", h, info);
    {
        long long at = -1;
        for (size_t i = 0; i + 16 <= size; ++i)
            if (std::memcmp(&big[i], info.pchNext, 16) == 0) {
                at = static_cast<long long>(i);
                break;
            }
        std::printf("partial advance | rc=%u data at pchNext is file offset %lld\n", rc, at);
    }
    mmioSetInfo(h, &info, 0);
    std::printf("partial advance then setinfo | pos=%ld\n", Pos(h));

    // Advance without GetInfo first, null record, bad flags.
    rc = mmioAdvance(h, nullptr, MMIO_READ);
    std::printf("advance null info | rc=%u\n", rc);

    // SetInfo with pointers out of the buffer.
    mmioGetInfo(h, &info, 0);
    MMIOINFO bad = info;
    bad.pchNext = info.pchBuffer + info.cchBuffer + 1;
    rc = mmioSetInfo(h, &bad, 0);
    std::printf("setinfo pchNext past buffer | rc=%u\n", rc);
    mmioSetInfo(h, &info, 0);
    mmioSeek(h, static_cast<LONG>(size - 100), SEEK_SET);
    mmioRead(h, buf, 1);
    mmioGetInfo(h, &info, 0);
    Info("getinfo 99 before end", h, info);
    bad = info;
    bad.pchNext = info.pchEndRead + 1;
    rc = mmioSetInfo(h, &bad, 0);
    std::printf("setinfo pchNext past endRead inside buffer | rc=%u pos=%ld\n", rc, Pos(h));
    mmioSetInfo(h, &info, 0);

    // Reads and seeks at and past the end.
    std::printf("seek set 0 | %ld\n", mmioSeek(h, 0, SEEK_SET));
    std::printf("seek end 0 | %ld\n", mmioSeek(h, 0, SEEK_END));
    r = mmioRead(h, buf, 10);
    std::printf("read at end | got=%ld\n", r);
    std::printf("seek set size-3 | %ld\n", mmioSeek(h, static_cast<LONG>(size - 3), SEEK_SET));
    r = mmioRead(h, buf, 10);
    std::printf("read 10 with 3 left | got=%ld pos=%ld\n", r, Pos(h));
    std::printf("seek set past end (size+100) | %ld\n", mmioSeek(h, static_cast<LONG>(size + 100), SEEK_SET));
    r = mmioRead(h, buf, 10);
    std::printf("read past end | got=%ld pos=%ld\n", r, Pos(h));
    mmioGetInfo(h, &info, 0);
    Info("getinfo past end", h, info);
    rc = mmioAdvance(h, &info, MMIO_READ);
    std::printf("advance past end | rc=%u equal=%d\n", rc, info.pchNext == info.pchEndRead);
    mmioSetInfo(h, &info, 0);
    std::printf("seek set -1 | %ld pos=%ld\n", mmioSeek(h, -1, SEEK_SET), Pos(h));
    std::printf("seek set 0x7FFFFFFF | %ld\n", mmioSeek(h, 0x7FFFFFFF, SEEK_SET));
    std::printf("seek origin 7 | %ld\n", mmioSeek(h, 0, 7));
    mmioSeek(h, 0, SEEK_SET);
    r = mmioRead(h, buf, 0);
    std::printf("read 0 | got=%ld pos=%ld\n", r, Pos(h));
    // A large read spanning several buffers.
    Bytes all(size + 100);
    mmioSeek(h, 1, SEEK_SET);
    r = mmioRead(h, reinterpret_cast<HPSTR>(all.data()), static_cast<LONG>(all.size()));
    std::printf("read across buffers from 1 | got=%ld equal=%d pos=%ld\n", r,
                std::memcmp(all.data(), big.data() + 1, size - 1) == 0, Pos(h));
    MMRESULT cr = mmioClose(h, 0);
    std::printf("close | rc=%u\n", cr);
    std::printf("close null | rc=%u\n", mmioClose(nullptr, 0));
    std::printf("getinfo null | rc=%u\n", mmioGetInfo(nullptr, &info, 0));
    std::printf("seek null | %ld\n", mmioSeek(nullptr, 0, SEEK_SET));
    std::printf("read null | %ld\n", mmioRead(nullptr, buf, 4));

    // SEEK_END with an offset, unbuffered opening, a buffer size of the caller's choice.
    h = Open(P("big.bin").c_str());
    std::printf("seek end -10 | %ld\n", mmioSeek(h, -10, SEEK_END));
    std::printf("seek end +10 | %ld\n", mmioSeek(h, 10, SEEK_END));
    std::printf("seek cur -5 | %ld\n", mmioSeek(h, -5, SEEK_CUR));
    mmioClose(h, 0);
    h = mmioOpenA(const_cast<LPSTR>(P("big.bin").c_str()), nullptr, MMIO_READ);
    std::printf("open without MMIO_ALLOCBUF | %s\n", h ? "ok" : "NULL");
    if (h) {
        std::memset(&info, 0xAA, sizeof info);
        rc = mmioGetInfo(h, &info, 0);
        std::printf("unbuffered getinfo | rc=%u dwFlags=0x%lX cchBuffer=%ld pchBuffer=%s next=%s\n", rc,
                    info.dwFlags, info.cchBuffer, info.pchBuffer ? "set" : "null", info.pchNext ? "set" : "null");
        rc = mmioAdvance(h, &info, MMIO_READ);
        std::printf("unbuffered advance | rc=%u\n", rc);
        r = mmioRead(h, buf, 10);
        std::printf("unbuffered read 10 | got=%ld pos=%ld ok=%d\n", r, Pos(h),
                    std::memcmp(buf, big.data(), 10) == 0);
        mmioClose(h, 0);
    }
    MMIOINFO mine;
    std::memset(&mine, 0, sizeof mine);
    mine.cchBuffer = 1000;
    h = mmioOpenA(const_cast<LPSTR>(P("big.bin").c_str()), &mine, MMIO_ALLOCBUF | MMIO_READ);
    mmioGetInfo(h, &info, 0);
    std::printf("open with cchBuffer 1000 | %s cchBuffer=%ld\n", h ? "ok" : "NULL", info.cchBuffer);
    mmioClose(h, 0);
    std::memset(&mine, 0, sizeof mine);
    h = mmioOpenA(const_cast<LPSTR>(P("missing.bin").c_str()), &mine, MMIO_ALLOCBUF | MMIO_READ);
    std::printf("open missing with info | %s wErrorRet=%u\n", h ? "ok" : "NULL", mine.wErrorRet);

    // Empty file.
    Write(P("empty.bin"), Bytes{});
    h = Open(P("empty.bin").c_str());
    std::printf("empty open | %s\n", h ? "ok" : "NULL");
    if (h) {
        mmioGetInfo(h, &info, 0);
        Info("empty getinfo", h, info);
        rc = mmioAdvance(h, &info, MMIO_READ);
        std::printf("empty advance | rc=%u equal=%d\n", rc, info.pchNext == info.pchEndRead);
        mmioClose(h, 0);
    }
}

} // namespace

int main() {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    dir = std::string(cwd) + "\\mmio_probe";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::printf("cwd=%s\n", cwd);
    Paths();
    Chunks();
    Reads();
    std::printf("sg-program-end rc=0\n");
    std::fflush(stdout);
    return 0;
}
