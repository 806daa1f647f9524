// Basic Windows types and result codes: the system's own in the Windows build.
#pragma once

#include <mmreg.h>
#include <mmsystem.h>
#include <windows.h>
