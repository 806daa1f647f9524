// Multimedia file I/O: the system's own (winmm) in the Windows build.
#pragma once

#include "platform/types.h"
