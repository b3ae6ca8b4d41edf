#include "rtl/FilePath.h"

namespace rtl {

std::string ExtractFileExt(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of(kPathDelimiters);
    // A dot inside a folder's name, as in "C:\dir.v2\file", gives no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return path.substr(dot);
}

// With no separator npos + 1 wraps to 0, so the whole path is kept.
std::string ExtractFileName(const std::string& path) { return path.substr(path.find_last_of(kPathDelimiters) + 1); }

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of(kPathDelimiters);
    if (separator == std::string::npos) return ".";
    // A part in the root, as in "/song", keeps the separator and gives "/".
    return path.substr(0, separator == 0 ? 1 : separator);
}

}  // namespace rtl
