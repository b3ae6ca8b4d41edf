/*
 * Converts decoded float frames, at any channel count and rate, to float stereo at the output's
 * rate through one SDL audio stream. Make builds the stream, put feeds frames in, available and
 * get take stereo frames out, flush pushes the end through, and clear drops what is pending.
 */
#include "media/engine/SoundConverter.h"

#include <SDL.h>

#include <vector>

namespace media {

namespace {

// SDL's resampler holds back the last few hundred frames of a stream even when it is flushed;
// this much silence after the end pushes them out.
constexpr long kResamplerTailFrames = 2048;
// Bytes in one output frame; available and get divide by it.
constexpr int kStereoBytes = 2 * int(sizeof(float));

}  // namespace

struct SoundConverter::State {
    SDL_AudioStream* stream = nullptr;
    int rate = 0;
    int channels = 0;
    int outputRate = 0;
    ~State() {
        if (stream) SDL_FreeAudioStream(stream);
    }
};

std::unique_ptr<SoundConverter> SoundConverter::Make(int rate, int channels, int outputRate, std::string& error) {
    auto state = std::make_unique<State>();
    // Whatever the input's channels, the output always has two, which kStereoBytes relies on.
    state->stream = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(channels), rate, AUDIO_F32SYS, 2, outputRate);
    if (!state->stream) {
        error = std::string("The sound cannot be converted for the audio output (") + SDL_GetError() + ")";
        return nullptr;
    }
    state->rate = rate;
    state->channels = channels;
    state->outputRate = outputRate;
    return std::unique_ptr<SoundConverter>(new SoundConverter(std::move(state)));
}

SoundConverter::SoundConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}

SoundConverter::~SoundConverter() = default;

void SoundConverter::put(const float* frames, long count) {
    // `count` is in frames: 100 frames of 6 channels put 2400 bytes.
    SDL_AudioStreamPut(state_->stream, frames, int(count * long(sizeof(float)) * state_->channels));
}

void SoundConverter::flush() {
    // The tail is padded only when the rates differ.
    if (state_->rate != state_->outputRate) {
        const std::vector<float> silence(std::size_t(kResamplerTailFrames * state_->channels), 0.0f);
        SDL_AudioStreamPut(state_->stream, silence.data(), int(silence.size() * sizeof(float)));
    }
    SDL_AudioStreamFlush(state_->stream);
}

// Rounds down: 100 bytes give 12 frames.
long SoundConverter::available() const { return SDL_AudioStreamAvailable(state_->stream) / kStereoBytes; }

long SoundConverter::get(float* out, long frames) {
    const int got = SDL_AudioStreamGet(state_->stream, out, int(frames * kStereoBytes));
    // A negative result from SDL counts as no frames.
    return got > 0 ? got / kStereoBytes : 0;
}

void SoundConverter::clear() { SDL_AudioStreamClear(state_->stream); }

}  // namespace media
