#pragma once
// Who is at the other end of a connected Unix socket.

namespace handover {

// True when the process at the other end runs as this process's user: the
// user it had when it connected or, for a listening copy, when it began to listen.
bool PeerIsThisUser(int fd);

}  // namespace handover
