/*
 * Chooses a decoder from the path's extension, lower-cased, so "Song.MP3" and "song.mp3" pick the
 * same one. Sampled formats go to SndfileSource and MIDI files to MidiSource. Any other extension,
 * or none, gives nullptr and an error text that names the extension.
 */
#include "media/engine/SourceFactory.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "media/engine/MediaFile.h"
#include "media/engine/MidiSource.h"
#include "media/engine/SndfileSource.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"

namespace media {

namespace {

constexpr std::array<std::string_view, 8> kSampled = {"mp3", "wav", "flac", "ogg", "oga", "opus", "aif", "aiff"};
constexpr std::array<std::string_view, 3> kMidi = {"mid", "midi", "rmi"};

// The extension of the file name in `path`, after its last dot, in lower case; empty when none.
std::string LowerExtension(const std::string& path) {
    const std::string ext = rtl::ExtractFileExt(path);
    // substr(1) drops the leading dot, so ".FLAC" becomes "flac"; a path with no extension stays
    // empty and matches neither list.
    return ext.empty() ? ext : rtl::AsciiLowerCase(ext.substr(1));
}

bool Among(const auto& list, const std::string& ext) { return std::find(list.begin(), list.end(), ext) != list.end(); }

}  // namespace

std::unique_ptr<Source> OpenSource(const std::string& path, std::string& error) {
    const std::string ext = LowerExtension(path);
    if (Among(kSampled, ext)) return SndfileSource::Open(path, error);
    if (Among(kMidi, ext)) return MidiSource::Open(path, error);
    // The error goes through FileError with the path, so the text names the file as well as the
    // reason.
    error = FileError(path, ext.empty() ? "a file without an extension cannot be played"
                                        : "files of the type \"." + ext + "\" cannot be played");
    return nullptr;
}

}  // namespace media
