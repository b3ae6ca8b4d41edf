/*
 * True for a path the system knows that is no folder.
 */
#include "rtl/FileTests.h"

#include <windows.h>

#include "rtl/InOutError.h"
#include "rtl/windows/SystemPath.h"

namespace rtl {

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    try {
        // SystemPath throws for a path that is not UTF-8, which then reads as no file.
        const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (const EInOutError&) {
        return false;  // no name the system could hold
    }
}

}  // namespace rtl
