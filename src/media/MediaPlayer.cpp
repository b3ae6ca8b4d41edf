/*
 * Forwards each call to the open device, and throws EMCIDeviceError when a call needs one and none
 * is open. One end notice is made at construction and passed to every device, both current and
 * chained, so the owner watches a single descriptor.
 */
#include "media/MediaPlayer.h"

#include "media/EndNotice.h"

namespace media {

TMediaPlayer::TMediaPlayer() : endNotice_(MakeEndNotice()) {}

TMediaPlayer::~TMediaPlayer() {
    CancelNext();
    Close();
    if (endNotice_ >= 0) CloseEndNotice(endNotice_);
}

void TMediaPlayer::SetDeviceFactory(DeviceFactory* factory) { factory_ = factory; }

void TMediaPlayer::RequireDevice() const {
    if (!device_) throw EMCIDeviceError("No MCI device open");
}

DeviceFactory& TMediaPlayer::Factory() { return factory_ ? *factory_ : RealDeviceFactory(); }

void TMediaPlayer::Open() {
    Close();
    // No device is found for an empty name, whatever the factory would make of it.
    if (FileName.empty()) throw EMCIDeviceError("No file name was given");
    // Close above has already freed the previous device, which hands its output place to this
    // chained one, so adopting it needs no reopen.
    if (next_ && FileName == nextFileName_) {
        device_ = std::move(next_);
        nextFileName_.clear();
        return;
    }
    CancelNext();
    std::string error;
    device_ = Factory().open(FileName, {.endNotice = endNotice_}, error);
    // An empty error text from the factory is replaced, so the raised error always has a message.
    if (!device_) throw EMCIDeviceError(error.empty() ? "Unknown error code" : error);
}

void TMediaPlayer::OpenNext(const std::string& path) {
    CancelNext();
    if (!device_) return;
    nextFileName_ = path;
    std::string error;
    // On failure next_ stays null while nextFileName_ is kept, so the later Open of that path
    // opens it afresh and raises its error.
    next_ = Factory().open(path, {.after = device_.get(), .endNotice = endNotice_}, error);
}

void TMediaPlayer::CancelNext() {
    next_.reset();
    nextFileName_.clear();
}

bool TMediaPlayer::TakeEndNotice() { return endNotice_ >= 0 && media::TakeEndNotice(endNotice_); }

void TMediaPlayer::Close() { device_.reset(); }

void TMediaPlayer::Play() {
    RequireDevice();
    // At the end AutoRewind starts over: for example, position 180000 of length 180000 rewinds to
    // 0.
    if (AutoRewind && device_->positionMs() == device_->lengthMs()) device_->rewind();
    device_->play();
}

void TMediaPlayer::Stop() {
    RequireDevice();
    device_->stop();
}

void TMediaPlayer::Pause() {
    RequireDevice();
    switch (device_->mode()) {
        case TMPModes::mpPlaying:
            device_->pause();
            break;
        case TMPModes::mpPaused:
            // A refused resume falls back to Play, which rewinds first when the track is at its
            // end.
            if (!device_->resume()) Play();
            break;
        default:
            break;
    }
}

int TMediaPlayer::Length() {
    RequireDevice();
    return device_->lengthMs();
}

int TMediaPlayer::Position() { return device_ ? device_->positionMs() : 0; }

const TrackTags& TMediaPlayer::Tags() const { return device_ ? device_->tags() : kNoTags; }

TMPModes TMediaPlayer::Mode() { return device_ ? device_->mode() : TMPModes::mpNotReady; }

}  // namespace media
