/*
 * Compares the peer's uid with geteuid(); a failed getsockopt counts as another user.
 */
#include "handover/Peer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace handover {

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace handover
