#pragma once
// Cover pictures as files that the desktop can show. A cover that a music file carries is
// written to the user's cache folder (quilby-mp3-player/covers, mode 0700, this user's own),
// named after its content so that each is written once however many files carry it. The
// folder is kept small: once it holds more than kCoverFiles pictures or kCoverBytes bytes, the
// pictures used longest ago go, and so do pieces that an interrupted write left behind.

#include <cstddef>
#include <string>
#include <string_view>

namespace media {

constexpr std::size_t kCoverFiles = 64;
constexpr std::size_t kCoverBytes = 64 << 20;

// The cache file holding `image` (see ImageExtension), written now unless it is there
// already; empty when it is not an image or cannot be written.
std::string StoreCover(std::string_view image);

// A cover picture beside the music file: cover, folder, front, album or albumart with the
// extension jpg, jpeg or png, letter case ignored, in that order of preference; only a
// regular file that holds an image counts. Empty when there is none.
std::string CoverBeside(const std::string& musicPath);

}  // namespace media
