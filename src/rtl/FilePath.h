#pragma once
// Parts of a path. The separators are the system's: "/" on Linux; "\", "/" and
// the drive's ":" on Windows.

#include <string>

namespace rtl {

// The characters that end a folder's name in a path, each system's own.
extern const char kPathDelimiters[];

// The text from the last "." on, when that dot stands after the last separator;
// otherwise empty.
std::string ExtractFileExt(const std::string& path);

// The file name: the text after the last separator, or the whole path when it has none.
std::string ExtractFileName(const std::string& path);

// The folder that holds the path's last part: the text before the last separator,
// the separator itself for a part in the root, "." when the path has none.
std::string FolderOf(const std::string& path);

}  // namespace rtl
