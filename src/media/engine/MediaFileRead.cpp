// What opening and reading a media file has in common on every system.

#include <sys/stat.h>
#include <unistd.h>

#include "media/engine/MediaFile.h"

namespace media {

namespace {

// A file over this size is refused before any byte is read into memory.
constexpr off_t kLargestMidiFile = 64 << 20;

}  // namespace

std::string FileError(const std::string& path, const std::string& reason) {
    return "Cannot open \"" + path + "\": " + reason;
}

bool ReadMidiFile(const std::string& path, std::string& bytes, std::string& error) {
    const int fd = OpenMediaFile(path, error);
    if (fd < 0) return false;
    std::string reason;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size > kLargestMidiFile) {
        reason = "the file is too large to be a MIDI file";
        ok = false;
    } else if (ok) {
        bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        // read may return fewer bytes than asked, so the loop goes on; zero or an error ends it,
        // as when the file shrank after fstat.
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got <= 0) break;
            done += std::size_t(got);
        }
        bytes.resize(done);
        // A short read counts as failure even though `bytes` keeps what was read.
        if (done < std::size_t(st.st_size)) {
            reason = "the file cannot be read";
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) error = FileError(path, reason);
    return ok;
}

}  // namespace media
