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

// True when the path names its file without a starting folder: "/..." on Linux;
// "C:\...", "C:/..." or "\\server\share\..." on Windows.
bool IsAbsolutePath(const std::string& path);

// The path taken as seen from the folder: unchanged when it is absolute or the
// folder is empty, otherwise the folder's path followed by it, without a leading ".\"
// or "./". On Windows a path from the root ("\x") takes the folder's drive, and one
// on another drive's own folder ("D:x") is left as it is.
std::string AbsolutePath(std::string path, const std::string& folder);

// The folder that holds the path's last part: the text before the last separator,
// the separator itself for a part in the root, "." when the path has none.
std::string FolderOf(const std::string& path);

}  // namespace rtl
