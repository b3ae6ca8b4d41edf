#pragma once
// Folders of the user's own: made when missing, refused when anyone else could put
// something in them.

#include <string>

namespace rtl {

// The value of the environment variable when it is an absolute path; empty otherwise.
std::string AbsoluteVariable(const char* name);

// The folder, made (mode 0700) when missing, when it is a folder (not a link) of this
// user's, which is then closed to others; empty otherwise.
std::string OwnFolder(const std::string& folder);

// The user's cache folder: $XDG_CACHE_HOME, or ~/.cache; made when missing. Empty when
// neither names an absolute path.
std::string CacheHome();

}  // namespace rtl
