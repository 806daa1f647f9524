// Basic Windows types and result codes: the system's own in the Windows build.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
