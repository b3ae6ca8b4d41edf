/*
 * True for an existing path that is no folder; stat follows links.
 */
#include "rtl/FileTests.h"

#include <sys/stat.h>

namespace rtl {

bool FileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace rtl
