// Which buffer descriptions and wave formats the software DirectSound accepts, with the platform's
// error codes for the rest, and how an accepted format is mixed.
#pragma once

#include <vector>

#include "dsound/mixer.h"
#include "platform/dsound.h"

namespace sgds {

struct FormatInfo {
    SampleKind kind = SampleKind::S16;
    bool stereo = false; // two or more channels: the first two are mixed as left and right
};

// DS_OK and the mixing layout, or the platform's refusal of the format.
HRESULT CheckFormat(const WAVEFORMATEX& format, FormatInfo* info);
// DS_OK, or the refusal of the description itself (size, flags, byte count, then the format).
HRESULT CheckDescription(const DSBUFFERDESC& desc, FormatInfo* info);
// The format record as the buffer keeps it: 18 bytes for PCM and float (cbSize read as 0), 18 + 22
// for the extensible record; callers of the platform must give at least that many bytes.
std::vector<BYTE> CopyFormat(const WAVEFORMATEX& format);

} // namespace sgds
