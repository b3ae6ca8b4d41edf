/*
 * Accepts one connection at a time from the listening socket, reads one frame from it and passes
 * the decoded message to the handler. While a connection is open the listen watch is off, so later
 * copies wait in the socket's queue. Every end of a connection goes through Drop, which turns
 * listening back on. The silence timer runs from the accept until the whole frame has arrived.
 */
#include "handover/Listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "handover/Peer.h"

namespace handover {
namespace {

// True when the sender has closed its end, so that no one waits for the answer.
bool SenderGone(int fd) {
    // A zero timeout only looks at the state; poll reports POLLHUP and POLLERR even though only
    // POLLRDHUP is asked for.
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

}  // namespace

Listener::Listener(int listenFd, Handler handler)
    : listenFd_(listenFd), handler_(std::move(handler)), listenWatch_(listenFd, [this] { Accept(); }) {
    silence_.SetEnabled(false);
    silence_.SetInterval(kSilenceLimitMs);
    silence_.OnTimer = [this](vcl::TObject*) { Drop(); };
    retry_.SetEnabled(false);
    retry_.SetInterval(kRetryMs);
    retry_.OnTimer = [this](vcl::TObject*) {
        retry_.SetEnabled(false);
        // When a connection was taken in the meantime, the watch stays off and Drop turns it on
        // later.
        if (connection_ < 0) listenWatch_.SetEnabled(true);
    };
}

Listener::~Listener() { Drop(); }

void Listener::Accept() {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // The waiting connection stays queued; asking again at once would only spin.
        if (errno == EMFILE || errno == ENFILE) {
            listenWatch_.SetEnabled(false);
            retry_.SetEnabled(true);
        }
        return;
    }
    // A connection from another user is closed before any byte of it is read.
    if (!PeerIsThisUser(fd)) {
        close(fd);
        return;
    }
    connection_ = fd;
    received_.clear();
    // Reading starts with the fixed header alone; its length then widens expected_ to the whole
    // frame.
    expected_ = kHeaderSize;
    listenWatch_.SetEnabled(false);
    connectionWatch_ = std::make_unique<vcl::TNoticeWatch>(fd, [this] { Receive(); });
    silence_.SetEnabled(true);
}

void Listener::Receive() {
    char buffer[4096];
    while (received_.size() < expected_) {
        // Asks for no more than the frame's remaining bytes, so anything sent past the frame stays
        // unread in the socket.
        const std::size_t want = std::min(sizeof buffer, expected_ - received_.size());
        const ssize_t n = recv(connection_, buffer, want, 0);
        // The frame is still incomplete; the connection watch calls again when more bytes arrive.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return Drop();
        received_.append(buffer, static_cast<std::size_t>(n));
        // This holds exactly once, because reads never pass expected_. A body length of 300 gives
        // expected_ = kHeaderSize + 300, and a length the header refuses drops the connection.
        if (received_.size() == kHeaderSize) {
            const auto length = BodyLength(received_.data());
            if (!length) return Drop();
            expected_ = kHeaderSize + *length;
        }
    }
    const auto message = DecodeBody(received_.substr(kHeaderSize));
    // A sender that has already closed gets no delivery, so the handler never acts for a copy that
    // no longer waits.
    if (!message || SenderGone(connection_)) return Drop();
    Deliver(*message);
}

void Listener::Deliver(const Message& message) {
    // The connection ends here whether the handler returns or raises.
    struct Answer {
        // The destructor sends the one-byte answer only when the handler returned true, and it
        // drops the connection even during unwinding.
        Listener* self;
        bool handled = false;
        ~Answer() {
            if (handled) send(self->connection_, &kHandled, 1, MSG_NOSIGNAL);
            self->Drop();
        }
    } answer{this};
    // Both are off while the handler runs, so that neither a timeout nor a read drops the
    // connection underneath it.
    silence_.SetEnabled(false);
    connectionWatch_->SetEnabled(false);
    answer.handled = handler_(message);
}

void Listener::Drop() {
    silence_.SetEnabled(false);
    connectionWatch_.reset();
    if (connection_ >= 0) close(connection_);
    connection_ = -1;
    listenWatch_.SetEnabled(true);
}

}  // namespace handover
