// Mixer benchmark: N looping 22050 Hz 16-bit mono voices with distinct volumes and pans, mixed to
// 44100 Hz 16-bit stereo, by the DirectSound stand-in (manual clock) and by OpenAL Soft (loopback
// device), on one core. Prints each as a multiple of real time and their ratio; the stand-in aims
// at twice OpenAL Soft's speed or more.
//
// OpenAL Soft is asked for its linear resampler per source (AL_SOFT_source_resampler), without HRTF,
// output limiter or distance attenuation, so both do the same work: resample, two gains, sum, clamp.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dsound.h"
#include "standin/audio.h"

namespace {

constexpr std::uint32_t SOURCE_RATE = 22050;
constexpr std::uint32_t SOURCE_FRAMES = SOURCE_RATE; // one second per voice
constexpr std::uint32_t BLOCK = 1024;                // frames per render call
constexpr double SECONDS_PER_RUN = 20.0;
constexpr int RUNS = 3; // the best run counts: the machine is shared

// Voice i: its own tone, a volume between 0 and -20 dB and a pan across the field.
std::vector<std::int16_t> VoiceSamples(int i) {
    std::vector<std::int16_t> s(SOURCE_FRAMES);
    const double frequency = 110.0 + 37.0 * i;
    for (std::uint32_t n = 0; n < SOURCE_FRAMES; ++n) {
        s[n] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * frequency * n / SOURCE_RATE));
    }
    return s;
}
LONG VoiceVolume(int i) { return -static_cast<LONG>((i * 397) % 2000); }
LONG VoicePan(int i, int voices) { return static_cast<LONG>(-5000 + 10000 * i / std::max(voices - 1, 1)); }

using Clock = std::chrono::steady_clock;

template <typename Render> double TimesRealTime(Render render) {
    const auto frames = static_cast<std::uint64_t>(SECONDS_PER_RUN * 44100);
    double best = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = Clock::now();
        for (std::uint64_t done = 0; done < frames; done += BLOCK) render();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, SECONDS_PER_RUN / wall);
    }
    return best;
}

double StandInTimesRealTime(int voices) {
    StandInAudioReset();
    StandInAudioSetManualClock(true);
    IDirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK) return 0;
    std::vector<IDirectSoundBuffer*> buffers;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, SOURCE_RATE, SOURCE_RATE * 2, 2, 16, 0};
    for (int i = 0; i < voices; ++i) {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_STATIC;
        desc.dwBufferBytes = SOURCE_FRAMES * 2;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        if (device->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) return 0;
        void* p = nullptr;
        DWORD l = 0;
        b->Lock(0, desc.dwBufferBytes, &p, &l, nullptr, nullptr, 0);
        const auto samples = VoiceSamples(i);
        std::memcpy(p, samples.data(), l);
        b->Unlock(p, l, nullptr, 0);
        b->SetVolume(VoiceVolume(i));
        b->SetPan(VoicePan(i, voices));
        b->SetCurrentPosition(static_cast<DWORD>(i * 331 % SOURCE_FRAMES) * 2);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<std::int16_t> out(BLOCK * 2);
    const double speed = TimesRealTime([&] { StandInAudioRender(out.data(), BLOCK); });
    for (IDirectSoundBuffer* b : buffers) b->Release();
    device->Release();
    return speed;
}

struct OpenAl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool linear = false;
};

bool OpenOpenAl(OpenAl& al) {
    al.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (al.device == nullptr) return false;
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 44100,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 ALC_MONO_SOURCES,
                                 128,
                                 0};
    if (!alcIsRenderFormatSupportedSOFT(al.device, 44100, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return false;
    al.context = alcCreateContext(al.device, attributes);
    if (al.context == nullptr || !alcMakeContextCurrent(al.context)) return false;
    alDistanceModel(AL_NONE);
    return true;
}

void CloseOpenAl(OpenAl& al) {
    alcMakeContextCurrent(nullptr);
    if (al.context != nullptr) alcDestroyContext(al.context);
    if (al.device != nullptr) alcCloseDevice(al.device);
}

// The index of OpenAL Soft's linear resampler, or -1.
ALint LinearResampler() {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        const ALchar* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (name != nullptr && std::strstr(name, "Linear") != nullptr) return i;
    }
    return -1;
}

double OpenAlTimesRealTime(int voices, bool* linear) {
    OpenAl al;
    if (!OpenOpenAl(al)) {
        CloseOpenAl(al);
        return 0;
    }
    const ALint resampler = LinearResampler();
    *linear = resampler >= 0;
    std::vector<ALuint> buffers(voices), sources(voices);
    alGenBuffers(voices, buffers.data());
    alGenSources(voices, sources.data());
    for (int i = 0; i < voices; ++i) {
        const auto samples = VoiceSamples(i);
        alBufferData(buffers[i], AL_FORMAT_MONO16, samples.data(), SOURCE_FRAMES * 2, SOURCE_RATE);
        const ALuint s = sources[i];
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers[i]));
        alSourcei(s, AL_LOOPING, AL_TRUE);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        if (resampler >= 0) alSourcei(s, AL_SOURCE_RESAMPLER_SOFT, resampler);
        alSourcef(s, AL_GAIN, static_cast<ALfloat>(std::pow(10.0, VoiceVolume(i) / 2000.0)));
        // The pan as a direction in front of the listener.
        const float x = static_cast<float>(VoicePan(i, voices)) / 10000.0f;
        alSource3f(s, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
        alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(i * 331 % SOURCE_FRAMES));
    }
    alSourcePlayv(voices, sources.data());
    const bool ok = alGetError() == AL_NO_ERROR;
    std::vector<std::int16_t> out(BLOCK * 2);
    const double speed = ok ? TimesRealTime([&] { alcRenderSamplesSOFT(al.device, out.data(), BLOCK); }) : 0;
    alSourceStopv(voices, sources.data());
    alDeleteSources(voices, sources.data());
    alDeleteBuffers(voices, buffers.data());
    CloseOpenAl(al);
    return speed;
}

} // namespace

int main() {
    // One core for both, so neither gains from a helper thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);

    std::printf("Mixing looping 22050 Hz 16-bit mono voices into 44100 Hz 16-bit stereo, %d runs of %.0f s "
                "of audio each, best run, one core\n\n",
                RUNS, SECONDS_PER_RUN);
    std::printf("%6s  %16s  %16s  %7s  %s\n", "voices", "stand-in x RT", "OpenAL Soft x RT", "ratio",
                "goal >= 2x");
    bool allMet = true;
    bool linear = false;
    for (int voices : {32, 100}) {
        const double ours = StandInTimesRealTime(voices);
        const double theirs = OpenAlTimesRealTime(voices, &linear);
        const double ratio = theirs > 0 ? ours / theirs : 0;
        const bool met = ratio >= 2.0;
        allMet = allMet && met;
        std::printf("%6d  %16.1f  %16.1f  %6.2fx  %s\n", voices, ours, theirs, ratio, met ? "met" : "NOT met");
    }
    std::printf("\nOpenAL Soft resampler: %s\n",
                linear ? "linear (AL_SOFT_source_resampler)" : "its default (linear one not found)");
    std::printf("%s\n", allMet ? "Goal met at every voice count." : "Goal not met at every voice count.");
    return 0;
}
