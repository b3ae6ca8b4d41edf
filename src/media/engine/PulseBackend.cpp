#include "media/engine/PulseBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "media/engine/Mixer.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameBytes = Mixer::kChannels * sizeof(float);
// Queued at the server: more than the longest stall seen with two busy loops on both cores.
constexpr pa_usec_t kQueueUsec = 500 * PA_USEC_PER_MSEC;
// The server asks for more whenever this much has been played, and starts playing once this
// much is queued after it ran empty.
constexpr pa_usec_t kRequestUsec = 40 * PA_USEC_PER_MSEC;
// How soon the stream asks the mixer again when it had less sound than the server wanted.
constexpr pa_usec_t kRetryUsec = 10 * PA_USEC_PER_MSEC;
// How often the server's timing is asked for.
constexpr pa_usec_t kTickUsec = 20 * PA_USEC_PER_MSEC;
// How often a connection that is under way is looked at.
constexpr auto kPollEvery = std::chrono::milliseconds(2);

// Operations are sent and not waited for: the server carries them out in order.
void Send(pa_operation* operation) {
    if (operation) pa_operation_unref(operation);
}

std::string Reason(pa_context* server) { return pa_strerror(pa_context_errno(server)); }

}  // namespace

bool PulseBackend::Wanted() {
    const char* driver = getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pipewire") == 0;
}

template <class Ready>
bool PulseBackend::waitUntil(Ready ready, std::string& error) {
    for (;;) {
        if (ready()) return true;
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(server_)) ||
            (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))) {
            error = Reason(server_);
            return false;
        }
        if (Clock::now() >= deadline_) {
            error = "the sound server does not answer";
            return false;
        }
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(kPollEvery);
        pa_threaded_mainloop_lock(loop_);
    }
}

std::unique_ptr<PulseBackend> PulseBackend::Connect(int rate, std::chrono::milliseconds bound, std::string& error) {
    std::unique_ptr<PulseBackend> self(new PulseBackend);
    self->deadline_ = Clock::now() + bound;
    self->loop_ = pa_threaded_mainloop_new();
    if (!self->loop_) {
        error = "the sound server's thread cannot be made";
        return nullptr;
    }
    pa_threaded_mainloop_set_name(self->loop_, "quilby-pulse");
    self->server_ = pa_context_new(pa_threaded_mainloop_get_api(self->loop_), "Quilby MP3 Player");
    if (!self->server_) {
        error = "no sound server";
        return nullptr;
    }
    pa_context_set_state_callback(self->server_, &PulseBackend::StateChanged, self.get());
    if (pa_context_connect(self->server_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = Reason(self->server_);
        return nullptr;
    }
    if (pa_threaded_mainloop_start(self->loop_) < 0) {
        error = "the sound server's thread cannot be started";
        return nullptr;
    }
    Locked locked(*self);
    pa_context* server = self->server_;
    if (!self->waitUntil([&] { return pa_context_get_state(server) == PA_CONTEXT_READY; }, error)) return nullptr;
    self->rate_ = rate;
    if (rate == 0) {
        pa_operation* asked = pa_context_get_server_info(server, &PulseBackend::ServerInfo, self.get());
        const bool answered =
            self->waitUntil([&] { return !asked || pa_operation_get_state(asked) != PA_OPERATION_RUNNING; }, error);
        if (asked) {
            pa_operation_cancel(asked);
            pa_operation_unref(asked);
        }
        if (!answered) return nullptr;
        if (self->rate_ == 0) self->rate_ = 44100;
    }
    return self;
}

bool PulseBackend::start(Mixer& mixer, bool held, std::string& error) {
    Locked locked(*this);
    mixer_ = &mixer;
    corked_ = held;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, std::uint32_t(rate_), Mixer::kChannels};
    stream_ = pa_stream_new(server_, "Music", &format, nullptr);
    if (!stream_) {
        error = Reason(server_);
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseBackend::StreamStateChanged, this);
    pa_stream_set_write_callback(stream_, &PulseBackend::Write, this);
    pa_stream_set_underflow_callback(stream_, &PulseBackend::RanDry, this);
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kQueueUsec, &format));
    buffer.prebuf = std::uint32_t(pa_usec_to_bytes(kRequestUsec, &format));
    buffer.minreq = std::uint32_t(pa_usec_to_bytes(kRequestUsec, &format));
    buffer.fragsize = std::uint32_t(-1);
    auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (held) flags = pa_stream_flags_t(flags | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        error = Reason(server_);
        return false;
    }
    pa_stream* stream = stream_;
    if (!waitUntil([&] { return pa_stream_get_state(stream) == PA_STREAM_READY; }, error)) return false;
    tickLater();
    return true;
}

PulseBackend::~PulseBackend() {
    if (!loop_) return;
    pa_threaded_mainloop_stop(loop_);  // no callback runs after this
    if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
    if (tick_) pa_threaded_mainloop_get_api(loop_)->time_free(tick_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (server_) {
        pa_context_disconnect(server_);
        pa_context_unref(server_);
    }
    pa_threaded_mainloop_free(loop_);
}

// Runs on the stream's thread with the main loop locked.
void PulseBackend::gone() {
    if (lost_.exchange(true)) return;
    if (mixer_) mixer_->standStill();
}

void PulseBackend::StateChanged(pa_context* context, void* self) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<PulseBackend*>(self)->gone();
}

void PulseBackend::StreamStateChanged(pa_stream* stream, void* self) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) static_cast<PulseBackend*>(self)->gone();
}

void PulseBackend::ServerInfo(pa_context*, const pa_server_info* info, void* context) {
    auto* self = static_cast<PulseBackend*>(context);
    if (info && pa_sample_spec_valid(&info->sample_spec)) self->rate_ = int(info->sample_spec.rate);
}

// A trigger lets the server play what it holds without waiting for a start's worth; once that
// has played, the server would run on past it while nothing is written, and drop the start of
// what is written next. So the stream waits for a start's worth again.
void PulseBackend::RanDry(pa_stream* stream, void* self) {
    // The news may come after more was written; it counts only when the server ran dry at the
    // end of all that is written. Where the write position is not known, the stream counts as
    // dry, which only keeps unwrite() from going back.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    static_cast<PulseBackend*>(self)->dry_ =
        !timing || timing->write_index_corrupt || pa_stream_get_underflow_index(stream) >= timing->write_index;
    Send(pa_stream_prebuf(stream, nullptr, nullptr));
}

void PulseBackend::Write(pa_stream*, std::size_t bytes, void* self) { static_cast<PulseBackend*>(self)->fill(bytes); }

void PulseBackend::Retry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    const std::size_t room = pa_stream_writable_size(backend->stream_);
    if (room != std::size_t(-1)) backend->fill(room);
}

void PulseBackend::retryLater() { schedule(retry_, kRetryUsec, &PulseBackend::Retry); }

void PulseBackend::schedule(pa_time_event*& event, pa_usec_t after, pa_time_event_cb_t call) {
    const pa_usec_t at = pa_rtclock_now() + after;
    if (event) {
        pa_context_rttime_restart(server_, event, at);
    } else {
        event = pa_context_rttime_new(server_, at, call, this);
    }
}

// With the main loop locked, the server's timing just come. Of what the server has read from the
// stream, what its device still holds is not yet heard, and is heard as the device plays on, up
// to what the server has read; the server counts the stream's bytes as the mixer counts its
// frames, apart from where a flush moved the server's count. Held, the sound stands where hold()
// left it; the server's counts move meanwhile as it takes back from its device what was not yet
// played.
void PulseBackend::tell() {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (corked_ || !timing || timing->read_index_corrupt || timing->write_index_corrupt) return;
    const auto written = std::int64_t(mixer_->written());
    const std::int64_t moved = timing->write_index - written * kFrameBytes;
    const std::int64_t read = std::clamp<std::int64_t>((timing->read_index - moved) / kFrameBytes, 0, written);
    const auto inDevice = std::int64_t(timing->sink_usec) * rate_ / 1000000;
    auto heard = std::max<std::int64_t>(read - inDevice, 0);
    if (!timing->playing) {
        // Run dry, the device goes on playing silence for the stream: its latency, which grows
        // when another stream or a recorder lets the device run further ahead, says nothing more
        // of what is left of ours, which only plays on.
        heard = std::max(heard, std::min(std::int64_t(mixer_->heard()), read));
    }
    mixer_->heardAt(std::uint64_t(heard), Clock::now(), true, std::uint64_t(read));
}

void PulseBackend::Timed(pa_stream*, int success, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    if (success && !backend->lost_.load()) backend->tell();
}

// The server's timing is asked for a few times a second, so that the mixer's word on what is
// heard is never older than that.
void PulseBackend::Tick(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    if (backend->lost_.load()) return;
    Send(pa_stream_update_timing_info(backend->stream_, &PulseBackend::Timed, backend));
    backend->tickLater();
}

void PulseBackend::tickLater() { schedule(tick_, kTickUsec, &PulseBackend::Tick); }

// Runs on the stream's thread, or an owner's, with the main loop locked.
void PulseBackend::fill(std::size_t bytes) {
    if (!mixer_ || lost_.load()) return;
    while (bytes >= std::size_t(kFrameBytes)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
        size -= size % kFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        const Mixer::Pulled pulled = mixer_->pull(static_cast<float*>(data), size / kFrameBytes, false);
        if (pulled.wanting) retryLater();
        const std::size_t sound = pulled.frames * kFrameBytes;
        if (sound == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        if (pa_stream_write(stream_, data, sound, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        dry_ = false;
        if (sound < size) {
            // No more sound to come. The server starts a stream only once kRequestUsec is queued,
            // so what is queued, however little (a whole track may be shorter), is played now.
            // While more is coming (a decoder behind), the stream asks again shortly instead: a
            // trigger then would let the server run on past what it has, and drop the start of
            // what comes next.
            if (!pulled.wanting) Send(pa_stream_trigger(stream_, nullptr, nullptr));
            return;
        }
        bytes -= std::min(size, bytes);
    }
}

void PulseBackend::wake() {
    Locked locked(*this);
    const std::size_t room = pa_stream_writable_size(stream_);
    if (room != std::size_t(-1)) fill(room);
}

void PulseBackend::hold(bool held) {
    Locked locked(*this);
    if (corked_ == held) return;
    corked_ = held;
    if (held) mixer_->standStill();
    Send(pa_stream_cork(stream_, held ? 1 : 0, nullptr, nullptr));
    if (!held) {
        // Corking put the server back to waiting for a start's worth of sound; what it holds
        // plays at once, even the end of a track that is shorter than that.
        Send(pa_stream_trigger(stream_, nullptr, nullptr));
    }
}

void PulseBackend::dropQueued() {
    Locked locked(*this);
    Send(pa_stream_flush(stream_, nullptr, nullptr));
    mixer_->rewindTo(mixer_->heard());
}

void PulseBackend::unwrite(std::uint64_t frames) {
    Locked locked(*this);
    const std::uint64_t written = mixer_->written();
    const std::uint64_t heard = mixer_->heard();
    // The frame before the ones taken back is written again where it stands, which moves the
    // server's write position back to just after it; what is written next goes on from there.
    // The server plays nothing past its write position, so what stood there is never heard.
    // A stream that has run dry takes nothing back: the server has read all of it, and a write
    // before what it has read is then dropped and leaves its write position behind, so that the
    // start of what is written next would be dropped as well.
    if (dry_) return;
    frames = std::min(frames, written > heard + 1 ? written - heard - 1 : 0);
    float last[Mixer::kChannels];
    if (frames == 0 || !mixer_->writtenFrame(written - frames - 1, last)) return;
    const auto back = std::int64_t(frames + 1) * kFrameBytes;
    if (pa_stream_write(stream_, last, sizeof last, nullptr, -back, PA_SEEK_RELATIVE) == 0) {
        mixer_->rewindTo(written - frames);
    }
}

}  // namespace media
