// FindWindowA and Sleep. There is no simulator here, so no window of any class exists. Sleep is
// counted by the audio stand-in and returns at once while its clock is manual: then no wall time is
// meant to pass, and tests of the lost-buffer retries stay fast.
#include <chrono>
#include <thread>

#include "dsound/sleep_hook.h"
#include "platform/window.h"

HWND FindWindowA(LPCSTR /*className*/, LPCSTR /*windowName*/) { return nullptr; }

void Sleep(DWORD milliseconds) {
    if (sgds::NoteSleep(milliseconds)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
