#include "support/WineSoundServer.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

// Wine shows the Linux file system as drive Z:.
std::string WindowsPath(const std::string& linuxPath) { return "Z:" + linuxPath; }

std::string ReadAll(const std::string& path) {
    std::ifstream file(WindowsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int WineSoundServer::Shell(const std::string& script) const {
    const std::string file = folder_ + "/command.sh";
    std::ofstream(WindowsPath(file), std::ios::binary) << "cd '" << folder_ << "' || exit 1\n" << script << "\n";
    std::wstring command = L"/bin/sh " + std::wstring(file.begin(), file.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        throw std::runtime_error("cannot run /bin/sh under Wine");
    }
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

WineSoundServer::WineSoundServer(int rate) {
    const char* server = std::getenv("PULSE_SERVER");
    const std::string socket = server ? server : "";
    if (socket.rfind("unix:/", 0) != 0 || socket.size() < 12 || socket.substr(socket.size() - 7) != "/native") {
        throw std::runtime_error("PULSE_SERVER does not name the test's socket (unix:FOLDER/native)");
    }
    folder_ = socket.substr(5, socket.size() - 12);
    CreateDirectoryW(std::wstring(L"Z:").append(folder_.begin(), folder_.end()).c_str(), nullptr);
    // No other server's files or settings; the server's own rate is the sink's.
    const std::string sink =
        "module-null-sink sink_name=capture format=float32le channels=2 rate=" + std::to_string(rate);
    const int started = Shell(
        "[ -f server.pid ] && kill $(cat server.pid)\n"  // one that a crashed test left
        "rm -rf home native recording.raw && mkdir -p home/.config/pulse || exit 1\n"
        "echo 'default-sample-rate = " +
        std::to_string(rate) +
        "' > home/.config/pulse/daemon.conf\n"
        "HOME=$PWD/home XDG_RUNTIME_DIR=$PWD/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit "
        "--use-pid-file=no --disable-shm=yes --log-target=stderr -L '" +
        sink +
        "' -L \"module-native-protocol-unix auth-anonymous=1 socket=$PWD/native\" >server.log 2>&1 &\n"
        "echo $! > server.pid\n"
        "for i in $(seq 400); do [ -S native ] && exit 0; sleep 0.05; done; exit 1");
    if (started != 0) throw std::runtime_error("pulseaudio made no socket: " + ReadAll(folder_ + "/server.log"));
}

WineSoundServer::~WineSoundServer() {
    Shell(
        "[ -f recorder.pid ] && kill $(cat recorder.pid)\n"
        "kill $(cat server.pid); while kill -0 $(cat server.pid) 2>/dev/null; do sleep 0.02; done\n"
        "rm -f recorder.pid server.pid");
}

void WineSoundServer::StartRecording() {
    const int started = Shell(
        "[ -f recorder.pid ] && kill $(cat recorder.pid)\n"
        "rm -f recording.raw\n"
        "PULSE_SERVER=unix:$PWD/native parec -d capture.monitor --raw --format=float32le --channels=2 "
        "--latency-msec=10 >recording.raw 2>recorder.log &\n"
        "echo $! > recorder.pid\n"
        "for i in $(seq 400); do [ -s recording.raw ] && exit 0; sleep 0.05; done; exit 1");
    if (started != 0) throw std::runtime_error("parec records nothing: " + ReadAll(folder_ + "/recorder.log"));
}

std::vector<float> WineSoundServer::StopRecording() {
    // What the monitor still holds reaches the file before parec ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Shell(
        "pid=$(cat recorder.pid); kill -INT $pid; while kill -0 $pid 2>/dev/null; do sleep 0.02; done\n"
        "rm -f recorder.pid");
    std::string bytes = ReadAll(folder_ + "/recording.raw");
    bytes.resize(bytes.size() - bytes.size() % (2 * sizeof(float)));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}
