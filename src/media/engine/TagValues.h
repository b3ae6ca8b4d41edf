#pragma once
// Turning the values of tags into what the desktop and the sound take: text that any D-Bus
// client accepts, track numbers, and the ReplayGain gain and peak as one factor. Whatever a
// tag holds, the results stay within these bounds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// The longest text kept of one tag, in bytes, and the most values kept of one list.
constexpr std::size_t kTagTextLimit = 1024;
constexpr std::size_t kTagValuesLimit = 16;

// The text of a tag's bytes: taken as UTF-8 when they are valid UTF-8, otherwise byte by byte
// as Latin-1 (old MIDI and RIFF texts). Control characters become blanks, blanks at both ends
// go, and at most kTagTextLimit bytes are kept, cut between two characters.
std::string TagText(std::string_view bytes);

// Adds the text of `bytes` to `values`, unless it is empty, already there, or the list holds
// kTagValuesLimit values.
void AddTagValue(std::vector<std::string>& values, std::string_view bytes);

// The number that a track or disc number starts with ("7", "07", "7/12"); 0 when there is none
// or it is not between 1 and 99999.
int TagNumber(std::string_view text);

// A ReplayGain gain such as "-6.20 dB", "+1.5" or "-6,2 dB", in decibels; nothing when it cannot
// be read or lies beyond 64 dB either way.
std::optional<double> ReplayGainDb(std::string_view text);

// A ReplayGain peak such as "0.988": the largest sample as a fraction of full scale; nothing
// when it cannot be read, is not above 0 or is above 100.
std::optional<double> ReplayGainPeak(std::string_view text);

// An Opus file's R128_TRACK_GAIN, a whole number of 1/256 dB towards -23 LUFS, as a ReplayGain
// gain towards ReplayGain's -18 LUFS (5 dB more); nothing when it is not such a number.
std::optional<double> R128GainDb(std::string_view text);

// The factor that every sample is multiplied by: the gain, lowered where needed so that the
// peak times the factor stays at full scale at most. Without a peak the gain may only lower the
// sound; without a gain the factor is 1.
float GainFactor(std::optional<double> gainDb, std::optional<double> peak);

// The file name extension for an image by its first bytes: "jpg", "png", "gif" or "webp";
// empty when the bytes are none of these.
std::string ImageExtension(std::string_view bytes);

}  // namespace media
