// Vectorised span kernels for the commonest sample layouts, used when the processor has them.
#pragma once

#include "dsound/mixer.h"

namespace sgds {

// The vectorised kernel for 16-bit mono or stereo at steps of at most one frame, or null when the
// processor lacks AVX2 and FMA.
SpanKernel NarrowS16Kernel(bool stereo);

} // namespace sgds
