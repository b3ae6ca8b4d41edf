#pragma once
// The engine's device: a source decoded on the device's own thread and played through an
// audio output. The thread keeps the output's ring topped up from the moment the device
// opens, so that playing starts at once.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/Device.h"
#include "media/engine/AudioOutput.h"

namespace media {

class Source;

class StreamDevice final : public Device {
public:
    // nullptr with the reason when no audio output can be opened for the source. A device
    // chained after another one (place.after) starts by itself where that one ends.
    static std::unique_ptr<StreamDevice> Open(std::unique_ptr<Source> source, const AudioOutput::Place& place,
                                              std::string& error);
    ~StreamDevice() override;  // stops and joins the decoding thread

    void play() override;
    void pause() override;
    bool resume() override;
    void stop() override;
    TMPModes mode() const override;
    int lengthMs() const override;
    int positionMs() const override;
    void rewind() override;
    int msUntilEndHeard() const override;
    std::string failure() const override;
    const TrackTags& tags() const override { return tags_; }
    void setTags(TrackTags tags) { tags_ = std::move(tags); }

    AudioOutput& output() { return *output_; }

private:
    StreamDevice(std::unique_ptr<Source> source, std::unique_ptr<AudioOutput> output);
    void decode();
    bool feed();

    std::unique_ptr<Source> source_;
    std::unique_ptr<AudioOutput> output_;  // its state is the device's
    TrackTags tags_;

    // Shared with the decoding thread.
    std::mutex lock_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool sourceEnded_ = false;
    std::vector<float> decoded_;
    std::thread thread_;
    // Why the source could not be decoded to its end: written by the decoding thread before it
    // sets failed_, and left alone until rewind.
    std::string failure_;
    std::atomic<bool> failed_{false};
};

}  // namespace media
