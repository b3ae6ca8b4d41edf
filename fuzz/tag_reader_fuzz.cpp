// A whole file's tags as the engine reads them through TagLib, from memory: the first byte
// picks the kind of file, the rest is the file. Whatever it holds, the reading ends without
// fault, its texts hold to the rules of every tag text, the cover is an image within its
// limit, and numbers and the gain stay in their ranges.

#include <taglib/tbytevectorstream.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Check.h"
#include "TagChecks.h"
#include "media/engine/TagReader.h"
#include "media/engine/TagValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kExtensions[] = {"mp3", "flac", "ogg", "opus", "wav", "aiff", "mid", "rmi"};
    const std::string extension = kExtensions[data[0] % 8];
    TagLib::ByteVectorStream stream(TagLib::ByteVector(reinterpret_cast<const char*>(data) + 1, unsigned(size - 1)));
    const media::FileTags read = media::ReadFileTags(stream, extension);
    const media::TrackTags& tags = read.tags;
    CheckTagText(tags.title);
    CheckTagText(tags.album);
    for (const auto* list : {&tags.artists, &tags.albumArtists, &tags.genres}) {
        FUZZ_CHECK(list->size() <= media::kTagValuesLimit);
        for (const std::string& value : *list) {
            CheckTagText(value);
            FUZZ_CHECK(!value.empty());
        }
    }
    FUZZ_CHECK(tags.trackNumber >= 0 && tags.trackNumber <= 99999);
    FUZZ_CHECK(tags.discNumber >= 0 && tags.discNumber <= 99999);
    FUZZ_CHECK(tags.coverPath.empty());
    FUZZ_CHECK(read.cover.empty() ||
               (!media::ImageExtension(read.cover).empty() && read.cover.size() <= media::kCoverLimit));
    FUZZ_CHECK(!read.gainDb || std::fabs(*read.gainDb) <= 134);
    return 0;
}
