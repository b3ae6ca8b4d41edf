/*
 * Gives absolute paths from the environment and folders that only this user may write to.
 */
#include "rtl/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace rtl {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

std::string OwnFolder(const std::string& folder) {
    // EEXIST passes an existing entry on to the checks below, where lstat refuses a link, a file
    // or another user's folder.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    // Group or other bits are cleared; a folder already at 0700 is left untouched.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::string CacheHome() {
    std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = AbsoluteVariable("HOME");
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    mkdir(cache.c_str(), 0700);
    return cache;
}

}  // namespace rtl
