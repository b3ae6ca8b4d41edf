#pragma once
// A session bus daemon of the test's own, named by DBUS_SESSION_BUS_ADDRESS while it lives.

#include <sys/types.h>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

private:
    pid_t pid_ = -1;
};
