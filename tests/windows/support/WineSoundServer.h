#pragma once
// A PulseAudio server of the test's own for a Windows test program under Wine. Wine's audio
// driver reaches the server that PULSE_SERVER named when Wine started, so the test's CTest
// entry names a socket in the build folder, and the test starts the server there: a Linux
// program, which Wine runs as it is. Its only sink is a null sink of 32-bit float stereo at the
// given rate, so that what it mixes can be recorded from its monitor exactly, with parec, as
// the Linux tests do (tests/support/SoundServer.h).

#include <string>
#include <vector>

class WineSoundServer {
public:
    // Throws std::runtime_error when PULSE_SERVER names no socket or the server does not start.
    explicit WineSoundServer(int rate);
    ~WineSoundServer();
    WineSoundServer(const WineSoundServer&) = delete;
    WineSoundServer& operator=(const WineSoundServer&) = delete;

    // Records the sink's monitor from now until StopRecording(), which returns the stereo samples.
    void StartRecording();
    std::vector<float> StopRecording();

    void Kill();   // SIGKILL: the server ends at once, its clients lose it; the recorder with it
    void Start();  // a killed server anew on the same socket, with the same sink

private:
    // Runs the shell commands `script` as a Linux program and waits for it; its exit code.
    int Shell(const std::string& script) const;
    std::string folder_;  // the socket's folder, a Linux path
    int rate_;
};
