#include "rtl/TextReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rtl {
namespace {

// Without O_NONBLOCK, opening a named pipe would wait for a writer; a regular
// file reads the same with it.
int OpenRegularFile(const std::string& path) {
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

}  // namespace

TTextReader::TTextReader(const std::string& path, std::size_t lineLimit)
    : path_(path), lineLimit_(lineLimit), fd_(OpenRegularFile(path)), block_(kBlockSize) {}

TTextReader::~TTextReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool TTextReader::Fill() {
    ssize_t n;
    do n = ::read(fd_, block_.data(), block_.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) throw EInOutError(errno, path_);
    pos_ = 0;
    end_ = std::size_t(n);
    return n > 0;
}

bool TTextReader::Eof() {
    if (pos_ == end_ && !Fill()) return true;
    return block_[pos_] == 26;
}

std::optional<std::string> TTextReader::ReadLine() {
    std::string line;
    bool tooLong = false;
    while (pos_ < end_ || Fill()) {
        const char* start = block_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length = lf ? std::size_t(lf - start) : available;
        if (!tooLong) {
            const std::size_t kept = line.size();
            line.append(start, length);
            if (std::memchr(start, '\r', length))
                line.erase(std::remove(line.begin() + kept, line.end(), '\r'), line.end());
            if (line.size() > lineLimit_) {
                tooLong = true;
                std::string().swap(line);
            }
        }
        pos_ += lf ? length + 1 : length;
        if (lf) break;
    }
    if (tooLong) return std::nullopt;
    return line;
}

void TTextReader::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw EInOutError(errno, path_);
}

}  // namespace rtl
