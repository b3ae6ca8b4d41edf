#pragma once
// Sound decoded by Media Foundation's source reader: WAV, MP3 and whatever else the system has
// a decoder for, as 32-bit float frames at the file's own rate and channel count. The length is
// the duration that the file's media source gives; the reader is asked for one stretch of sound
// when the file is opened, so that a file that cannot be decoded is refused then and not
// half-way through playing.

#include <memory>
#include <string>
#include <vector>

#include "media/engine/Source.h"

struct IMFSourceReader;

namespace media {

class MfSource final : public Source {
public:
    // nullptr with a readable error text when the file cannot be played.
    static std::unique_ptr<MfSource> Open(const std::string& path, std::string& error);
    ~MfSource() override;
    MfSource(const MfSource&) = delete;
    MfSource& operator=(const MfSource&) = delete;

    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    int lengthMs() const override { return lengthMs_; }
    long read(float* out, long frames) override;
    std::string failure() const override { return failure_; }
    bool rewind() override;

private:
    MfSource() = default;
    // Decodes the next stretch into `pending_`; false at the end or where decoding fails.
    bool decodeMore();

    IMFSourceReader* reader_ = nullptr;
    bool started_ = false;  // Media Foundation was started for this source
    int rate_ = 0;
    int channels_ = 0;
    int lengthMs_ = 0;
    std::vector<float> pending_;  // decoded, not yet read
    std::size_t taken_ = 0;       // of pending_, in samples
    bool ended_ = false;
    std::string failure_;
};

}  // namespace media
