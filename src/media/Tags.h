#pragma once
// What a music file says about itself, for the desktop's media controls: its tags as UTF-8
// text and numbers, and a picture of its cover. The engine reads them once, when it opens the
// file; a file without tags has them all empty.

#include <string>
#include <vector>

namespace media {

struct TrackTags {
    std::string title;
    std::vector<std::string> artists;
    std::string album;
    std::vector<std::string> albumArtists;
    std::vector<std::string> genres;
    int trackNumber = 0;  // 0: not given
    int discNumber = 0;   // 0: not given
    // An image file of the front cover: the one the file carries, kept in the user's cache
    // folder, or one that lies beside the file (cover.jpg, folder.jpg...); empty when none.
    std::string coverPath;

    bool operator==(const TrackTags&) const = default;
};

// The tags of a file that says nothing about itself, or of no file.
inline const TrackTags kNoTags;

}  // namespace media
