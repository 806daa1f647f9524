// Stand-in controls for the software DirectSound: the clock (wall or manual), rendering N frames on
// the manual clock, fault injection, lost buffers, the device switch, and what was called, for tests,
// benches and tools. The module never includes this header.
//
// Environment, read at the first use of the stand-in and again by StandInAudioReset:
//   SOUNDGAUGE_AUDIO_DEVICE=none   no sound card: DirectSoundCreate fails with E_INVALIDARG
//   SOUNDGAUGE_AUDIO_CLOCK=manual  the caller takes the clock and pulls frames with StandInAudioRender
//   SOUNDGAUGE_AUDIO_OUT=<path>    on the wall clock, the mix is written there as a 16-bit stereo
//                                  44100 Hz WAV file (read when the mixing thread starts)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dsound.h"

// The stand-in's output: interleaved 16-bit stereo at this rate.
constexpr std::uint32_t STANDIN_AUDIO_RATE = 44100;

// The calls the stand-in records and can make fail.
enum class StandInAudioCall : int {
    DirectSoundCreate,
    SetCooperativeLevel,
    CreateSoundBuffer,
    DeviceRelease,
    GetStatus,
    Play,
    Stop,
    SetCurrentPosition,
    GetCurrentPosition,
    SetVolume,
    GetVolume,
    SetPan,
    GetPan,
    Lock,
    Unlock,
    Restore,
    BufferRelease,
    Other, // the remaining interface methods
    Count
};

// One recorded call. `object` is the device's or buffer's id (0 for DirectSoundCreate); `argument`
// carries what the call was given or did: Play's flags, the volume, pan or position set, the id of
// the device or buffer created, and for a device Release the number of its buffers still alive.
struct StandInAudioEvent {
    StandInAudioCall call;
    int object;
    HRESULT result;
    std::int64_t argument;
};

// A buffer's state as the platform would report it.
struct StandInAudioBufferState {
    int id = 0;
    int deviceId = 0;
    DWORD flags = 0;
    DWORD bytes = 0; // after rounding up to the block alignment
    WAVEFORMATEX format{};
    DWORD status = 0; // DSBSTATUS_* bits
    DWORD playPosition = 0;
    LONG volume = 0;
    LONG pan = 0;
    bool lost = false;
    bool orphaned = false; // its device was released first
};

// The last buffer description CreateSoundBuffer was given, with a copy of its format record.
struct StandInAudioDescriptionSeen {
    DSBUFFERDESC desc{};
    std::vector<BYTE> format; // 18 + cbSize bytes (18 for PCM), empty when the format was null
};

// Back to a fresh stand-in: no faults, empty call log and counters, settings from the environment.
// Live devices and buffers stay alive (they belong to whoever created them).
void StandInAudioReset();

// Whether a sound card exists; without one DirectSoundCreate fails with E_INVALIDARG.
void StandInAudioSetDevicePresent(bool present);

// Manual clock: time moves only through StandInAudioRender. Wall clock (default): a mixing thread of
// the stand-in consumes 44100 frames per second while a device or buffer exists. While the clock is
// manual, Sleep returns at once.
void StandInAudioSetManualClock(bool manual);
bool StandInAudioManualClock();
// Mixes the next `frames` frames into `out` (interleaved left/right). Manual clock only: returns the
// frames rendered, 0 on the wall clock.
std::uint32_t StandInAudioRender(std::int16_t* out, std::uint32_t frames);

// Fault injection: lets `skip` calls of that kind pass, then fails the next `count` of them (-1: all
// from then on) with `result`, without any other effect of the call. A new rule replaces the old one.
// Every injected fault passes through StandInAudioFaultHit, a place for a breakpoint.
void StandInAudioFailCalls(StandInAudioCall call, HRESULT result, int count = 1, int skip = 0);
void StandInAudioClearFaults();
std::uint64_t StandInAudioFaultsInjected();
void StandInAudioFaultHit(StandInAudioCall call, HRESULT result);

// Marks a buffer lost, as when another application takes the sound card: its content is gone, it
// stops, GetStatus reports DSBSTATUS_BUFFERLOST, Play and Lock fail with DSERR_BUFFERLOST until a
// Restore succeeds. False when the buffer is not alive.
bool StandInAudioLoseBuffer(IDirectSoundBuffer* buffer);

// Live objects, for leak checks.
int StandInAudioLiveDevices();
int StandInAudioLiveBuffers();
std::vector<IDirectSoundBuffer*> StandInAudioBuffers(); // oldest first
int StandInAudioBufferId(IDirectSoundBuffer* buffer);   // 0 when not alive
int StandInAudioDeviceId(IDirectSound* device);         // 0 when not alive
bool StandInAudioQueryBuffer(IDirectSoundBuffer* buffer, StandInAudioBufferState* state);
// The buffer's memory, to compare with what was written (null when not alive).
const BYTE* StandInAudioBufferData(IDirectSoundBuffer* buffer);

// What was called since the last reset or clear (the log keeps the newest 65536 calls).
std::vector<StandInAudioEvent> StandInAudioCallLog();
void StandInAudioClearCallLog();
// Calls of one kind since the last reset or clear, on one object (0: on any).
int StandInAudioCountCalls(StandInAudioCall call, int object = 0);
bool StandInAudioLastCooperativeLevel(HWND* window, DWORD* level);
bool StandInAudioLastDescription(StandInAudioDescriptionSeen* seen);

// Sleep calls seen (also on the wall clock), and their milliseconds in total, since the last reset.
std::uint64_t StandInSleepCalls();
std::uint64_t StandInSleepMilliseconds();
