#pragma once
// ReplayGain: a source whose every sample is multiplied by one factor, from its first frame
// on, so that a track's length, its frames and the seams between tracks stay as they are.

#include <memory>

#include "media/engine/Source.h"

namespace media {

// `source` with its samples multiplied by `factor`; `source` itself when the factor is 1.
std::unique_ptr<Source> WithGain(std::unique_ptr<Source> source, float factor);

// False when the environment variable QUILBY_REPLAYGAIN is "off": files then play as they are,
// whatever gain they carry.
bool ReplayGainWanted();

}  // namespace media
