// How the stand-in's Sleep learns about the audio clock: on the manual clock no wall time passes, so
// a sleep returns at once (and is only counted).
#pragma once

#include "platform/types.h"

namespace sgds {

// Counts the sleep; true when it should return at once.
bool NoteSleep(DWORD milliseconds);

} // namespace sgds
