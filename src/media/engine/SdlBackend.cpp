#include "media/engine/SdlBackend.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "media/engine/Mixer.h"
#include "media/engine/PulseBackend.h"

namespace media {

namespace {

// 46 ms at 44.1 kHz: how much SDL asks for at a time.
constexpr int kPeriodFrames = 2048;
constexpr int kFallbackRate = 44100;
// How long after SDL's callback the period it fills begins to be heard: about one period.
constexpr auto kHeardAfter = std::chrono::milliseconds(45);
// How long an open may take. ALSA's default device may itself be a sound server's client (the
// PulseAudio plugin), which waits half a minute for a server that does not answer.
constexpr auto kOpenBound = std::chrono::milliseconds(1000);

// An open under way on a thread of its own, which the owner waits for within the bound. One left
// behind closes what it opened itself, once it has.
struct Opening {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    std::string error;
};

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
    want.freq = rate ? rate : SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 ? preferred.freq : kFallbackRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kPeriodFrames;
    want.callback = &SdlBackend::Callback;
    want.userdata = self.get();
    // The samples are always float stereo at the mixer's rate; SDL converts them if the system
    // wants others.
    const int changes =
        rate ? SDL_AUDIO_ALLOW_SAMPLES_CHANGE : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    static std::shared_ptr<Opening> late;  // an open left behind; the owners' threads take turns here
    if (late) {
        std::lock_guard<std::mutex> guard(late->lock);
        if (!late->finished) {
            error = "No audio output is available (the system's audio device does not answer)";
            return nullptr;
        }
    }
    auto opening = std::make_shared<Opening>();
    std::thread opener;
    try {
        opener = std::thread([opening, want, changes] {
            SDL_AudioSpec have{};
            const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
            std::lock_guard<std::mutex> guard(opening->lock);
            opening->finished = true;
            if (opening->abandoned) {
                if (device) SDL_CloseAudioDevice(device);
                return;
            }
            opening->device = device;
            opening->have = have;
            if (!device) opening->error = SDL_GetError();
            opening->done.notify_all();
        });
    } catch (const std::system_error& e) {
        error = std::string("No audio output is available (") + e.what() + ")";
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> guard(opening->lock);
        if (!opening->done.wait_for(guard, kOpenBound, [&] { return opening->finished; })) {
            opening->abandoned = true;
            late = opening;
            guard.unlock();
            opener.detach();
            error = "No audio output is available (the system's audio device does not answer)";
            return nullptr;
        }
    }
    opener.join();  // it has finished: no thread is left behind
    if (opening->device == 0) {
        error = "No audio output is available (" + opening->error + ")";
        return nullptr;
    }
    self->device_ = opening->device;
    self->have_ = opening->have;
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
