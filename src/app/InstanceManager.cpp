/*
 * Carries out a second copy's hand-over in the running copy: TakeHandOver holds its activation
 * token while handling it, and OnHandOver, called through TakeFile or directly, reads that token
 * through HandOverToken.
 */
#include "app/InstanceManager.h"

#include "app/Unit1.h"
#include "rtl/FilePath.h"
#include "rtl/Params.h"

namespace InstanceManager {

std::function<void()> OnHandOver;

namespace {

std::string handOverToken;

}  // namespace

void TakeFile(const std::string& path) {
    if (!Form1) return;
    Form1->l1->SetChecked(Form1->l1->Add(path), true);
    if (OnHandOver) OnHandOver();
}

const std::string& HandOverToken() { return handOverToken; }

bool TakeHandOver(const handover::Message& message) {
    if (!Form1) return false;
    struct Handling {
        // The destructor clears the token on every way out of TakeHandOver, so HandOverToken is
        // empty outside a hand-over.
        explicit Handling(const std::string& token) { handOverToken = token; }
        ~Handling() { handOverToken.clear(); }
    } handling(message.activationToken);
    if (rtl::ParamCount(message.commandLine) != 0)
        TakeFile(rtl::AbsolutePath(rtl::ParamStr(message.commandLine, 1), message.workingDir));
    else if (OnHandOver)
        OnHandOver();
    return true;
}

}  // namespace InstanceManager
