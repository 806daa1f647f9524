// FindWindowA and Sleep. There is no simulator here, so no window of any class exists.
#include <chrono>
#include <thread>

#include "platform/window.h"

HWND FindWindowA(LPCSTR /*className*/, LPCSTR /*windowName*/) { return nullptr; }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
