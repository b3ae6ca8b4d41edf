/*
 * Opens a path without blocking, confirms with fstat that it is a regular file, then returns the
 * descriptor to blocking mode, with a readable reason for each refusal.
 */
#include "media/engine/MediaFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace media {

int OpenMediaFile(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        error = FileError(path, code == ENOENT ? "the file does not exist" : std::strerror(code));
        return -1;
    }
    struct stat st {};
    const char* refusal = nullptr;
    if (::fstat(fd, &st) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        refusal = "it is a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        refusal = "it is not a regular file";
    if (refusal) {
        error = FileError(path, refusal);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace media
