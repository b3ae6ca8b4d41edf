#pragma once
// The mixer's sound on an SDL audio device: ALSA where no sound server runs, or SDL's dummy
// driver in tests. SDL's thread calls back for one period at a time and plays whole periods, so
// the silence after the sound is played too; SDL can neither hold the sound nor take back what
// it has, so Pause halts the output and at most a period of what was taken is still heard.

#include <SDL.h>

#include <memory>
#include <string>

#include "media/engine/OutputBackend.h"

namespace media {

class SdlBackend final : public OutputBackend {
public:
    // A device at `rate` (SDL converts), or at the rate that the system's default output prefers
    // when 0. nullptr with the reason when there is no device.
    static std::unique_ptr<SdlBackend> Open(int rate, std::string& error);
    ~SdlBackend() override;  // waits for SDL's thread to drain and end
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool start(Mixer& mixer, bool held, std::string& error) override;
    int rate() const override { return have_.freq; }
    bool canHold() const override { return false; }
    void hold(bool) override {}
    void dropQueued() override {}
    void unwrite(std::uint64_t) override {}
    void wake() override {}
    bool lost() const override;

private:
    SdlBackend() = default;
    static void SDLCALL Callback(void* self, Uint8* out, int length);

    Mixer* mixer_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
};

}  // namespace media
