#include <sys/stat.h>

#include <cerrno>

#include "rtl/FilePath.h"
#include "rtl/InOutError.h"

namespace rtl {
namespace {

bool FolderOfExists(const std::string& path) {
    struct stat info;
    return stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

EInOutError::Wording EInOutError::Word(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            if (!path.empty() && FolderOfExists(path)) return ByCode(2);
            [[fallthrough]];
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return ByCode(3);
        case EMFILE:
        case ENFILE:
            return ByCode(4);
        case EACCES:
        case EPERM:
        case EROFS:
            return ByCode(5);
        default:
            // Worded by its own number, also where that number is one of the
            // codes above (EIO is 5 but denies no access).
            return {error, "I/O error " + std::to_string(error)};
    }
}

}  // namespace rtl
