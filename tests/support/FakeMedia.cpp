/*
 * Stands in for the media engine. FakeMedia::open logs each call and fails the paths set by Fail
 * with their text. Otherwise it makes a FakeDevice with the path's set length or the default, and
 * points device or next at it. Each FakeDevice logs its commands into its owner's calls and
 * changes mode only through those commands and the test's setters. Destroying a device clears its
 * owner's pointer to it.
 */
#include "support/FakeMedia.h"

#include <utility>

#include "media/EndNotice.h"

using media::TMPModes;

FakeDevice::FakeDevice(FakeMedia& owner, std::string path, int length, int endNotice)
    : owner_(owner), path_(std::move(path)), length_(length), endNotice_(endNotice) {}

FakeDevice::~FakeDevice() {
    owner_.calls.push_back("close");
    // Clearing next first means a closed chained device is never promoted, and a closed open
    // device hands its place to next and leaves next empty.
    if (owner_.next == this) owner_.next = nullptr;
    if (owner_.device == this) owner_.device = std::exchange(owner_.next, nullptr);
}

void FakeDevice::play() {
    owner_.calls.push_back("play");
    if (position_ < length_) mode_ = TMPModes::mpPlaying;  // at the end there is nothing to play
}

void FakeDevice::pause() {
    owner_.calls.push_back("pause");
    if (mode_ == TMPModes::mpPlaying) mode_ = TMPModes::mpPaused;
}

bool FakeDevice::resume() {
    owner_.calls.push_back("resume");
    if (mode_ != TMPModes::mpPaused) return false;
    mode_ = TMPModes::mpPlaying;
    return true;
}

void FakeDevice::stop() {
    owner_.calls.push_back("stop");
    mode_ = TMPModes::mpStopped;
}

void FakeDevice::rewind() {
    owner_.calls.push_back("rewind");
    mode_ = TMPModes::mpStopped;
    position_ = 0;
}

void FakeDevice::End() {
    position_ = length_;
    mode_ = TMPModes::mpStopped;
    if (endNotice_ >= 0) media::SignalEndNotice(endNotice_);
}

void FakeDevice::Lose(const std::string& reason) {
    failure_ = reason;
    mode_ = TMPModes::mpStopped;
    if (endNotice_ >= 0) media::SignalEndNotice(endNotice_);
}

std::unique_ptr<media::Device> FakeMedia::open(const std::string& path, const media::OpenOptions& options,
                                               std::string& error) {
    // This is logged before the failure check, so a failed open shows in calls but never in
    // opened.
    calls.push_back((options.after ? "open next " : "open ") + path);
    if (auto failure = failures_.find(path); failure != failures_.end()) {
        error = failure->second;
        return nullptr;
    }
    auto known = lengths_.find(path);
    auto made =
        std::make_unique<FakeDevice>(*this, path, known != lengths_.end() ? known->second : length, options.endNotice);
    (options.after ? next : device) = made.get();
    opened.push_back(path);
    return made;
}
