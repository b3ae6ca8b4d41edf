#pragma once
// Opening a file for playing with what its tags say: its source plays at the file's
// ReplayGain from the first frame, and its tags, with a cover picture file, are read for the
// desktop.

#include <memory>
#include <string>

#include "media/Tags.h"
#include "media/engine/Source.h"

namespace media {

// The source of the file at `path` (see OpenSource) at its ReplayGain, unless that is turned
// off (ReplayGainWanted), and its tags in `tags`; nullptr with a readable error text when the
// file cannot be played. Tags that cannot be read leave the file playing as it is.
std::unique_ptr<Source> OpenTaggedSource(const std::string& path, TrackTags& tags, std::string& error);

}  // namespace media
