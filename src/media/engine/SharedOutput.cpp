#include "media/engine/SharedOutput.h"

#include <thread>

#include "media/engine/AudioOutput.h"
#include "media/engine/OutputBackends.h"
#include "media/engine/OutputRegistry.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// How long a lost backend is tried anew before the outputs fail, and how often.
constexpr auto kRecoverFor = std::chrono::seconds(5);
constexpr auto kRetryEvery = std::chrono::milliseconds(250);

}  // namespace

SharedOutput::SharedOutput(std::unique_ptr<Mixer> mixer, std::unique_ptr<OutputBackend> backend)
    : mixer_(std::move(mixer)), backend_(std::move(backend)), serverBackend_(backend_ && IsServerBackend(*backend_)) {}

SharedOutput::~SharedOutput() = default;

bool SharedOutput::lost() const {
    std::lock_guard<std::mutex> guard(lock_);
    return recovering_.load() || (backend_ && backend_->lost());
}

std::string SharedOutput::failure() const {
    if (!failed_.load()) return {};
    std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

bool SharedOutput::anyHeld() const {
    bool held = false;
    mixer_->forEach([&](const AudioOutput& output) { held = held || output.state() == OutputState::Held; });
    return held;
}

void SharedOutput::dropQueued() {
    if (backend_) {
        backend_->dropQueued();
    } else {
        mixer_->forgetResend();
    }
}

bool SharedOutput::attach(AudioOutput& output) {
    std::lock_guard<std::mutex> guard(lock_);
    return !failed_.load() && mixer_->attach(output);
}

void SharedOutput::chain(AudioOutput& after, AudioOutput& next) {
    std::lock_guard<std::mutex> guard(lock_);
    mixer_->chain(after, next);
}

void SharedOutput::play(AudioOutput& output) {
    std::lock_guard<std::mutex> guard(lock_);
    if (output.state() == OutputState::Failed) return;
    // Another output that held the stream stays paused, taking nothing.
    mixer_->forEach([&](AudioOutput& other) {
        if (&other != &output && other.state() == OutputState::Held) other.enter(OutputState::Paused);
    });
    output.enter(OutputState::Playing);
    if (backend_) {
        backend_->hold(false);
        backend_->wake();
    }
    // An output that was paused after its last frame was taken: the window learns anew when its
    // end is to be heard.
    if (output.drained() && !output.ended()) output.notifyEnd();
}

void SharedOutput::pause(AudioOutput& output) {
    std::lock_guard<std::mutex> guard(lock_);
    if (output.state() != OutputState::Playing) return;
    // Without a backend (one is being opened anew) the stream to come starts held.
    const bool canHold = backend_ ? backend_->canHold() : serverBackend_;
    if (canHold && mixer_->alone(output)) {
        output.enter(OutputState::Held);
        if (backend_) backend_->hold(true);
        mixer_->standStill();
    } else {
        output.enter(OutputState::Paused);
        mixer_->waitForPull();
    }
}

void SharedOutput::halt(AudioOutput& output) {
    std::lock_guard<std::mutex> guard(lock_);
    if (output.state() == OutputState::Failed) return;
    const bool held = output.state() == OutputState::Held;
    output.enter(OutputState::Stopped);
    mixer_->waitForPull();
    if (output.unheardFrames() > 0 && mixer_->alone(output)) dropQueued();
    if (held && backend_ && !anyHeld()) backend_->hold(false);
}

void SharedOutput::release(AudioOutput& output) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        AudioOutput* previous = output.previous_;
        const bool held = output.state() == OutputState::Held;
        const bool unheard = output.unheardFrames() > 0;
        mixer_->detach(output);
        if (unheard && previous && previous->drained()) {
            // A chained track that had begun: written over from the end of the one before.
            const std::uint64_t seam = previous->endAt();
            const std::uint64_t written = mixer_->written();
            if (backend_ && written > seam) backend_->unwrite(written - seam);
        } else if (unheard && !previous && mixer_->alone(output)) {
            dropQueued();
        }
        if (held && backend_ && !anyHeld()) backend_->hold(false);
    }
    OutputRegistry::Release(*this);
}

void SharedOutput::fail(const std::string& reason) {
    std::lock_guard<std::mutex> guard(lock_);
    failure_ = reason;
    failed_.store(true);
    mixer_->forEach([](AudioOutput& output) {
        output.enter(OutputState::Failed);
        output.notifyEnd();
    });
}

bool SharedOutput::install(std::unique_ptr<OutputBackend> backend, std::string& error) {
    std::lock_guard<std::mutex> guard(lock_);
    const bool held = anyHeld();
    if (held && !backend->canHold()) {
        // What was held cannot wait on this backend: it is paused, and what it had queued is gone.
        mixer_->forEach([](AudioOutput& output) {
            if (output.state() == OutputState::Held) output.enter(OutputState::Paused);
        });
        mixer_->forgetResend();
    }
    if (!backend->start(*mixer_, held && backend->canHold(), error)) return false;
    serverBackend_ = IsServerBackend(*backend);
    backend_ = std::move(backend);
    backend_->hold(anyHeld());
    backend_->wake();
    return true;
}

void SharedOutput::recover() {
    std::unique_ptr<OutputBackend> lost;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!backend_ || !backend_->lost()) return;
        recovering_.store(true);
        mixer_->standStill();
        lost = std::move(backend_);
    }
    const bool server = serverBackend_;
    lost.reset();  // its thread has ended: nothing else pulls the mixer now
    // What the lost backend took and did not play is played again, from the frame heard last.
    mixer_->resendFrom(mixer_->heard());
    std::string reason = "the audio output went away";
    const auto deadline = Clock::now() + kRecoverFor;
    for (;;) {
        std::string error;
        std::unique_ptr<OutputBackend> backend;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        backend = ReopenBackend(server, rate(), left, error);
        if (backend && install(std::move(backend), error)) break;
        if (!error.empty()) reason = error;
        if (Clock::now() + kRetryEvery >= deadline) {
            std::string refused;
            if ((backend = FallbackBackend(server, rate(), refused)) && install(std::move(backend), refused)) break;
            fail("The audio output went away and did not come back (" + reason + ")");
            break;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
    recovering_.store(false);
}

}  // namespace media
