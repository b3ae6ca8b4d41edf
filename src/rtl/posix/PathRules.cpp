/*
 * POSIX path rules: a path is absolute when it starts with '/'.
 */
#include "rtl/FilePath.h"

namespace rtl {

const char kPathDelimiters[] = "/";

bool IsAbsolutePath(const std::string& path) { return path.starts_with('/'); }

std::string AbsolutePath(std::string path, const std::string& folder) {
    if (path.empty() || IsAbsolutePath(path) || folder.empty()) return path;
    while (path.size() > 2 && path.compare(0, 2, "./") == 0) path.erase(0, path.find_first_not_of('/', 2));
    // Leading "./" pieces are dropped first: "./a" with folder "/x" gives "/x/a".
    return folder.back() == '/' ? folder + path : folder + '/' + path;
}

}  // namespace rtl
