#pragma once
// Music files with tags, made by the test: sound written through libsndfile, tags and cover
// pictures written through TagLib, as tagging programs write them.

#include <map>
#include <string>
#include <vector>

namespace fixtures {

using Properties = std::map<std::string, std::vector<std::string>>;

// A 1 kHz sine of `amplitude` (of full scale) in both channels, `millis` long at `rate`, in
// libsndfile's `format` (SF_FORMAT_...); returns `path`.
std::string WriteSine(const std::string& path, int millis, int format, float amplitude = 0.25f, int rate = 44100);

// The bytes of a small PNG picture of one colour.
std::string PngImage(unsigned rgb = 0xCC3300);

// Where the tags of an MP3 file go.
enum class Mp3Tags { Id3v2, Ape, Id3v1 };

// Writes tags into the file, by TagLib's property names (TITLE, ARTIST, TRACKNUMBER,
// REPLAYGAIN_TRACK_GAIN...), with `cover` as its front cover picture when not empty: ID3v2
// for MP3 (or another tag), WAV and AIFF, Vorbis comments for FLAC, Ogg and Opus.
void WriteTags(const std::string& path, const Properties& properties, const std::string& cover = {},
               Mp3Tags mp3 = Mp3Tags::Id3v2);

// Writes a WAV file's RIFF INFO list alone, its name ("INAM") as the bytes given.
void WriteInfoName(const std::string& path, const std::string& name);

}  // namespace fixtures
