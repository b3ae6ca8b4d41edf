/*
 * Opens the decoder first, so an unplayable file fails before any tags are read; then applies the
 * ReplayGain factor when wanted, and takes the cover from the file, or from beside it when the
 * file has none.
 */
#include "media/engine/TaggedSource.h"

#include "media/engine/CoverCache.h"
#include "media/engine/GainSource.h"
#include "media/engine/SourceFactory.h"
#include "media/engine/TagReader.h"
#include "media/engine/TagValues.h"

namespace media {

std::unique_ptr<Source> OpenTaggedSource(const std::string& path, TrackTags& tags, std::string& error) {
    std::unique_ptr<Source> source = OpenSource(path, error);
    if (!source) return nullptr;
    FileTags file = ReadFileTags(path);
    if (ReplayGainWanted()) source = WithGain(std::move(source), GainFactor(file.gainDb, file.peak));
    tags = std::move(file.tags);
    tags.coverPath = file.cover.empty() ? CoverBeside(path) : StoreCover(file.cover);
    return source;
}

}  // namespace media
