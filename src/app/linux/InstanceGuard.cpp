// The guard's glue on Linux: a folder of the user's own with a lock and a socket,
// listened to inside the event loop.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/InstanceManager.h"
#include "handover/Guard.h"
#include "handover/Listener.h"
#include "rtl/Params.h"

namespace InstanceManager {
namespace {

handover::Guard guard;
std::unique_ptr<handover::Listener> listener;

std::string WorkingDir() {
    std::string dir(4096, '\0');
    while (!getcwd(dir.data(), dir.size())) {
        if (errno != ERANGE) return {};
        dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    return dir;
}

// The token that the desktop gave this copy's start, for the running copy's window.
std::string ActivationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(variable);
        if (token && *token) return token;
    }
    return {};
}

}  // namespace

bool Startup(int argc, char** argv) {
    const auto outcome = guard.Start({rtl::BuildCommandLine(argc, argv), WorkingDir(), ActivationToken()});
    return outcome != handover::Guard::Outcome::HandedOver && outcome != handover::Guard::Outcome::Busy;
}

void Listen() {
    if (guard.ListenFd() >= 0 && !listener)
        listener = std::make_unique<handover::Listener>(guard.ListenFd(), TakeHandOver);
}

void Finish() {
    listener.reset();
    guard.Stop();
}

}  // namespace InstanceManager
