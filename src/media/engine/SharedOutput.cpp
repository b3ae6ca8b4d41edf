#include "media/engine/SharedOutput.h"

#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "media/engine/AudioOutput.h"
#include "media/engine/PulseStream.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// 46 ms at 44.1 kHz: how much SDL asks for at a time, and how much is mixed at a time.
constexpr int kCallbackFrames = 2048;
constexpr int kFallbackRate = 44100;
// How long after SDL's callback the period it fills begins to be heard: about one period.
constexpr auto kHeardAfter = std::chrono::milliseconds(45);
// Long enough for Stop and Play again, or a track that cannot be opened, to find the device open.
constexpr auto kUnusedFor = std::chrono::seconds(3);

// What the owners' threads and the closing thread share. Never destroyed: the closing thread
// waits on it until the program ends.
struct Outputs {
    std::mutex lock;
    std::condition_variable changed;
    SharedOutput* current = nullptr;
    std::vector<SharedOutput*> closing;  // out of use, for the closing thread
    int deleting = 0;                    // devices the closing thread is closing now
    bool audioStarted = false;
    bool closerStarted = false;
};

Outputs& TheOutputs() {
    static Outputs* outputs = new Outputs;
    return *outputs;
}

// SDL's audio starts with the first file that is opened, not with the program, and stays up.
bool StartAudio(Outputs& outputs, std::string& error) {
    if (outputs.audioStarted) return true;
    // SDL would otherwise turn Ctrl+C into an event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quilby MP3 Player");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("No audio output is available (") + SDL_GetError() + ")";
        return false;
    }
    outputs.audioStarted = true;
    return true;
}

// The sound server's own stream unless SDL is told to use another driver.
bool WantsServer() {
    const char* driver = getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pipewire") == 0;
}

}  // namespace

SharedOutput* SharedOutput::Acquire(std::string& error) {
    Outputs& outputs = TheOutputs();
    std::unique_lock<std::mutex> guard(outputs.lock);
    if (outputs.current && outputs.current->lost() && outputs.current->uses_ == 0) {
        outputs.closing.push_back(outputs.current);
        outputs.current = nullptr;
        outputs.changed.notify_all();
    }
    if (!outputs.current) {
        // Some systems have room for one device only: a device still being closed goes first.
        outputs.changed.wait(
            guard, [&] { return outputs.deleting == 0 && (outputs.closing.empty() || !outputs.closerStarted); });
        outputs.current = Open(error);
        if (!outputs.current) return nullptr;
    }
    if (!outputs.closerStarted) {
        try {
            std::thread(&SharedOutput::CloseUnused).detach();
            outputs.closerStarted = true;
        } catch (const std::system_error&) {
            // No thread now: the device stays open until an open succeeds in starting it.
        }
    }
    ++outputs.current->uses_;
    return outputs.current;
}

void SharedOutput::CloseUnused() {
    pthread_setname_np(pthread_self(), "quilby-output");
    Outputs& outputs = TheOutputs();
    std::unique_lock<std::mutex> guard(outputs.lock);
    for (;;) {
        while (!outputs.closing.empty()) {
            SharedOutput* output = outputs.closing.back();
            outputs.closing.pop_back();
            ++outputs.deleting;
            guard.unlock();  // the owners' threads go on meanwhile
            delete output;
            guard.lock();
            --outputs.deleting;
            outputs.changed.notify_all();
        }
        SharedOutput* current = outputs.current;
        if (!current || current->uses_ > 0) {
            outputs.changed.wait(guard);
        } else if (Clock::now() >= current->lastUse_ + kUnusedFor) {
            outputs.closing.push_back(current);
            outputs.current = nullptr;
        } else {
            outputs.changed.wait_until(guard, current->lastUse_ + kUnusedFor);
        }
    }
}

SharedOutput* SharedOutput::Open(std::string& error) {
    if (WantsServer()) {
        SharedOutput* output = new SharedOutput;
        output->have_.format = AUDIO_F32SYS;
        output->have_.channels = 2;
        output->scratch_.resize(std::size_t(kCallbackFrames) * 2);
        std::string refused;
        output->server_ = PulseStream::Connect(&SharedOutput::Fill, output, refused);
        // Nothing is attached yet: until then the stream's thread mixes nothing and reads no rate.
        if (output->server_) {
            output->have_.freq = output->server_->rate();
            return output;
        }
        delete output;
    }
    return OpenSdl(error);
}

SharedOutput* SharedOutput::OpenSdl(std::string& error) {
    if (!StartAudio(TheOutputs(), error)) return nullptr;
    SharedOutput* output = new SharedOutput;
    SDL_AudioSpec preferred{};
    SDL_AudioSpec want{};
    want.freq = SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 ? preferred.freq : kFallbackRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = &SharedOutput::Callback;
    want.userdata = output;
    // The samples are always floats, for mixing; SDL converts them if the system wants others.
    output->device_ = SDL_OpenAudioDevice(
        nullptr, 0, &want, &output->have_,
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (output->device_ == 0) {
        error = std::string("No audio output is available (") + SDL_GetError() + ")";
        delete output;
        return nullptr;
    }
    output->scratch_.resize(output->have_.size / sizeof(float));
    // Runs from here on, giving silence while no output plays. Pausing SDL's device instead
    // would take the lock that SDL holds around the callback.
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

SharedOutput::~SharedOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool SharedOutput::lost() const {
    return server_ ? server_->lost() : SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

bool SharedOutput::alone(const AudioOutput& output) const {
    for (const std::atomic<AudioOutput*>& slot : attached_) {
        const AudioOutput* other = slot.load();
        if (other && other != &output && other->running_.load() && !other->drained()) return false;
    }
    return true;
}

bool SharedOutput::hold(AudioOutput& output) {
    if (!server_) return false;
    std::lock_guard<std::mutex> guard(TheOutputs().lock);
    if (!alone(output)) return false;
    holder_ = &output;
    server_->cork();
    return true;
}

void SharedOutput::play(AudioOutput& output) {
    if (!server_) {
        output.running_.store(true);
        return;
    }
    std::lock_guard<std::mutex> guard(TheOutputs().lock);
    // Another output that held the stream stays paused, halted now.
    if (holder_ && holder_ != &output) holder_->running_.store(false);
    holder_ = nullptr;
    server_->uncork();
    output.running_.store(true);
    // The stream asks for sound only as it plays: one that has played out asks for nothing more.
    server_->fillNow();
}

void SharedOutput::drop(AudioOutput& output) {
    if (!server_) return;
    std::lock_guard<std::mutex> guard(TheOutputs().lock);
    if (holder_ == &output) {
        holder_ = nullptr;
        server_->uncork();
    }
    if (alone(output)) server_->flush();
}

std::chrono::steady_clock::duration SharedOutput::unheard() const {
    return server_ ? server_->queued() : Clock::duration::zero();
}

bool SharedOutput::attach(AudioOutput& output) {
    for (std::atomic<AudioOutput*>& slot : attached_) {
        AudioOutput* empty = nullptr;
        if (slot.compare_exchange_strong(empty, &output)) return true;
    }
    return false;
}

void SharedOutput::release(AudioOutput& output) {
    AudioOutput* next = output.next_.load();
    if (AudioOutput* previous = output.previous_) {
        // Chained and not yet in the mix: what was chained after it moves up.
        previous->next_.store(next);
        if (next) next->previous_ = previous;
    } else {
        // In the mix: the output chained after it, if any, takes its place.
        for (std::atomic<AudioOutput*>& slot : attached_) {
            AudioOutput* attached = &output;
            if (slot.compare_exchange_strong(attached, next)) break;
        }
        if (next) next->previous_ = nullptr;
    }
    // A callback that found this output before the change may still go on through it to the
    // next one: the link is cut only once no callback is under way.
    waitForCallback();
    output.next_.store(nullptr);
    output.previous_ = nullptr;
    if (output.playedFrames() > 0 && !output.drained()) drop(output);
    if (offline_) return;
    Outputs& outputs = TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.lock);
    if (--uses_ == 0) {
        lastUse_ = Clock::now();
        outputs.changed.notify_all();
    }
}

void SharedOutput::chain(AudioOutput& after, AudioOutput& next) {
    next.previous_ = &after;
    after.next_.store(&next);
}

std::unique_ptr<SharedOutput> SharedOutput::Offline(int rate) {
    std::unique_ptr<SharedOutput> output(new SharedOutput);
    output->offline_ = true;
    output->have_.freq = rate;
    output->have_.channels = 2;
    output->have_.format = AUDIO_F32SYS;
    output->scratch_.resize(std::size_t(kCallbackFrames) * 2);
    return output;
}

void SharedOutput::render(float* out, std::size_t frames) {
    const std::size_t samples = frames * std::size_t(channels());
    for (std::size_t at = 0; at < samples; at += scratch_.size()) {
        mix(out + at, std::min(scratch_.size(), samples - at), Clock::now());
    }
}

void SharedOutput::waitForCallback() const {
    while (busy_.load()) std::this_thread::yield();  // a callback lasts a copy of a few KiB
}

void SDLCALL SharedOutput::Callback(void* self, Uint8* out, int length) {
    static_cast<SharedOutput*>(self)->mix(reinterpret_cast<float*>(out), std::size_t(length) / sizeof(float),
                                          Clock::now() + kHeardAfter);
}

std::size_t SharedOutput::Fill(void* self, float* out, std::size_t samples, Clock::time_point heard) {
    return static_cast<SharedOutput*>(self)->mix(out, samples, heard);
}

// Runs on the output's thread: no locks, no allocation, no files, no waiting.
std::size_t SharedOutput::takeChained(AudioOutput& output, float* to, std::size_t samples,
                                      Clock::time_point heard) const {
    std::size_t taken = output.take(to, samples, heard);
    if (taken < samples && output.drained()) {
        if (AudioOutput* next = output.next_.load()) {
            next->running_.store(true);
            taken += next->take(to + taken, samples - taken, heard + SamplesLast(taken));
        }
    }
    return taken;
}

Clock::duration SharedOutput::SamplesLast(std::size_t samples) const {
    return std::chrono::nanoseconds(std::int64_t(samples / std::size_t(channels())) * 1000000000 / rate());
}

// Runs on the output's thread: no locks, no allocation, no files, no waiting.
std::size_t SharedOutput::mix(float* out, std::size_t samples, Clock::time_point heard) {
    // Marked busy before any output is looked at: an owner that detaches or halts an output and
    // then finds no callback busy (both sequentially consistent) knows that none still uses it.
    busy_.store(true);
    std::size_t sounding = 0;  // `out` holds the sum of the outputs so far up to here
    for (std::atomic<AudioOutput*>& slot : attached_) {
        AudioOutput* output = slot.load();
        if (!output) continue;
        if (sounding == 0) {
            sounding = takeChained(*output, out, samples, heard);
            continue;
        }
        for (std::size_t at = 0; at < samples;) {
            const std::size_t wanted = std::min(samples - at, scratch_.size());
            const std::size_t taken = takeChained(*output, scratch_.data(), wanted, heard + SamplesLast(at));
            for (std::size_t i = 0; i < std::min(taken, sounding - at); ++i) out[at + i] += scratch_[i];
            if (at + taken > sounding) {
                std::copy(scratch_.begin() + std::ptrdiff_t(sounding - at), scratch_.begin() + std::ptrdiff_t(taken),
                          out + sounding);
                sounding = at + taken;
            }
            if (taken < wanted) break;
            at += taken;
        }
    }
    std::fill(out + sounding, out + samples, 0.0f);
    busy_.store(false, std::memory_order_release);
    return sounding;
}

}  // namespace media
