#pragma once
// The system's files at the level the text files need them, one implementation per system
// (src/rtl/posix, src/rtl/windows). Paths are UTF-8 byte strings. Every failure raises
// EInOutError with the system's own error code.

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl::sys {

// A file descriptor or a Windows handle.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Opens a regular file for reading, without waiting on a named pipe or a device; a folder
// or anything else that is not a regular file is refused.
FileHandle OpenForReading(const std::string& path);
// Reads up to `size` bytes; 0 at the end of the file.
std::size_t ReadSome(FileHandle file, char* data, std::size_t size, const std::string& path);
void WriteAll(FileHandle file, const char* data, std::size_t size, const std::string& path);
// Closes the file; raises when the system reports that the close failed.
void CloseFile(FileHandle file, const std::string& path);

// A new file beside the file that it is to replace, or to become when that is missing.
struct Replacement {
    std::string target;
    std::string temp;
    FileHandle file = kNoFile;
};
// Fails as creating the target would: a missing folder, a read-only file, or something
// other than a regular file in its place. The new file takes over what the target's
// permissions are where the system keeps them with the file.
Replacement CreateReplacement(const std::string& path);
// Flushes the new file to disk and puts it in the target's place in one step: the target is
// either the old file or the whole new one. After a failure, the new file is still there.
void PutInPlace(Replacement& replacement);
// Closes and removes the new file, if any.
void Discard(Replacement& replacement) noexcept;

}  // namespace rtl::sys
