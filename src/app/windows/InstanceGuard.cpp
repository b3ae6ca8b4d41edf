// The guard's glue on Windows: the named mutex and the hidden window, whose hand-overs come
// through the thread's message loop like any window message.

#include <windows.h>

#include <string>

#include "app/InstanceManager.h"
#include "handover/windows/WindowGuard.h"
#include "rtl/windows/WideText.h"

namespace InstanceManager {
namespace {

handover::WindowGuard guard;

std::string WorkingDir() {
    std::wstring dir(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(DWORD(dir.size()), dir.data());
        if (n == 0) return {};
        if (n < dir.size()) {
            dir.resize(n);
            return rtl::Narrow(dir);
        }
        dir.resize(n);
    }
}

}  // namespace

// The command line is the process's own, as the system keeps it, not the C run-time's
// arguments, which have lost what the ANSI code page cannot hold.
bool Startup(int, char**) {
    const auto outcome = guard.Start({rtl::Narrow(GetCommandLineW()), WorkingDir(), {}}, TakeHandOver);
    return outcome != handover::WindowGuard::Outcome::HandedOver && outcome != handover::WindowGuard::Outcome::Busy;
}

// The window takes hand-overs from its start; until the main window is there they are refused.
void Listen() {}

void Finish() { guard.Stop(); }

}  // namespace InstanceManager
