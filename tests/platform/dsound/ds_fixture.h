// Shared pieces of the DirectSound stand-in tests: a device on the manual clock, buffers of any
// format filled with given samples, and rendering N frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound.h"
#include "standin/audio.h"

namespace dstest {

inline WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

inline DSBUFFERDESC Desc(WAVEFORMATEX* format, DWORD bytes, DWORD flags = 0xC2) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof(DSBUFFERDESC);
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = format;
    return d;
}

// 16-bit samples as little-endian bytes.
inline std::vector<BYTE> Bytes16(const std::vector<std::int16_t>& samples) {
    std::vector<BYTE> out;
    for (std::int16_t s : samples) {
        out.push_back(static_cast<BYTE>(static_cast<std::uint16_t>(s) & 0xFF));
        out.push_back(static_cast<BYTE>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

// A device on the manual clock; every buffer it made is released at the end, and nothing may leak.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandInAudioReset();
        StandInAudioSetManualClock(true);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    }

    void TearDown() override {
        for (IDirectSoundBuffer* b : made) b->Release();
        if (device != nullptr) device->Release();
        EXPECT_EQ(StandInAudioLiveBuffers(), 0);
        EXPECT_EQ(StandInAudioLiveDevices(), 0);
        StandInAudioReset();
    }

    // A buffer of the format holding exactly these bytes (its size is their count).
    IDirectSoundBuffer* Make(WAVEFORMATEX format, const std::vector<BYTE>& data, DWORD flags = 0xC2) {
        DSBUFFERDESC desc = Desc(&format, static_cast<DWORD>(data.size()), flags);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (buffer == nullptr) return nullptr;
        made.push_back(buffer);
        Write(buffer, data);
        return buffer;
    }

    static void Write(IDirectSoundBuffer* buffer, const std::vector<BYTE>& data) {
        void* p1 = nullptr;
        DWORD l1 = 0;
        EXPECT_EQ(buffer->Lock(0, static_cast<DWORD>(data.size()), &p1, &l1, nullptr, nullptr, 0), DS_OK);
        ASSERT_EQ(l1, data.size());
        std::memcpy(p1, data.data(), data.size());
        EXPECT_EQ(buffer->Unlock(p1, l1, nullptr, 0), DS_OK);
    }

    // Interleaved left/right output of the next `frames` frames.
    static std::vector<std::int16_t> Render(std::uint32_t frames) {
        std::vector<std::int16_t> out(frames * 2);
        EXPECT_EQ(StandInAudioRender(out.data(), frames), frames);
        return out;
    }

    static DWORD Status(IDirectSoundBuffer* buffer) {
        DWORD status = 0xDEAD;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return status;
    }

    static DWORD Position(IDirectSoundBuffer* buffer) {
        DWORD play = 0xDEAD;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    IDirectSound* device = nullptr;
    std::vector<IDirectSoundBuffer*> made;
};

// Level of a channel (0 left, 1 right) in dB of full scale, over a rendered block.
inline double LevelDb(const std::vector<std::int16_t>& out, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < out.size(); i += 2, ++n)
        sum += double(out[i]) * out[i];
    const double rms = std::sqrt(sum / static_cast<double>(n));
    return rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -200.0;
}

} // namespace dstest
