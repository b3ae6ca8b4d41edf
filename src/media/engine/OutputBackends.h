#pragma once
// The system's output backends and the order they are tried in: on Linux the sound server's
// stream, or SDL's device where there is no server (OutputBackends.cpp); on Windows WASAPI
// (windows/OutputBackends.cpp). The registry opens the first, the shared output opens one anew
// when its backend is lost.

#include <chrono>
#include <memory>
#include <string>

#include "media/engine/OutputBackend.h"

namespace media {

class SharedOutput;

// The first of the system's backends that opens and starts, at its own rate, on a mixer of
// that rate; nullptr with the reason when none does.
SharedOutput* OpenSystemOutput(std::string& error);

// Whether `backend` is a sound service's stream that keeps what is queued while it is held
// (rather than a device of SDL's): a backend that replaces it is of the same kind.
bool IsServerBackend(const OutputBackend& backend);

// A backend of the kind that was lost, at `rate`, opened within `left`; nullptr with the reason.
std::unique_ptr<OutputBackend> ReopenBackend(bool server, int rate, std::chrono::milliseconds left, std::string& error);

// When a lost backend has not come back in time: another kind of backend to go on with, or
// nullptr with the reason when the system has none.
std::unique_ptr<OutputBackend> FallbackBackend(bool server, int rate, std::string& error);

}  // namespace media
