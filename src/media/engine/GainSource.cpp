/*
 * Wraps a source so that each read scales the returned samples by a fixed factor and passes every
 * other question to the inner source. WithGain skips the wrapper when the factor is 1, and
 * ReplayGainWanted reads the environment.
 */
#include "media/engine/GainSource.h"

#include <cstdlib>
#include <cstring>

namespace media {

namespace {

class GainSource final : public Source {
public:
    GainSource(std::unique_ptr<Source> inner, float factor) : inner_(std::move(inner)), factor_(factor) {}

    int rate() const override { return inner_->rate(); }
    int channels() const override { return inner_->channels(); }
    int lengthMs() const override { return inner_->lengthMs(); }
    long read(float* out, long frames) override {
        const long got = inner_->read(out, frames);
        // Only the frames actually read are scaled: got frames times channels interleaved samples.
        const long samples = got * inner_->channels();
        for (long i = 0; i < samples; ++i) out[i] *= factor_;
        return got;
    }
    std::string failure() const override { return inner_->failure(); }
    bool rewind() override { return inner_->rewind(); }

private:
    std::unique_ptr<Source> inner_;
    float factor_;
};

}  // namespace

std::unique_ptr<Source> WithGain(std::unique_ptr<Source> source, float factor) {
    if (factor == 1) return source;
    return std::make_unique<GainSource>(std::move(source), factor);
}

bool ReplayGainWanted() {
    const char* setting = std::getenv("QUILBY_REPLAYGAIN");
    // Only the exact lowercase value "off" turns gain off; unset or any other value keeps it on.
    return !setting || std::strcmp(setting, "off") != 0;
}

}  // namespace media
