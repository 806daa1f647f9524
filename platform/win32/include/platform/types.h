// Basic Windows types and result codes: the system's own in the Windows build.
#pragma once

// windows.h first: the multimedia headers build on its types.
#include <windows.h>

#include <mmreg.h>
#include <mmsystem.h>
