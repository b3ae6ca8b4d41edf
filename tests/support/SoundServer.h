#pragma once
// A PulseAudio server of the test's own, named by PULSE_SERVER while it lives. Its only sink is
// a null sink of 32-bit float stereo, so what it mixes can be recorded from its monitor exactly.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

class SoundServer {
public:
    // How much the sink renders ahead of the clock, as the recorder's latency asks of it. The
    // monitor hands the recorder what the sink renders, before it is due to be heard; when a
    // stream corks or starts, the sink rewinds what it rendered ahead and renders it again, and
    // the monitor cannot take back what it already handed over. So where a stream is corked,
    // flushed or starts after silence, the recording may hold up to this much of it that no
    // speaker would have played (frames recorded before a cork come again after it), or miss
    // as much that a speaker would have played.
    static constexpr int kRenderAheadMs = 10;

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
