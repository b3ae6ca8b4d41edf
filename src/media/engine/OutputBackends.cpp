#include "media/engine/OutputBackends.h"

#include <algorithm>

#include "media/engine/PulseBackend.h"
#include "media/engine/SdlBackend.h"
#include "media/engine/SharedOutput.h"

namespace media {

namespace {

SharedOutput* Start(std::unique_ptr<OutputBackend> backend, std::string& error) {
    auto mixer = std::make_unique<Mixer>(backend->rate());
    if (!backend->start(*mixer, false, error)) return nullptr;
    return new SharedOutput(std::move(mixer), std::move(backend));
}

}  // namespace

// The sound server's stream, unless SDL is told to use another driver; otherwise, or when there
// is no server, SDL's device.
SharedOutput* OpenSystemOutput(std::string& error) {
    if (PulseBackend::Wanted()) {
        std::string refused;
        if (auto backend = PulseBackend::Connect(0, PulseBackend::kConnectBound, refused)) {
            if (SharedOutput* output = Start(std::move(backend), refused)) return output;
        }
    }
    auto backend = SdlBackend::Open(0, error);
    return backend ? Start(std::move(backend), error) : nullptr;
}

bool IsServerBackend(const OutputBackend& backend) { return dynamic_cast<const PulseBackend*>(&backend) != nullptr; }

std::unique_ptr<OutputBackend> ReopenBackend(bool server, int rate, std::chrono::milliseconds left,
                                             std::string& error) {
    if (server) return PulseBackend::Connect(rate, std::min(left, PulseBackend::kConnectBound), error);
    return SdlBackend::Open(rate, error);
}

// No sound server came back: the system's own device, where there is one.
std::unique_ptr<OutputBackend> FallbackBackend(bool server, int rate, std::string& error) {
    if (!server) return nullptr;
    return SdlBackend::Open(rate, error);
}

}  // namespace media
