// What the loaded DLL makes Wine's DirectSound play, read back from the ALSA file sink of this run
// (tools/wine-run.sh points it at the file named by SG_WINE_CAPTURE and tells the program the path
// in SG_WINE_CAPTURE_WIN). Wine's playback clock runs faster than the wall clock, so the checks are
// about what was played (levels, balance, order, lengths in capture time), never about wall time.
#include <cstdio>
#include <cstdlib>

#include "capture.h"
#include "loaded_module.h"

namespace winemodule {
namespace {

using namespace winecapture;

constexpr double TONE_RMS = 0.5 / 1.4142135623730951; // the tone's RMS at full volume, of full scale
constexpr double SILENT = 1e-3;                       // -60 dB: far below every sound played here
constexpr std::size_t MERGE_GAP = 10;                 // 100 ms: Wine drops up to about 60 ms of a loop

class ModuleAudio : public LoadedModule {};

TEST_F(ModuleAudio, OneShotThenLoopAtVolumeAndPanThenSilenceAfterStopAll) {
    const char* capturePath = std::getenv("SG_WINE_CAPTURE_WIN");
    ASSERT_NE(capturePath, nullptr) << "run through tools/wine-run.sh with SG_WINE_CAPTURE set";

    testwav::WriteTone("shot.wav", ToneOf(0.3));
    testwav::WriteTone("loop.wav", ToneOf(0.5));
    ASSERT_NO_FATAL_FAILURE(Load("[Config]\nMaxSounds=2\nVolumeVar=vol\nLvarStop=stop_all\n"
                                 "[Sounds]\nSound00=shot.wav\nSound01=loop.wav\n"
                                 "[LVars]\nLvar00=shot\nLvar01=engine\n"));
    Update();
    ASSERT_EQ(testhost::Value("hresult"), 0.0);
    RunFor(200);

    // Once at full volume, centred; then a pause.
    testhost::SetValue("shot", 1);
    ASSERT_TRUE(UpdateUntil("shot", 0.0));
    RunFor(300);

    // Looping at 90 % (-10 dB) with pan -1000 (the right channel 10 dB down), until stop-all.
    testhost::SetValue("vol", 90);
    testhost::SetValue("engine", -100002);
    Update();
    EXPECT_EQ(testhost::Value("qov_volume_played"), 90.0);
    RunFor(700);
    EXPECT_EQ(testhost::Value("engine"), -100002.0);
    testhost::SetValue("stop_all", 1);
    Update();
    EXPECT_EQ(testhost::Value("engine"), 0.0);
    RunFor(400);

    // The de-init releases the device, and with it Wine closes the sink, which writes the data
    // chunk's size into the header only then (it holds 0 while the stream is open): a size that
    // matches the file shows that every played sample is in it.
    Unload();
    const Capture capture = ReadCapture(capturePath);
    ASSERT_GT(capture.fileBytes, 0u);
    ASSERT_EQ(capture.declaredBytes, capture.fileBytes) << "the sink has not closed its file";
    ASSERT_EQ(capture.channels, 2);
    ASSERT_EQ(capture.rate, 48000u);
    ASSERT_EQ(capture.bits, 32);
    const auto left = BlockRms(capture, 0), right = BlockRms(capture, 1);
    const auto runs = LoudStretches(left, SILENT, MERGE_GAP);
    std::printf("capture: %.2f s,", double(capture.Frames()) / capture.rate);
    for (const Stretch& run : runs)
        std::printf(" run at %.2f s for %.3f s, left %.2f dB, right %.2f dB;", double(run.first) / 100.0,
                    run.Seconds(), Db(MedianLevel(left, run) / TONE_RMS), Db(MedianLevel(right, run) / TONE_RMS));
    std::printf("\n");
    ASSERT_EQ(runs.size(), 2u) << "expected the one-shot and the loop, in this order";

    const Stretch& shot = runs[0];
    EXPECT_NEAR(shot.Seconds(), 0.3, 0.07);
    EXPECT_NEAR(Db(MedianLevel(left, shot) / TONE_RMS), 0.0, 1.0);
    EXPECT_NEAR(Db(MedianLevel(right, shot) / MedianLevel(left, shot)), 0.0, 0.5);

    const Stretch& loop = runs[1];
    EXPECT_GT(loop.Seconds(), 1.0); // several rounds of the half-second sound
    EXPECT_NEAR(Db(MedianLevel(left, loop) / TONE_RMS), -10.0, 1.0);
    EXPECT_NEAR(Db(MedianLevel(right, loop) / MedianLevel(left, loop)), -10.0, 1.0);

    // After stop-all: silence, allowing 50 ms for the end of the last mixed block.
    const std::size_t quietFrom = (loop.end + 5) * BLOCK_FRAMES;
    ASSERT_GT(capture.Frames(), quietFrom + capture.rate / 5) << "no silent tail after stop-all";
    EXPECT_EQ(Peak(capture, quietFrom, capture.Frames()), 0.0);
}

} // namespace
} // namespace winemodule
