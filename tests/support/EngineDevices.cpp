/*
 * Opens engine devices for tests, either through the engine's exported factory or by wrapping a
 * source the test makes in a StreamDevice. Each device can be given a nonblocking eventfd that it
 * signals when it ends, and Given polls that eventfd.
 */
#include "support/EngineDevices.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "media/engine/Source.h"
#include "media/engine/StreamDevice.h"

extern "C" media::DeviceFactory* quilby_audio_factory();

void media::PrintTo(TMPModes mode, std::ostream* out) {
    // Indexed by the mode's integer value, so the names must follow the order of TMPModes.
    static const char* const kNames[] = {"mpNotReady", "mpStopped", "mpPlaying", "mpRecording",
                                         "mpSeeking",  "mpPaused",  "mpOpen"};
    *out << kNames[int(mode)];
}

std::unique_ptr<media::Device> OpenEngineDevice(const std::string& path, const media::OpenOptions& options,
                                                std::string& error) {
    return quilby_audio_factory()->open(path, options, error);
}

std::unique_ptr<media::Device> OpenSourceDevice(std::unique_ptr<media::Source> source,
                                                const media::OpenOptions& options, std::string& error) {
    media::AudioOutput::Place place;
    if (options.after) place.after = &static_cast<media::StreamDevice*>(options.after)->output();
    place.endNotice = options.endNotice;
    return media::StreamDevice::Open(std::move(source), place, error);
}

EndNotice::EndNotice() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EndNotice::~EndNotice() { close(fd_); }

bool EndNotice::Given(std::chrono::milliseconds limit) const {
    pollfd wanted{fd_, POLLIN, 0};
    // poll does not read the counter, so once the device has added to it, Given stays true; a zero
    // limit only checks and does not wait.
    return poll(&wanted, 1, int(limit.count())) == 1;
}
