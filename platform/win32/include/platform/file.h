// Windows file handles: the system's own in the Windows build.
#pragma once

#include "platform/types.h"
