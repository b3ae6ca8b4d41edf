/*
 * Opens a path as a read-only C runtime descriptor, or returns -1 with `error` set. It checks
 * attributes first so that a missing path or a folder gets its own message. Other share modes stay
 * open, so other programs may still write, rename or delete the file while it is read.
 */
#include "media/engine/MediaFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "media/windows/SystemMessage.h"
#include "rtl/windows/WideText.h"

namespace media {

int OpenMediaFile(const std::string& path, std::string& error) {
    const std::wstring wide = rtl::WidenShown(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        error = FileError(path, code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "the file does not exist"
                                                                                             : SystemMessage(code));
        return -1;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = FileError(path, "it is a folder, not a file");
        return -1;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = FileError(path, SystemMessage(GetLastError()));
        return -1;
    }
    // Pipes, consoles and character devices are refused, since only a disk file can be seeked and
    // measured.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error = FileError(path, "it is not a regular file");
        return -1;
    }
    // On success the descriptor takes over the handle, and closing it with _close closes the
    // handle. On failure nothing owns the handle, so it is closed here.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        error = FileError(path, "too many files are open");
    }
    return fd;
}

}  // namespace media
