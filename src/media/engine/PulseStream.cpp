/*
 * Plays stereo float sound on a PulseAudio server through libpulse's threaded main loop, pulling
 * samples from a fill function that the caller supplies. Connect builds the loop, the context and
 * the playback stream in that order, and sleeps on the loop's condition until each is ready; the
 * state callbacks signal that condition. Once connected, libpulse's thread calls Write whenever
 * the server wants sound, and fillNow runs the same Write from an owner's thread. cork, uncork,
 * flush and queued take the main loop's lock and send their request without waiting for it.
 */
#include "media/engine/PulseStream.h"

#include <algorithm>
#include <cstdint>

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// Two float samples per frame, matching the stream's two channels in Connect.
constexpr int kFrameBytes = 2 * sizeof(float);
// Queued at the server: more than the longest stall seen with two busy loops on both cores.
constexpr pa_usec_t kQueueUsec = 500 * PA_USEC_PER_MSEC;
// The server asks for more whenever this much has been played, and starts playing once this
// much is queued after it ran empty.
constexpr pa_usec_t kRequestUsec = 40 * PA_USEC_PER_MSEC;
// Used when the server's info gives no valid sample spec, or gives none at all.
constexpr std::uint32_t kFallbackRate = 44100;

// Operations are sent and not waited for: the server carries them out in order.
void Send(pa_operation* operation) {
    if (operation) pa_operation_unref(operation);
}

std::string Reason(pa_context* server) { return pa_strerror(pa_context_errno(server)); }

}  // namespace

// Each failure returns nullptr with `error` set; the unique_ptr then destroys the half-built
// object, and its destructor releases only what was made.
std::unique_ptr<PulseStream> PulseStream::Connect(Fill fill, void* context, std::string& error) {
    std::unique_ptr<PulseStream> self(new PulseStream);
    self->fill_ = fill;
    self->context_ = context;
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
    pa_context_set_state_callback(self->server_, &PulseStream::StateChanged, self.get());
    // With PA_CONTEXT_NOAUTOSPAWN, no server is started when none is running; the connection fails
    // instead.
    if (pa_context_connect(self->server_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = Reason(self->server_);
        return nullptr;
    }
    if (pa_threaded_mainloop_start(self->loop_) < 0) {
        error = "the sound server's thread cannot be started";
        return nullptr;
    }
    // Declared after `self`, so on every return the lock is released before `self` is destroyed
    // and its destructor stops the loop.
    Locked locked(*self);
    // This wait has no deadline. pa_threaded_mainloop_wait gives up the lock while it sleeps, so
    // the loop's thread can run the callback that wakes it.
    if (!self->waitFor(PA_CONTEXT_READY, error)) return nullptr;

    self->rate_ = 0;
    // ServerInfo stores the rate and signals. Other callbacks signal too, so the operation's state
    // is checked again after each wake. A null `asked` skips the wait and leads to the fallback
    // rate.
    pa_operation* asked = pa_context_get_server_info(self->server_, &PulseStream::ServerInfo, self.get());
    while (asked && pa_operation_get_state(asked) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(self->loop_);
    Send(asked);
    if (self->rate_ == 0) self->rate_ = int(kFallbackRate);

    // For example, at 48000 Hz a frame is 8 bytes, so tlength of 500 ms is 192000 bytes, and
    // prebuf and minreq of 40 ms are 15360 bytes.
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, std::uint32_t(self->rate_), 2};
    self->stream_ = pa_stream_new(self->server_, "Music", &format, nullptr);
    if (!self->stream_) {
        error = Reason(self->server_);
        return nullptr;
    }
    pa_stream_set_state_callback(self->stream_, &PulseStream::StreamStateChanged, self.get());
    pa_stream_set_write_callback(self->stream_, &PulseStream::Write, self.get());
    pa_buffer_attr buffer;
    // Setting maxlength and fragsize to -1 leaves them to the server.
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kQueueUsec, &format));
    buffer.prebuf = std::uint32_t(pa_usec_to_bytes(kRequestUsec, &format));
    buffer.minreq = std::uint32_t(pa_usec_to_bytes(kRequestUsec, &format));
    buffer.fragsize = std::uint32_t(-1);
    // Interpolated, self-updating timing lets latency() answer between the server's reports
    // without a round trip.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(self->stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        error = Reason(self->server_);
        return nullptr;
    }
    if (!self->waitFor(PA_STREAM_READY, error)) return nullptr;
    return self;
}

PulseStream::~PulseStream() {
    if (!loop_) return;
    pa_threaded_mainloop_stop(loop_);  // no callback runs after this
    // The stream is disconnected and released before the context it was made on.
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

// Called with the main loop locked; it relies on StateChanged signalling the loop on each change.
bool PulseStream::waitFor(pa_context_state_t wanted, std::string& error) {
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(server_);
        if (state == wanted) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            error = Reason(server_);
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
}

bool PulseStream::waitFor(pa_stream_state_t wanted, std::string& error) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == wanted) return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            error = Reason(server_);
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
}

void PulseStream::StateChanged(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->loop_, 0);
}

void PulseStream::StreamStateChanged(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->loop_, 0);
}

void PulseStream::ServerInfo(pa_context*, const pa_server_info* info, void* context) {
    auto* self = static_cast<PulseStream*>(context);
    if (info && pa_sample_spec_valid(&info->sample_spec)) self->rate_ = int(info->sample_spec.rate);
    pa_threaded_mainloop_signal(self->loop_, 0);
}

// Runs on the stream's thread with the main loop locked.
void PulseStream::Write(pa_stream* stream, std::size_t bytes, void* context) {
    auto* self = static_cast<PulseStream*>(context);
    while (bytes >= std::size_t(kFrameBytes)) {
        void* data = nullptr;
        std::size_t size = bytes;
        // begin_write may give a buffer of a different size than asked; it is cut to whole frames,
        // so 4099 bytes become 4096.
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
        size -= size % kFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        // fill_ is asked for a count of floats, not frames. It is also told when what it writes
        // now will be heard: now plus the stream's current latency. It returns the number of
        // floats it wrote.
        const std::size_t sound = self->fill_(self->context_, static_cast<float*>(data), size / sizeof(float),
                                              Clock::now() + self->latency()) *
                                  sizeof(float);
        // With nothing to play, the buffer is handed back and nothing is queued, so the stream
        // runs empty.
        if (sound == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        if (pa_stream_write(stream, data, sound, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        if (sound < size) {
            // No more sound for now. The server starts a stream only once kRequestUsec is queued
            // and asks for more only as it plays, so what is queued, however little (a whole
            // track may be shorter), must be played now or it waits for the next Play.
            Send(pa_stream_trigger(stream, nullptr, nullptr));
            return;
        }
        // Where the buffer came out larger than asked, `bytes` drops to zero and the loop ends.
        bytes -= std::min(size, bytes);
    }
}

void PulseStream::fillNow() {
    Locked locked(*this);
    const std::size_t room = pa_stream_writable_size(stream_);
    // The room is -1 on error. Otherwise the same Write runs as on the server's request, so fill_
    // is then called on the caller's thread, under the lock.
    if (room != std::size_t(-1)) Write(stream_, room, this);
}

// Called with the main loop locked. When no latency is available, or it is negative, zero is used.
Clock::duration PulseStream::latency() const {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream_, &usec, &negative) < 0 || negative) return Clock::duration::zero();
    return std::chrono::microseconds(usec);
}

// Any state other than ready counts as lost, including one still connecting.
bool PulseStream::lost() const {
    Locked locked(*this);
    return pa_context_get_state(server_) != PA_CONTEXT_READY || pa_stream_get_state(stream_) != PA_STREAM_READY;
}

// The caller holds the main loop's lock; corked_ keeps a repeated request from being sent to the
// server.
void PulseStream::setCorked(bool corked) {
    if (corked_ == corked) return;
    corked_ = corked;
    Send(pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr));
}

void PulseStream::cork() {
    Locked locked(*this);
    setCorked(true);
}

void PulseStream::uncork() {
    Locked locked(*this);
    setCorked(false);
}

// Drops what is queued at the server and then uncorks, so a held stream plays again afterwards.
void PulseStream::flush() {
    Locked locked(*this);
    Send(pa_stream_flush(stream_, nullptr, nullptr));
    setCorked(false);
}

// The time until what is written now will be heard.
Clock::duration PulseStream::queued() const {
    Locked locked(*this);
    return latency();
}

}  // namespace media
