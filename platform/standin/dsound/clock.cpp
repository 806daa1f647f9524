// The clock side of the software DirectSound: the block mixer over every playing voice, the wall
// clock's mixing thread that behaves like a sound card, and its sinks (discard, or a WAV file).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "dsound/world.h"

namespace sgds {
namespace {

// A 16-bit stereo 44100 Hz WAV file; sizes are placeholders until Close patches them. Every field
// is written little-endian byte by byte, whatever the host's byte order.
class WavSink {
public:
    explicit WavSink(const char* path) {
        if (path == nullptr || path[0] == '\0') return;
        file = std::fopen(path, "wb");
        if (file != nullptr) WriteHeader(0);
    }
    ~WavSink() { Close(); }
    WavSink(const WavSink&) = delete;
    WavSink& operator=(const WavSink&) = delete;

    void Write(const std::int16_t* frames, std::uint32_t count) {
        if (file == nullptr) return;
        // A RIFF size is 32 bits: stop before the data no longer fits.
        if (dataBytes + count * 4ull > DATA_LIMIT) return;
        for (std::uint32_t i = 0; i < count * 2; ++i) Put16(static_cast<std::uint16_t>(frames[i]));
        dataBytes += count * 4ull;
    }

    void Close() {
        if (file == nullptr) return;
        std::fseek(file, 0, SEEK_SET);
        WriteHeader(static_cast<std::uint32_t>(dataBytes));
        std::fclose(file);
        file = nullptr;
    }

private:
    static constexpr std::uint64_t DATA_LIMIT = 0xFFFFFFFFull - 36;

    void Put16(std::uint16_t v) {
        std::fputc(v & 0xFF, file);
        std::fputc(v >> 8, file);
    }
    void Put32(std::uint32_t v) {
        Put16(static_cast<std::uint16_t>(v & 0xFFFF));
        Put16(static_cast<std::uint16_t>(v >> 16));
    }
    void PutId(const char* id) { std::fwrite(id, 1, 4, file); }

    void WriteHeader(std::uint32_t data) {
        PutId("RIFF");
        Put32(36 + data);
        PutId("WAVE");
        PutId("fmt ");
        Put32(16);
        Put16(WAVE_FORMAT_PCM);
        Put16(2);
        Put32(OUTPUT_RATE);
        Put32(OUTPUT_RATE * 4);
        Put16(4);
        Put16(16);
        PutId("data");
        Put32(data);
    }

    std::FILE* file = nullptr;
    std::uint64_t dataBytes = 0;
};

struct ClockThread {
    std::mutex control; // serialises starting and stopping
    std::thread thread;
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stop = false;

    ~ClockThread() { Halt(); } // at process exit

    void Halt() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(wakeLock);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
};

ClockThread& TheClock() {
    static ClockThread clock;
    return clock;
}

// Consumes frames as a sound card would: as many as the wall clock says are due, in blocks.
void ClockMain() {
    using namespace std::chrono;
    ClockThread& clock = TheClock();
    World& world = TheWorld();
    WavSink sink(std::getenv("SOUNDGAUGE_AUDIO_OUT"));
    std::int16_t out[BLOCK_FRAMES * 2];
    auto base = steady_clock::now();
    std::uint64_t rendered = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(clock.wakeLock);
            if (clock.wake.wait_for(lock, milliseconds(10), [&] { return clock.stop; })) break;
        }
        const auto elapsed = duration_cast<nanoseconds>(steady_clock::now() - base).count();
        const std::uint64_t due = static_cast<std::uint64_t>(elapsed) * OUTPUT_RATE / 1000000000ull;
        // After a stall of more than a second (a suspended machine) the backlog is dropped, as a
        // sound card would not play it either.
        if (due > rendered + OUTPUT_RATE) rendered = due - BLOCK_FRAMES;
        while (rendered < due) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(BLOCK_FRAMES, due - rendered));
            {
                std::lock_guard<std::mutex> guard(world.lock);
                MixFrames(world, out, n);
            }
            sink.Write(out, n);
            rendered += n;
        }
        // Rebase every second so that the frame arithmetic stays small however long this runs.
        while (rendered >= OUTPUT_RATE) {
            base += seconds(1);
            rendered -= OUTPUT_RATE;
        }
    }
}

} // namespace

void MixFrames(World& world, std::int16_t* out, std::uint32_t frames) {
    float left[BLOCK_FRAMES];
    float right[BLOCK_FRAMES];
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, BLOCK_FRAMES);
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        for (SoftBuffer* buffer : world.buffers) {
            if (buffer->voice.playing) MixVoice(buffer->voice, left, right, n);
        }
        WriteOutput(left, right, out, n);
        out += 2 * n;
        frames -= n;
    }
}

void UpdateClockThread() {
    ClockThread& clock = TheClock();
    std::lock_guard<std::mutex> control(clock.control);
    World& world = TheWorld();
    bool wanted;
    {
        std::lock_guard<std::mutex> guard(world.lock);
        wanted = !world.manualClock && (!world.devices.empty() || !world.buffers.empty());
    }
    if (wanted && !clock.thread.joinable()) {
        clock.stop = false;
        clock.thread = std::thread(ClockMain);
    } else if (!wanted) {
        clock.Halt();
    }
}

} // namespace sgds

std::uint32_t StandInAudioRender(std::int16_t* out, std::uint32_t frames) {
    using namespace sgds;
    World& world = TheWorld();
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, BLOCK_FRAMES);
        std::lock_guard<std::mutex> guard(world.lock);
        if (!world.manualClock) return done;
        MixFrames(world, out + 2 * done, n);
        done += n;
    }
    return frames;
}
