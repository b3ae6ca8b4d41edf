#include "support/WineSoundServer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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

// Wine runs a Linux program, but its process handle does not follow it to its end: the script
// says when it has ended, and how, in a file of its own.
int WineSoundServer::Shell(const std::string& script) const {
    const std::string file = folder_ + "/command.sh", status = folder_ + "/status";
    std::filesystem::remove(WindowsPath(status));
    std::ofstream(WindowsPath(file), std::ios::binary)
        << "cd '" << folder_ << "' || exit 1\n(\n"
        << script << "\n)\necho $? > status.part && mv status.part status\n";
    std::wstring command = L"/bin/sh " + std::wstring(file.begin(), file.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        throw std::runtime_error("cannot run /bin/sh under Wine");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(WindowsPath(status))) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("a shell command did not end: " + script);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::atoi(ReadAll(status).c_str());
}

WineSoundServer::WineSoundServer(int rate) : rate_(rate) {
    const char* server = std::getenv("PULSE_SERVER");
    const std::string socket = server ? server : "";
    if (socket.rfind("unix:/", 0) != 0 || socket.size() < 12 || socket.substr(socket.size() - 7) != "/native") {
        throw std::runtime_error("PULSE_SERVER does not name the test's socket (unix:FOLDER/native)");
    }
    folder_ = socket.substr(5, socket.size() - 12);
    CreateDirectoryW(std::wstring(L"Z:").append(folder_.begin(), folder_.end()).c_str(), nullptr);
    // On Windows the audio engine's threads run at a real-time priority; under Wine the thread
    // that moves the stream's sound to the server is an ordinary one of this program, with 30 ms
    // queued there. So that a busy machine does not make it late, this program's threads run at
    // a higher priority, and so do those that they start, and the Wine server of this program's
    // Wine prefix, which carries every signal between threads. Its Linux process is the Wine process
    // that runs this program's file (drive Z: is the Linux root); Wine starts a Linux program through a
    // child of its own, a copy of this one until it has started the other, so the one whose
    // parent is not among them is this one.
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::string file(module, module + wcslen(module));
    std::replace(file.begin(), file.end(), '\\', '/');
    std::string find = R"sh(for p in /proc/[0-9]*; do
  grep -qaF 'FILE' $p/cmdline 2>/dev/null && readlink $p/exe | grep -q wine && echo ${p#/proc/}
done > copies
for p in $(cat copies); do grep -qx "$(awk '{print $4}' /proc/$p/stat)" copies || echo $p; done > self.pid
[ $(wc -l < self.pid) = 1 ] || exit 1
self=$(cat self.pid)
prefix=$(tr '\0' '\n' < /proc/$self/environ | grep '^WINEPREFIX=')
for p in /proc/[0-9]*; do
  readlink $p/exe | grep -q wineserver && tr '\0' '\n' < $p/environ | grep -qxF "$prefix" && echo ${p#/proc/}
done > servers
for p in $self $(cat servers); do for task in /proc/$p/task/*; do renice -n -15 -p ${task##*/} >/dev/null; done; done)sh";
    find.replace(find.find("FILE"), 4, file.substr(file.rfind(":/") + 1));
    // Only a privileged user may raise a priority; others go on at the ordinary one.
    if (Shell(find) != 0) std::cout << "[ the test program's priority stays as it was ]\n";
    Shell(
        "[ -f server.pid ] && kill $(cat server.pid)\n"  // one that a crashed test left
        "rm -rf home native recording.raw && mkdir -p home/.config/pulse || exit 1\n"
        "echo 'default-sample-rate = " +
        std::to_string(rate) + "' > home/.config/pulse/daemon.conf");
    Start();
}

void WineSoundServer::Start() {
    // No other server's files or settings; the server's own rate is the sink's. A null sink that
    // has just been loaded renders its first two seconds in one block, and no stream starts before
    // that block has passed; later it keeps to the lowest latency that a stream asks for. So the
    // socket gets its name only once a stream of 10 ms (silence, for as long as the server runs)
    // has started: a player that reconnects at once meets a server that plays at once, as a
    // server that has run for a while does.
    const int started = Shell(
        "rm -f native starting busy.log\n"
        "HOME=$PWD/home XDG_RUNTIME_DIR=$PWD/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit "
        "--use-pid-file=no --disable-shm=yes --log-target=stderr -L 'module-null-sink sink_name=capture "
        "format=float32le channels=2 rate=" +
        std::to_string(rate_) +
        "' -L \"module-native-protocol-unix auth-anonymous=1 socket=$PWD/starting\" >>server.log 2>&1 &\n"
        "echo $! > server.pid\n"
        "for i in $(seq 400); do [ -S starting ] && break; sleep 0.05; done\n"
        "PULSE_SERVER=unix:$PWD/starting pacat -v --playback --raw --latency-msec=10 /dev/zero 2>busy.log &\n"
        "for i in $(seq 400); do grep -q 'Stream started' busy.log && mv starting native && exit 0; sleep 0.05; done\n"
        "exit 1");
    if (started != 0) {
        throw std::runtime_error("pulseaudio did not start: " + ReadAll(folder_ + "/server.log") +
                                 ReadAll(folder_ + "/busy.log"));
    }
}

void WineSoundServer::Kill() {
    Shell(
        "kill -KILL $(cat server.pid); while kill -0 $(cat server.pid) 2>/dev/null; do sleep 0.02; done\n"
        "[ -f recorder.pid ] && kill $(cat recorder.pid); rm -f recorder.pid; exit 0");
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
