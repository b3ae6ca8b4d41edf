#include "media/engine/SdlBackend.h"

#include <chrono>

#include "media/engine/Mixer.h"
#include "media/engine/PulseBackend.h"

namespace media {

namespace {

// 46 ms at 44.1 kHz: how much SDL asks for at a time.
constexpr int kPeriodFrames = 2048;
constexpr int kFallbackRate = 44100;
// How long after SDL's callback the period it fills begins to be heard: about one period.
constexpr auto kHeardAfter = std::chrono::milliseconds(45);

// SDL's audio starts with the first output that is opened, not with the program, and stays up.
bool StartAudio(std::string& error) {
    static bool started = false;
    if (started) return true;
    // SDL would otherwise turn Ctrl+C into an event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quilby MP3 Player");
    // SDL comes after the sound server's own stream: it plays on the system's device itself, not
    // on a server that has just failed to answer, where it would wait for it without a bound.
    if (PulseBackend::Wanted()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "alsa", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("No audio output is available (") + SDL_GetError() + ")";
        return false;
    }
    started = true;
    return true;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(int rate, std::string& error) {
    if (!StartAudio(error)) return nullptr;
    std::unique_ptr<SdlBackend> self(new SdlBackend);
    SDL_AudioSpec preferred{};
    SDL_AudioSpec want{};
    want.freq = rate                                                   ? rate
                : SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 ? preferred.freq
                                                                       : kFallbackRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kPeriodFrames;
    want.callback = &SdlBackend::Callback;
    want.userdata = self.get();
    // The samples are always float stereo at the mixer's rate; SDL converts them if the system
    // wants others.
    const int changes = rate ? SDL_AUDIO_ALLOW_SAMPLES_CHANGE : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    self->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &self->have_, changes);
    if (self->device_ == 0) {
        error = std::string("No audio output is available (") + SDL_GetError() + ")";
        return nullptr;
    }
    return self;
}

bool SdlBackend::start(Mixer& mixer, bool, std::string&) {
    mixer_ = &mixer;
    // Runs from here on, giving silence while no output plays. Pausing SDL's device instead
    // would take the lock that SDL holds around the callback.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlBackend::~SdlBackend() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlBackend::lost() const { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

void SDLCALL SdlBackend::Callback(void* self, Uint8* out, int length) {
    Mixer& mixer = *static_cast<SdlBackend*>(self)->mixer_;
    mixer.heardAt(mixer.written(), std::chrono::steady_clock::now() + kHeardAfter, true);
    mixer.pull(reinterpret_cast<float*>(out), std::size_t(length) / (sizeof(float) * Mixer::kChannels), true);
}

}  // namespace media
