#pragma once
// The mixer's sound on a PulseAudio server (PipeWire's stands in for one). Unlike SDL's device,
// the stream keeps half a second queued at the server, so that a machine too busy to run us for
// a while does not run the sound dry, and it can still start and stop the sound at once: it
// queues only what the mixer gives as sound, so that with nothing to play it runs empty; it
// corks (holds) the stream, and flushes it or writes over its end.
//
// The stream asks for sound on libpulse's thread, which pulls the mixer; when the mixer had less
// than asked and more is coming (a decoder that fell behind), it asks again a moment later by
// itself. The server going away is seen on that thread and makes the backend lost.
//
// Nothing here waits for the server without a bound: the connection gives up after
// kConnectBound, and the other calls send their request and return.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "media/engine/OutputBackend.h"

namespace media {

class PulseBackend final : public OutputBackend {
public:
    static constexpr std::chrono::milliseconds kConnectBound{1500};

    // Whether the sound server is to be used: SDL is not told to use another driver.
    static bool Wanted();
    // Connects to the server within `bound`. The stream plays at `rate`, or at the server's own
    // rate when 0. nullptr with the reason when there is no server, it refuses, or it does not
    // answer in time.
    static std::unique_ptr<PulseBackend> Connect(int rate, std::chrono::milliseconds bound, std::string& error);
    ~PulseBackend() override;  // the server drops what is still queued
    PulseBackend(const PulseBackend&) = delete;
    PulseBackend& operator=(const PulseBackend&) = delete;

    bool start(Mixer& mixer, bool held, std::string& error) override;
    int rate() const override { return rate_; }
    bool canHold() const override { return true; }
    void hold(bool held) override;
    void dropQueued() override;
    void unwrite(std::uint64_t frames) override;
    void wake() override;
    bool lost() const override { return lost_.load(); }

private:
    // Keeps the stream's thread out while it lives: what is changed meanwhile is seen by the
    // next fill as one change.
    class Locked {
    public:
        explicit Locked(const PulseBackend& backend) : loop_(backend.loop_) { pa_threaded_mainloop_lock(loop_); }
        ~Locked() { pa_threaded_mainloop_unlock(loop_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    PulseBackend() = default;
    static void Write(pa_stream* stream, std::size_t bytes, void* self);
    static void RanDry(pa_stream* stream, void* self);
    static void Tick(pa_mainloop_api* api, pa_time_event* event, const struct timeval* at, void* self);
    static void Timed(pa_stream* stream, int success, void* self);
    static void Retry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* at, void* self);
    static void StateChanged(pa_context* context, void* self);
    static void StreamStateChanged(pa_stream* stream, void* self);
    static void ServerInfo(pa_context* context, const pa_server_info* info, void* self);
    // With the main loop locked: waits until `ready` holds, the server fails, or the deadline.
    template <class Ready>
    bool waitUntil(Ready ready, std::string& error);
    void fill(std::size_t bytes);  // with the main loop locked
    void tell();                   // the mixer learns when what it wrote is heard, from fresh timing
    void tickLater();              // with the main loop locked
    void retryLater();             // with the main loop locked
    // With the main loop locked: `call` runs `after` from now, once; `event` is made on first use.
    void schedule(pa_time_event*& event, pa_usec_t after, pa_time_event_cb_t call);
    void gone();  // on the stream's thread

    Mixer* mixer_ = nullptr;
    int rate_ = 0;
    bool corked_ = false;  // the owners', under the main loop's lock
    // The server has played all that was written and nothing has been written since, under the
    // main loop's lock.
    bool dry_ = false;
    std::atomic<bool> lost_{false};
    std::chrono::steady_clock::time_point deadline_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* server_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    pa_time_event* tick_ = nullptr;
};

}  // namespace media
