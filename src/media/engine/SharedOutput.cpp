#include "media/engine/SharedOutput.h"

#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "media/engine/AudioOutput.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// 46 ms at 44.1 kHz: how much SDL asks for at a time. 1024 frames made drop-outs at every tick
// of the monitor with two busy loops on two cores; 4096 frames made Stop take up to 190 ms to be
// heard under that load.
constexpr int kCallbackFrames = 2048;
constexpr int kFallbackRate = 44100;
constexpr const char* kServerQueueMs = "100";
// How long after the callback the period it fills begins to be heard, with kServerQueueMs queued
// at the server: measured through a PulseAudio null sink, the window changed 45 ms (median) before
// the sound when this was 0.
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
    // SDL asks a PulseAudio (or PipeWire) server to queue one period only; a server or a
    // program that stalls longer than that under load leaves a hole. This much queued rides
    // the stalls out and keeps Pause and Stop near a tenth of a second. A value the user has
    // set is kept.
    setenv("PULSE_LATENCY_MSEC", kServerQueueMs, 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("No audio output is available (") + SDL_GetError() + ")";
        return false;
    }
    outputs.audioStarted = true;
    return true;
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
        if (!StartAudio(outputs, error)) return nullptr;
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

bool SharedOutput::lost() const { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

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
        mix(out + at, std::min(scratch_.size(), samples - at));
    }
}

void SharedOutput::waitForCallback() const {
    while (busy_.load()) std::this_thread::yield();  // a callback lasts a copy of a few KiB
}

void SDLCALL SharedOutput::Callback(void* self, Uint8* out, int length) {
    static_cast<SharedOutput*>(self)->mix(reinterpret_cast<float*>(out), std::size_t(length) / sizeof(float));
}

// Runs on SDL's audio thread: no locks, no allocation, no files, no waiting.
std::size_t SharedOutput::takeChained(AudioOutput& output, float* to, std::size_t samples,
                                      Clock::time_point heard) const {
    std::size_t taken = output.take(to, samples, heard);
    if (taken < samples && output.drained()) {
        if (AudioOutput* next = output.next_.load()) {
            next->start();
            taken += next->take(to + taken, samples - taken, heard + SamplesLast(taken));
        }
    }
    return taken;
}

Clock::duration SharedOutput::SamplesLast(std::size_t samples) const {
    return std::chrono::nanoseconds(std::int64_t(samples / std::size_t(channels())) * 1000000000 / rate());
}

// Runs on SDL's audio thread: no locks, no allocation, no files, no waiting.
void SharedOutput::mix(float* out, std::size_t samples) {
    // Marked busy before any output is looked at: an owner that detaches or halts an output and
    // then finds no callback busy (both sequentially consistent) knows that none still uses it.
    busy_.store(true);
    const Clock::time_point heard = Clock::now() + kHeardAfter;
    bool filled = false;  // `out` holds the sum of the outputs so far
    for (std::atomic<AudioOutput*>& slot : attached_) {
        AudioOutput* output = slot.load();
        if (!output) continue;
        if (!filled) {
            const std::size_t taken = takeChained(*output, out, samples, heard);
            if (taken == 0) continue;
            std::fill(out + taken, out + samples, 0.0f);
            filled = true;
            continue;
        }
        for (std::size_t at = 0; at < samples;) {
            const std::size_t wanted = std::min(samples - at, scratch_.size());
            const std::size_t taken = takeChained(*output, scratch_.data(), wanted, heard + SamplesLast(at));
            for (std::size_t i = 0; i < taken; ++i) out[at + i] += scratch_[i];
            if (taken < wanted) break;
            at += taken;
        }
    }
    if (!filled) std::fill(out, out + samples, 0.0f);
    busy_.store(false, std::memory_order_release);
}

}  // namespace media
