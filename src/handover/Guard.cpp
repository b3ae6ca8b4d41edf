#include "handover/Guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "handover/Peer.h"
#include "rtl/UserFolders.h"

namespace handover {
namespace {

enum class Lock { Taken, Busy, Failed };

Lock TakeLock(int fd, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Taken;
        if (errno != EWOULDBLOCK && errno != EINTR) return Lock::Failed;
        if (std::chrono::steady_clock::now() >= deadline) return Lock::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SetTimeout(int fd, int option, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Answer { Handled, Dropped, Failed };

// Sends the frame on a connected socket. Dropped: the running copy closed the
// connection without an answer; Failed: no answer came, or the frame could not be sent.
Answer HandOver(int fd, const std::string& frame) {
    if (frame.empty() || !SendAll(fd, frame)) return Answer::Failed;
    char answer = 0;
    ssize_t n;
    do n = recv(fd, &answer, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n == 1 && answer == kHandled) return Answer::Handled;
    return n == 0 ? Answer::Dropped : Answer::Failed;
}

enum class Peer { Ours, None, Foreign };

// Connects fd to the socket at path when a copy of this user's listens there.
// None: no copy listens (nothing there, a socket that its copy left behind, or
// something other than a socket of this user's, which only takes the place);
// Foreign: something answers that is not a copy of this user's, or the socket
// cannot be reached.
Peer ConnectToRunningCopy(int fd, const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Peer::None : Peer::Foreign;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return Peer::None;
    const sockaddr_un address = Address(path);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == ENOENT || errno == ECONNREFUSED ? Peer::None : Peer::Foreign;
    return PeerIsThisUser(fd) ? Peer::Ours : Peer::Foreign;
}

// Sends the message without its activation token on a new connection to the copy at `path`.
Answer HandOverWithoutToken(Message message, const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Answer::Failed;
    SetTimeout(fd, SO_SNDTIMEO, Guard::kLockWaitMs);
    SetTimeout(fd, SO_RCVTIMEO, Guard::kAnswerWaitMs);
    message.activationToken.clear();
    const Answer answer =
        ConnectToRunningCopy(fd, path) == Peer::Ours ? HandOver(fd, EncodeFrame(message)) : Answer::Failed;
    close(fd);
    return answer;
}

}  // namespace

std::string Guard::Folder() {
    if (const std::string runtime = rtl::AbsoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty())
        return rtl::OwnFolder(runtime + "/quilby-mp3-player");
    std::string temporary = rtl::AbsoluteVariable("TMPDIR");
    if (temporary.empty()) temporary = "/tmp";
    const std::string folder = rtl::OwnFolder(temporary + "/quilby-mp3-player-" + std::to_string(geteuid()));
    if (!folder.empty()) return folder;
    // Anyone may take that name first in the shared temporary folder; no one but
    // this user can make a folder in the user's own cache folder.
    const std::string cache = rtl::CacheHome();
    return cache.empty() ? cache : rtl::OwnFolder(cache + "/quilby-mp3-player");
}

Guard::Outcome Guard::Start(const Message& message) {
    const std::string folder = Folder();
    socketPath_ = folder + "/socket";
    if (folder.empty() || socketPath_.size() >= sizeof(sockaddr_un::sun_path)) return Outcome::Alone;
    lock_ = open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) return Outcome::Alone;
    switch (TakeLock(lock_, kLockWaitMs)) {
        case Lock::Taken:
            break;
        case Lock::Busy:
            Stop();
            return Outcome::Busy;
        case Lock::Failed:
            Stop();
            return Outcome::Alone;
    }

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Stop();
        return Outcome::Alone;
    }
    SetTimeout(fd, SO_SNDTIMEO, kLockWaitMs);
    SetTimeout(fd, SO_RCVTIMEO, kAnswerWaitMs);
    switch (ConnectToRunningCopy(fd, socketPath_)) {
        case Peer::Ours: {
            // Copies queue on the running one's socket, not on the lock.
            Stop();
            Answer answer = HandOver(fd, EncodeFrame(message));
            close(fd);
            // A running copy from before the activation token drops a message that
            // carries one: it is sent again without.
            if (answer == Answer::Dropped && !message.activationToken.empty())
                answer = HandOverWithoutToken(message, socketPath_);
            return answer == Answer::Handled ? Outcome::HandedOver : Outcome::Alone;
        }
        case Peer::Foreign:
            close(fd);
            Stop();
            return Outcome::Alone;
        case Peer::None:
            break;
    }
    close(fd);
    // This copy takes the place of whatever stands there.
    const bool first = Listen();
    flock(lock_, LOCK_UN);
    if (!first) Stop();
    return first ? Outcome::First : Outcome::Alone;
}

bool Guard::Listen() {
    if (unlink(socketPath_.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const sockaddr_un address = Address(socketPath_);
    struct stat st {};
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath_.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0 || lstat(socketPath_.c_str(), &st) != 0) {
        close(fd);
        return false;
    }
    listen_ = fd;
    socketDev_ = st.st_dev;
    socketIno_ = st.st_ino;
    return true;
}

void Guard::Stop() {
    if (listen_ >= 0) {
        // Waiting senders see the socket close; a copy that starts meanwhile may
        // already have put its own socket in place, which stays.
        close(listen_);
        listen_ = -1;
        if (TakeLock(lock_, kLockWaitMs) == Lock::Taken) {
            struct stat st {};
            if (lstat(socketPath_.c_str(), &st) == 0 && st.st_dev == socketDev_ && st.st_ino == socketIno_)
                unlink(socketPath_.c_str());
        }
    }
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
}

}  // namespace handover
