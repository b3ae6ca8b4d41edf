#pragma once
// A PulseAudio server of the test's own, named by PULSE_SERVER while it lives. Its only sink is
// a null sink of 32-bit float stereo, so what it mixes can be recorded from its monitor exactly.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

class SoundServer {
public:
    explicit SoundServer(int rate);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Records the sink's monitor from now until StopRecording(), which returns the stereo
    // samples; the recording has begun when this returns.
    void StartRecording();
    std::vector<float> StopRecording();

private:
    TempDir folder_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
};
