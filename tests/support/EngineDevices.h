#pragma once
// Devices of the engine that the test program links, opened as the player opens them: through
// the engine's own factory, or on a source that the test makes. And the eventfd through which a
// device tells that it has ended.

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "media/Device.h"

namespace media {
class Source;
// Modes by name in test messages.
void PrintTo(TMPModes mode, std::ostream* out);
}  // namespace media

// Through the engine's factory, as the player opens a file.
std::unique_ptr<media::Device> OpenEngineDevice(const std::string& path, const media::OpenOptions& options,
                                                std::string& error);

// A device of the engine that plays `source`; `options` as for the factory.
std::unique_ptr<media::Device> OpenSourceDevice(std::unique_ptr<media::Source> source,
                                                const media::OpenOptions& options, std::string& error);

// An eventfd for OpenOptions::endNotice.
class EndNotice {
public:
    EndNotice();
    ~EndNotice();
    EndNotice(const EndNotice&) = delete;
    EndNotice& operator=(const EndNotice&) = delete;

    int fd() const { return fd_; }
    // True once the device has added to it, waiting up to `limit` for it.
    bool Given(std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;

private:
    int fd_;
};
