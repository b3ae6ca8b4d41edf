#pragma once
// A playback stream on a PulseAudio server (PipeWire's stands in for one), for the engine's
// shared output where there is such a server. Unlike SDL's, it keeps half a second queued at
// the server, so that a machine too busy to run us for a while does not run the sound dry, and
// it can still start and stop the sound at once: it queues only what the fill function gives
// as sound, so that with nothing to play it runs empty; it corks the stream (the server stops
// playing it and keeps what is queued) and flushes it (the server drops what is queued).
//
// The stream asks for sound on a thread of its own, through the fill function, which must
// neither lock nor wait. The other calls belong to the owners' threads.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace media {

class PulseStream {
public:
    // Fills up to `samples` stereo float samples, the first of which is heard at `heard`, and
    // returns how many it filled with sound: the rest is not queued.
    using Fill = std::size_t (*)(void* context, float* out, std::size_t samples,
                                 std::chrono::steady_clock::time_point heard);

    // A stream of 32-bit float stereo at the server's own rate, playing from here on. nullptr
    // with the reason when there is no server or it refuses the stream.
    static std::unique_ptr<PulseStream> Connect(Fill fill, void* context, std::string& error);
    ~PulseStream();  // the server drops what is still queued
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // While one lives, the stream's thread fills nothing: what the owner changes meanwhile,
    // together with the calls below, is seen by the next fill as one change. It may be nested.
    class Locked {
    public:
        explicit Locked(const PulseStream& stream) : loop_(stream.loop_) { pa_threaded_mainloop_lock(loop_); }
        ~Locked() { pa_threaded_mainloop_unlock(loop_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    int rate() const { return rate_; }
    bool lost() const;  // the server or the stream has gone
    void cork();        // the server stops playing the stream and keeps what is queued
    void uncork();      // and plays on from there
    void flush();       // drops what is queued and plays on
    // Fills what the server has room for now: after it has run empty it asks for nothing more.
    void fillNow();
    // How long the sound now queued takes to be heard.
    std::chrono::steady_clock::duration queued() const;

private:
    PulseStream() = default;
    static void Write(pa_stream* stream, std::size_t bytes, void* self);
    static void StateChanged(pa_context* context, void* self);
    static void StreamStateChanged(pa_stream* stream, void* self);
    static void ServerInfo(pa_context* context, const pa_server_info* info, void* self);
    bool waitFor(pa_context_state_t wanted, std::string& error);
    bool waitFor(pa_stream_state_t wanted, std::string& error);
    std::chrono::steady_clock::duration latency() const;  // with the main loop locked
    void setCorked(bool corked);

    Fill fill_ = nullptr;
    void* context_ = nullptr;
    int rate_ = 0;
    bool corked_ = false;  // the owners', under the main loop's lock
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* server_ = nullptr;
    pa_stream* stream_ = nullptr;
};

}  // namespace media
