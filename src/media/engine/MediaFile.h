#pragma once
// Opening a media file for reading, with the reason in plain words when it cannot be.

#include <string>

namespace media {

// The text of an error about the file at `path`: Cannot open "path": reason
std::string FileError(const std::string& path, const std::string& reason);

// Opens an existing regular file for reading and returns its descriptor, or -1 with the
// reason in `error`. Folders, pipes and devices are refused without waiting on them.
// (MediaFile.cpp on Linux, windows/MediaFile.cpp on Windows.)
int OpenMediaFile(const std::string& path, std::string& error);

// Reads the whole of a MIDI file into `bytes`; false with the error text when it cannot be
// opened or read, or is too large to be one.
bool ReadMidiFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace media
