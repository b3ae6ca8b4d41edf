/*
 * Windows path rules, with both '\' and '/' as separators and a drive letter or a "\\server\share"
 * prefix as a root.
 */
#include "rtl/FilePath.h"

namespace rtl {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// "C:" of "C:\Music", "\\server\share" of "\\server\share\Music".
std::string RootOf(const std::string& folder) {
    if (HasDrive(folder)) return folder.substr(0, 2);
    std::size_t end = folder.find_first_of("\\/", 2);
    // For "\\server\share\Music" the search starts at index 2, finds the separator after "server",
    // then the one after "share", and the root ends there.
    if (end != std::string::npos) end = folder.find_first_of("\\/", end + 1);
    return folder.substr(0, end);
}

}  // namespace

const char kPathDelimiters[] = "\\/:";

bool IsAbsolutePath(const std::string& path) {
    // A drive letter counts only with a separator after it, so "C:Music" is not absolute and
    // AbsolutePath returns it unchanged.
    return (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) ||
           (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

std::string AbsolutePath(std::string path, const std::string& folder) {
    if (path.empty() || IsAbsolutePath(path) || folder.empty() || HasDrive(path)) return path;
    // A single leading separator keeps only the folder's root: "\Music" with folder "C:\x" gives
    // "C:\Music".
    if (IsSeparator(path[0])) return RootOf(folder) + path;
    while (path.size() > 2 && path[0] == '.' && IsSeparator(path[1])) {
        const std::size_t rest = path.find_first_not_of("\\/", 2);
        // When only separators follow ".\", the path becomes empty and the result is the folder
        // with a separator.
        path.erase(0, rest == std::string::npos ? path.size() : rest);
    }
    return IsSeparator(folder.back()) ? folder + path : folder + '\\' + path;
}

}  // namespace rtl
