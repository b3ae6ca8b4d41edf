#include "rtl/TextWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "rtl/FilePath.h"

namespace rtl {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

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

TTextWriter::TTextWriter(const std::string& path) : target_(Resolve(path)) {
    struct stat info;
    const bool exists = lstat(target_.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) throw EInOutError(errno, target_);
    if (exists) {
        // Only a regular file is replaced; a device, a named pipe or a socket in
        // its place would be swapped for a file, so it is refused untouched.
        if (S_ISDIR(info.st_mode)) throw EInOutError(EISDIR, target_);
        if (!S_ISREG(info.st_mode)) throw EInOutError(ENXIO, target_);
        // Fails where opening the target for writing would: a read-only file.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) throw EInOutError(errno, target_);
        ::close(probe);
    }
    const std::string folder = FolderOf(target_);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const std::string temp = folder + "/" + RandomName();
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0)
            temp_ = temp;
        else if (errno != EEXIST || attempt == 100)
            throw EInOutError(errno, target_);
    }
    if (exists) {
        // Only root may hand the file to another owner; the bits are kept in any case.
        [[maybe_unused]] const int owned = fchown(fd_, info.st_uid, info.st_gid);
        if (fchmod(fd_, info.st_mode & 07777) != 0) Fail(errno);
    }
    buffer_.reserve(kFlushSize);
}

TTextWriter::~TTextWriter() { Discard(); }

void TTextWriter::WriteLine(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) Flush();
}

void TTextWriter::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO);
        data += n;
        left -= std::size_t(n);
    }
    buffer_.clear();
}

void TTextWriter::Commit() {
    Flush();
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
    // Makes the rename itself durable; the new file is in place either way.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void TTextWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void TTextWriter::Fail(int error) {
    Discard();
    throw EInOutError(error, target_);
}

}  // namespace rtl
