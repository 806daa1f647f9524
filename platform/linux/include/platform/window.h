// Window lookup and sleeping, the two plain Windows calls of the audio device code.
#pragma once

#include "platform/types.h"

HWND FindWindowA(LPCSTR className, LPCSTR windowName);
void Sleep(DWORD milliseconds);
