#include "support/SoundServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// Runs `argv` with its output going to `output` (appended), with `home` as its home and runtime
// folder when one is given; -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& output, const std::string& home = "") {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Made before the fork: the child of a program with threads may only exec.
    std::vector<std::string> settings;
    for (char** entry = environ; *entry; ++entry) {
        const std::string setting = *entry;
        if (home.empty() || (setting.rfind("HOME=", 0) != 0 && setting.rfind("XDG_RUNTIME_DIR=", 0) != 0)) {
            settings.push_back(setting);
        }
    }
    if (!home.empty()) {
        settings.push_back("HOME=" + home);
        settings.push_back("XDG_RUNTIME_DIR=" + home);
    }
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies, or is stopped by a watchdog, leaves none
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execvpe(args[0], args.data(), environment.data());
        _exit(127);
    }
    if (out >= 0) close(out);
    return pid;
}

void End(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

off_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

bool WaitFor(bool (*ready)(const std::string&), const std::string& what) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        if (ready(what)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

SoundServer::SoundServer(int rate) : rate_(rate) {
    setenv("PULSE_SERVER", ("unix:" + (folder_ / "native")).c_str(), 1);
    // The server's own rate, which the engine's stream takes, is the sink's.
    folder_.MakeDir(".config");
    folder_.MakeDir(".config/pulse");
    folder_.Write(".config/pulse/daemon.conf", "default-sample-rate = " + std::to_string(rate) + "\n");
    Start();
}

SoundServer::~SoundServer() {
    End(recorder_, SIGTERM);
    if (server_ > 0) kill(server_, SIGCONT);  // a stopped server would never take the SIGTERM
    End(server_, SIGTERM);
    unsetenv("PULSE_SERVER");
}

void SoundServer::Start() {
    const std::string socket = folder_ / "native";
    unlink(socket.c_str());  // what a killed server left: it is there once the new one listens
    const std::string sink =
        "module-null-sink sink_name=capture format=float32le channels=2 rate=" + std::to_string(rate_);
    server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                     "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "-L", sink, "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                    folder_ / "server.log", folder_.path());  // no other server's files or settings
    if (server_ < 0) throw std::runtime_error("cannot start pulseaudio");
    if (!WaitFor([](const std::string& path) { return SizeOf(path) >= 0; }, socket)) {
        End(server_, SIGTERM);
        throw std::runtime_error("pulseaudio made no socket: " + ReadFile(folder_ / "server.log"));
    }
    if (recording_) StartRecorder();
}

void SoundServer::Kill() {
    End(server_, SIGKILL);
    End(recorder_, SIGTERM);  // it has lost the server too; what it wrote stays
}

void SoundServer::Stop() {
    if (server_ > 0) kill(server_, SIGSTOP);  // never kill(-1): that would stop every process
}

void SoundServer::Continue() {
    if (server_ > 0) kill(server_, SIGCONT);
}

void SoundServer::StartRecording() {
    End(recorder_, SIGINT);  // one that a failed test left running
    for (; pieces_ > 0; --pieces_) unlink((folder_ / ("recording" + std::to_string(pieces_) + ".raw")).c_str());
    recording_ = true;
    StartRecorder();
}

void SoundServer::StartRecorder() {
    const std::string path = folder_ / ("recording" + std::to_string(++pieces_) + ".raw");
    recorder_ = Spawn({"sh", "-c",
                       "exec parec -d capture.monitor --raw --format=float32le --channels=2 --latency-msec=" +
                           std::to_string(kSinkBlockMs) + " >'" + path + "'"},
                      folder_ / "recorder.log");
    if (recorder_ < 0 || !WaitFor([](const std::string& file) { return SizeOf(file) > 0; }, path)) {
        throw std::runtime_error("parec records nothing: " + ReadFile(folder_ / "recorder.log"));
    }
}

std::vector<float> SoundServer::StopRecording() {
    // What the monitor still holds reaches the file before parec ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    End(recorder_, SIGINT);
    recording_ = false;
    std::string bytes;
    for (int piece = 1; piece <= pieces_; ++piece) {
        std::string frames = ReadFile(folder_ / ("recording" + std::to_string(piece) + ".raw"));
        frames.resize(frames.size() - frames.size() % (2 * sizeof(float)));  // a recorder killed mid-frame
        bytes += frames;
    }
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}
