#pragma once
// The name that a MIDI file gives itself, for the desktop.

#include <string>
#include <string_view>

namespace media {

// A RIFF MIDI file's name from its INFO list ("INAM"), or else the sequence name (meta event 3)
// of the first track of the Standard MIDI File; its bytes as the file holds them, empty when
// there is none. Files that are damaged anywhere are read as far as they make sense.
std::string MidiName(std::string_view file);

}  // namespace media
