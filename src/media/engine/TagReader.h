#pragma once
// Reads what a music file says about itself, with TagLib: ID3v1 and ID3v2 (MP3, and the ID3 or
// INFO chunk of WAV and AIFF), Vorbis comments (Ogg, FLAC, Opus) and APE tags; MIDI and RIFF
// MIDI files through MidiName. Whatever the file holds, reading it takes at most kTagReadBudget
// bytes of the file into memory and throws nothing: a file that cannot be read has no tags.

#include <cstddef>
#include <optional>
#include <string>

#include "media/Tags.h"

namespace TagLib {
class IOStream;
}

namespace media {

constexpr std::size_t kTagReadBudget = 32 << 20;
// A larger cover than this is left out.
constexpr std::size_t kCoverLimit = 16 << 20;

struct FileTags {
    TrackTags tags;  // without a cover path
    // The front cover that the file carries, an image (see ImageExtension); empty when none.
    std::string cover;
    // The ReplayGain track gain and peak; nothing where the file gives none.
    std::optional<double> gainDb;
    std::optional<double> peak;
};

// The tags of the file at `path`, read by the kind that its extension names.
FileTags ReadFileTags(const std::string& path);
// The same from a stream; `extension` in lower case, without the dot.
FileTags ReadFileTags(TagLib::IOStream& stream, const std::string& extension);

}  // namespace media
