#include "media/engine/OutputBackends.h"

#include <algorithm>

#include "media/engine/SharedOutput.h"
#include "media/engine/windows/WasapiBackend.h"

namespace media {

// The default output device's stream, in the format the system mixes in.
SharedOutput* OpenSystemOutput(std::string& error) {
    std::unique_ptr<WasapiBackend> backend = WasapiBackend::Open(0, WasapiBackend::kOpenBound, error);
    if (!backend) return nullptr;
    auto mixer = std::make_unique<Mixer>(backend->rate());
    if (!backend->start(*mixer, false, error)) return nullptr;
    return new SharedOutput(std::move(mixer), std::move(backend));
}

bool IsServerBackend(const OutputBackend&) { return true; }

std::unique_ptr<OutputBackend> ReopenBackend(bool, int rate, std::chrono::milliseconds left, std::string& error) {
    return WasapiBackend::Open(rate, std::clamp(left, std::chrono::milliseconds(1), WasapiBackend::kOpenBound), error);
}

// WASAPI is the only output here.
std::unique_ptr<OutputBackend> FallbackBackend(bool, int, std::string&) { return nullptr; }

}  // namespace media
