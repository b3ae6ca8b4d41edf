/*
 * Turns a UTF-8 path into the UTF-16 form the wide file functions take.
 */
#include "rtl/windows/SystemPath.h"

#include <windows.h>

#include "rtl/InOutError.h"
#include "rtl/windows/WideText.h"

namespace rtl {
namespace {

// Below this, every function takes the path as it is; a folder's own limit is 12 less.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

}  // namespace

std::wstring SystemPath(const std::string& path) {
    std::optional<std::wstring> wide = Widen(path);
    // A NUL inside the name would cut it short at the system, so it is refused like a path that is
    // not UTF-8.
    if (!wide || wide->find(L'\0') != std::wstring::npos) throw EInOutError(ERROR_INVALID_NAME, path);
    if (wide->size() < kClassicLimit || wide->starts_with(LR"(\\?\)")) return *wide;
    std::wstring full(wide->size() + MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small, GetFullPathNameW returns the size it needs; the loop grows
        // the buffer to that size until the result fits.
        const DWORD n = GetFullPathNameW(wide->c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0) throw EInOutError(int(GetLastError()), path);
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    // A network path "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace rtl
