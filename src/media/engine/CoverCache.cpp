/*
 * Stores cover pictures in a per-user cache folder and finds cover files beside music. StoreCover
 * names an image after its content, refreshes the time of an existing copy or writes a new one
 * through a part file renamed into place, then calls Trim, which deletes stale part files and the
 * least recently used pictures. CoverBeside ranks known cover names in the music's folder and
 * returns the first that IsImageFile confirms.
 */
#include "media/engine/CoverCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "media/engine/TagValues.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"
#include "rtl/UserFolders.h"

namespace media {

namespace {

// Entries of the music's folder looked at for a cover beside it.
constexpr int kBesideEntries = 4096;
// An unfinished write this old was left by a copy that ended during it.
constexpr std::time_t kAbandonedSeconds = 60;
constexpr std::string_view kPartPrefix = ".part-";

std::string CoverFolder() {
    const std::string cache = rtl::CacheHome();
    if (cache.empty()) return {};
    const std::string ours = rtl::OwnFolder(cache + "/quilby-mp3-player");
    return ours.empty() ? ours : rtl::OwnFolder(ours + "/covers");
}

// Loops because write may accept only part of the data.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n <= 0) return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

struct Entry {
    std::string name;
    std::time_t used;
    off_t size;
};

// Removes what an interrupted write left, then the pictures used longest ago until the folder
// is within its bounds; `keep` stays.
void Trim(const std::string& folder, const std::string& keep) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    std::vector<Entry> covers;
    std::size_t bytes = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name == "." || name == ".." || fstatat(dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Part files younger than the limit may belong to a write still under way in another
        // process, so they are left.
        if (name.rfind(kPartPrefix, 0) == 0) {
            if (now - st.st_mtime > kAbandonedSeconds) unlinkat(dirfd(dir.get()), name.c_str(), 0);
        } else if (name != keep) {
            covers.push_back({name, st.st_mtime, st.st_size});
            bytes += std::size_t(st.st_size);
        }
    }
    std::sort(covers.begin(), covers.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    // Starts at one more than the listed pictures because `keep` was left out of the list yet
    // still takes a slot; its bytes are not counted.
    std::size_t count = covers.size() + 1;
    for (const Entry& cover : covers) {
        // Stops as soon as both bounds hold: with 70 listed pictures, count starts at 71, and if
        // the byte bound is already met the 7 oldest are removed.
        if (count <= kCoverFiles && bytes <= kCoverBytes) break;
        unlinkat(dirfd(dir.get()), cover.name.c_str(), 0);
        --count;
        bytes -= std::size_t(cover.size);
    }
}

bool IsImageFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char head[12] = {};
    // A file shorter than 12 bytes is never taken as an image, since the read must fill the whole
    // header.
    const bool image = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, sizeof head) == sizeof head &&
                       !ImageExtension(std::string_view(head, sizeof head)).empty();
    ::close(fd);
    return image;
}

}  // namespace

std::string StoreCover(std::string_view image) {
    const std::string extension = ImageExtension(image);
    if (extension.empty()) return {};
    const std::string folder = CoverFolder();
    if (folder.empty()) return {};
    char hash[17];
    // The name is the hash in 16 hex digits, then the byte size and the extension, so two images
    // with the same hash but different sizes still get different names.
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string_view>()(image));
    const std::string name = std::string(hash) + "-" + std::to_string(image.size()) + "." + extension;
    const std::string path = folder + "/" + name;
    // Written once: a later use only marks it as used now, so that it is kept.
    if (utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0) return path;
    // The process id keeps two processes writing the same cover from sharing a part file, and
    // O_EXCL fails rather than reuse one.
    const std::string part = folder + "/" + std::string(kPartPrefix) + std::to_string(getpid()) + "-" + name;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    const bool written = WriteAll(fd, image);
    // The file is published by rename only once it is fully written and closed; any failure
    // removes the part file and returns empty.
    if (::close(fd) != 0 || !written || ::rename(part.c_str(), path.c_str()) != 0) {
        ::unlink(part.c_str());
        return {};
    }
    Trim(folder, name);
    return path;
}

std::string CoverBeside(const std::string& musicPath) {
    static constexpr std::string_view kNames[] = {"cover", "folder", "front", "album", "albumart"};
    static constexpr std::string_view kExtensions[] = {"jpg", "jpeg", "png"};
    const std::string folder = rtl::FolderOf(musicPath);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return {};
    // Candidates by preference; the first that is an image wins.
    std::vector<std::pair<int, std::string>> found;
    int seen = 0;
    while (const dirent* entry = readdir(dir.get())) {
        // Every directory entry is counted, matching or not, so a very large folder is only partly
        // scanned.
        if (++seen > kBesideEntries) break;
        const std::string name = entry->d_name;
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string base = rtl::AsciiLowerCase(name.substr(0, dot));
        const std::string extension = rtl::AsciiLowerCase(name.substr(dot + 1));
        const auto n = std::find(std::begin(kNames), std::end(kNames), base);
        const auto e = std::find(std::begin(kExtensions), std::end(kExtensions), extension);
        if (n != std::end(kNames) && e != std::end(kExtensions))
            found.emplace_back(int(n - std::begin(kNames)) * 3 + int(e - std::begin(kExtensions)), name);
    }
    std::sort(found.begin(), found.end());
    for (const auto& [rank, name] : found) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        if (IsImageFile(path)) return path;
    }
    return {};
}

}  // namespace media
