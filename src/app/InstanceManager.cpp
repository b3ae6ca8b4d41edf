#include "app/InstanceManager.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "handover/Guard.h"
#include "handover/Listener.h"
#include "rtl/Params.h"

namespace InstanceManager {

std::function<void()> OnHandOver;

namespace {

handover::Guard guard;
std::unique_ptr<handover::Listener> listener;
std::string handOverToken;

std::string WorkingDir() {
    std::string dir(4096, '\0');
    while (!getcwd(dir.data(), dir.size())) {
        if (errno != ERANGE) return {};
        dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    return dir;
}

// A relative path made absolute against the sender's working folder; unchanged
// when it is absolute or the folder is unknown.
std::string Resolve(std::string path, const std::string& dir) {
    if (path.front() == '/' || dir.empty()) return path;
    while (path.size() > 2 && path.compare(0, 2, "./") == 0) path.erase(0, path.find_first_not_of('/', 2));
    return dir.back() == '/' ? dir + path : dir + '/' + path;
}

// The token that the desktop gave this copy's start, for the running copy's window.
std::string ActivationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(variable);
        if (token && *token) return token;
    }
    return {};
}

bool TakeHandOver(const handover::Message& message) {
    if (!Form1) return false;
    struct Handling {
        explicit Handling(const std::string& token) { handOverToken = token; }
        ~Handling() { handOverToken.clear(); }
    } handling(message.activationToken);
    if (rtl::ParamCount(message.commandLine) != 0)
        TakeFile(Resolve(rtl::ParamStr(message.commandLine, 1), message.workingDir));
    else if (OnHandOver)
        OnHandOver();
    return true;
}

}  // namespace

void TakeFile(const std::string& path) {
    if (!Form1) return;
    Form1->l1->SetChecked(Form1->l1->Add(path), true);
    if (OnHandOver) OnHandOver();
}

const std::string& HandOverToken() { return handOverToken; }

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
