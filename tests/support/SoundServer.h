#pragma once
// A PulseAudio server of the test's own, named by PULSE_SERVER while it lives. Its only sink is
// a null sink of 32-bit float stereo, so what it mixes can be recorded from its monitor exactly.
// A test can make it fail as a real one does: killed outright and started again on the same
// socket, or stopped and continued.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

class SoundServer {
public:
    // The sink's block, as the recorder's latency asks of it: the sink renders whole blocks
    // while it is less than one block ahead of the clock, so up to two blocks ahead. The
    // monitor hands the recorder what the sink renders, before it is due to be heard; when a
    // stream corks or starts, the sink rewinds what it rendered ahead and renders it again, and
    // the monitor cannot take back what it already handed over. So where a stream is corked,
    // flushed or starts after silence, the recording may hold up to two blocks of it that no
    // speaker would have played (frames recorded before a cork come again after it), or miss
    // as much that a speaker would have played.
    static constexpr int kSinkBlockMs = 10;
    // How much a stream may still play after the position that a Pause or Stop found, on a busy
    // machine: the server's own block and the way of the command to it, well under the half
    // second it holds queued.
    static constexpr int kCommandMs = 200;

    explicit SoundServer(int rate);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Records the sink's monitor from now until StopRecording(), which returns the stereo
    // samples; the recording has begun when this returns. A recording that a Kill() cuts goes
    // on after Start(), and the pieces come back one after the other, with nothing between.
    void StartRecording();
    std::vector<float> StopRecording();

    // The server and the recorder end with the thread that started them: the constructor,
    // Start() and StartRecording() belong to the test's own thread.
    void Kill();      // SIGKILL: the server ends at once, its clients lose it, its socket stays
    void Start();     // a killed server anew on the same socket, with the same sink
    void Stop();      // SIGSTOP: the server answers nobody until Continue()
    void Continue();  // SIGCONT

private:
    void StartRecorder();

    TempDir folder_;
    int rate_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
    bool recording_ = false;
    int pieces_ = 0;  // of the recording, one more with each start of the recorder
};
