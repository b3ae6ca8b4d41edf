/*
 * Starts a forking dbus-daemon and reads its address line and pid line from the pipe. It exports
 * the address without its line end, and on destruction sends that pid SIGTERM and drops the
 * variable.
 */
#include "support/SessionBus.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

PrivateBus::PrivateBus() {
    FILE* pipe = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!pipe) throw std::runtime_error("cannot start dbus-daemon");
    char address[1024] = "", pid[32] = "";
    const bool read = fgets(address, sizeof address, pipe) && fgets(pid, sizeof pid, pipe);
    pclose(pipe);
    std::string text = address;
    if (!read || text.empty()) throw std::runtime_error("dbus-daemon named no address");
    text.pop_back();  // the line end
    setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    pid_ = std::atoi(pid);
}

PrivateBus::~PrivateBus() {
    // atoi gives 0 for an unreadable pid, and this check then skips the kill.
    if (pid_ > 0) kill(pid_, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
