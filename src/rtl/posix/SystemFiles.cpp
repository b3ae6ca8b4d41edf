#include "rtl/SystemFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "rtl/FilePath.h"
#include "rtl/InOutError.h"

namespace rtl::sys {
namespace {

std::string RandomName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string name = ".qpl-";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    return name;
}

// The file that a symbolic link at `path` names, following links that name
// links; the path itself when it is no link. The file need not exist: saving
// through a dangling link creates it and keeps the link.
std::string Resolve(const std::string& path) {
    std::string resolved = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return resolved;
        // The system's own bound on the links one name may pass through.
        if (hops == 40) throw EInOutError(ELOOP, path);
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(resolved.c_str(), target.data(), target.size());
        if (n < 0) throw EInOutError(errno, path);
        target.resize(std::size_t(n));
        // A relative link names a file beside itself.
        resolved = target.starts_with('/') ? target : FolderOf(resolved) + "/" + target;
    }
}

}  // namespace

// Without O_NONBLOCK, opening a named pipe would wait for a writer; a regular
// file reads the same with it.
FileHandle OpenForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw EInOutError(errno, path);
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = ENXIO;
    if (error == 0) return fd;
    ::close(fd);
    throw EInOutError(error, path);
}

std::size_t ReadSome(FileHandle file, char* data, std::size_t size, const std::string& path) {
    ssize_t n;
    do n = ::read(int(file), data, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) throw EInOutError(errno, path);
    return std::size_t(n);
}

void WriteAll(FileHandle file, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(int(file), data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EInOutError(n < 0 ? errno : EIO, path);
        data += n;
        size -= std::size_t(n);
    }
}

void CloseFile(FileHandle file, const std::string& path) {
    if (::close(int(file)) != 0) throw EInOutError(errno, path);
}

Replacement CreateReplacement(const std::string& path) {
    Replacement replacement;
    replacement.target = Resolve(path);
    const std::string& target = replacement.target;
    struct stat info;
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) throw EInOutError(errno, target);
    if (exists) {
        // Only a regular file is replaced; a device, a named pipe or a socket in
        // its place would be swapped for a file, so it is refused untouched.
        if (S_ISDIR(info.st_mode)) throw EInOutError(EISDIR, target);
        if (!S_ISREG(info.st_mode)) throw EInOutError(ENXIO, target);
        // Fails where opening the target for writing would: a read-only file.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) throw EInOutError(errno, target);
        ::close(probe);
    }
    const std::string folder = FolderOf(target);
    for (int attempt = 0; replacement.file == kNoFile; ++attempt) {
        const std::string temp = folder + "/" + RandomName();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            replacement.file = fd;
            replacement.temp = temp;
        } else if (errno != EEXIST || attempt == 100) {
            throw EInOutError(errno, target);
        }
    }
    if (exists) {
        // Only root may hand the file to another owner; the bits are kept in any case.
        [[maybe_unused]] const int owned = fchown(int(replacement.file), info.st_uid, info.st_gid);
        if (fchmod(int(replacement.file), info.st_mode & 07777) != 0) {
            const int error = errno;
            Discard(replacement);
            throw EInOutError(error, target);
        }
    }
    return replacement;
}

void PutInPlace(Replacement& replacement) {
    const std::string& target = replacement.target;
    if (::fsync(int(replacement.file)) != 0) throw EInOutError(errno, target);
    const int fd = int(replacement.file);
    replacement.file = kNoFile;
    if (::close(fd) != 0) throw EInOutError(errno, target);
    if (::rename(replacement.temp.c_str(), target.c_str()) != 0) throw EInOutError(errno, target);
    replacement.temp.clear();
    // Makes the rename itself durable; the new file is in place either way.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void Discard(Replacement& replacement) noexcept {
    if (replacement.file != kNoFile) ::close(int(replacement.file));
    replacement.file = kNoFile;
    if (!replacement.temp.empty()) ::unlink(replacement.temp.c_str());
    replacement.temp.clear();
}

}  // namespace rtl::sys
