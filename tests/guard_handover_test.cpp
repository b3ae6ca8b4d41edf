// Hand-overs between copies of the program. The test process plays the running
// copy: it holds a real main window and runs the real guard and listener, and
// real copies of the program are started against it. A minimised window that
// comes back shows that the running copy was brought to the front.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "app/InstanceManager.h"
#include "handover/Frame.h"
#include "support/FormFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace std::string_literals;

std::string ProgramPath() {
    const char* build = std::getenv("QUILBY_BUILD_DIR");
    return std::string(build ? build : ".") + "/QuilbyMP3Player";
}

// Holds copies back until all of them are ready to go at once.
class Gate {
public:
    // The pipe is opened close-on-exec, so a started copy carries no end of it into the program it
    // runs. Copies are forked while the gate is closed and inherit both ends.
    Gate() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
    // Opening on destruction releases any copies still held when a test leaves early, for example
    // through a failed ASSERT.
    ~Gate() { Open(); }
    // In a started copy: waits until the gate opens.
    void Wait() {
        char byte;
        close(fds_[1]);
        if (read(fds_[0], &byte, 1) != 0) _exit(125);
    }
    void Open() {
        // Each descriptor is set to -1 as it is closed, so an explicit Open followed by the
        // destructor's Open closes nothing twice.
        for (int& fd : fds_)
            if (fd >= 0) close(std::exchange(fd, -1));
    }

private:
    // -1 marks an end that is already closed. Both ends start that way, so a failed pipe2 leaves
    // nothing to close.
    int fds_[2] = {-1, -1};
};

// Starts a copy of the program; argv[0] is the path it is started by. With a
// gate, the copy waits until the gate opens.
pid_t StartCopy(const std::string& program, const std::vector<std::string>& params, const std::string& cwd = {},
                Gate* gate = nullptr) {
    // argv holds pointers into args. args stays alive until execv, and after fork the child has
    // its own copy of both.
    std::vector<std::string> args{program};
    args.insert(args.end(), params.begin(), params.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // In the child, 126 means the folder could not be entered and 127 means execv failed. Both
    // make ExitedWithZero false. The gate is waited on after chdir and before execv, so the copy
    // is already in its folder when it is released.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (gate) gate->Wait();
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// One pass of the Qt event loop, then a 1 ms sleep so polling loops do not spin at full speed.
void Pump() {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(1ms);
}

// Runs the event loop until the condition holds; false when the limit ran out first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    // The condition is checked before the deadline on every round, so a condition that becomes
    // true during the last pump still counts as met.
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        Pump();
    }
    return true;
}

// Waits for the processes, running the event loop meanwhile; the exit statuses
// of those that ended, -1 for those still running when the limit ran out.
std::vector<int> WaitFor(const std::vector<pid_t>& pids, std::chrono::milliseconds limit = 20s) {
    // -1 marks a process not yet reaped. left counts the remaining ones, so the loop ends as soon
    // as all are reaped.
    std::vector<int> statuses(pids.size(), -1);
    std::size_t left = pids.size();
    PumpUntil(
        [&] {
            for (std::size_t i = 0; i < pids.size(); ++i) {
                int status = 0;
                // WNOHANG makes waitpid return 0 for a process still running. Checking statuses[i]
                // first keeps a process that was already reaped from being waited on again.
                if (statuses[i] == -1 && waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                    statuses[i] = status;
                    --left;
                }
            }
            return left == 0;
        },
        limit);
    return statuses;
}

// The blocking waitpid after SIGKILL reaps the process, so no zombie outlives the test.
void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Fails for -1 (still running when the wait ran out) and for a process ended by a signal, because
// WIFEXITED is false then.
bool ExitedWithZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Four bytes, most significant first: 100 gives 0,0,0,100 and 0xFFFFFFFF gives four 0xFF bytes.
// Bits above the lowest 32 of length are dropped.
std::string Header(std::size_t length) {
    return {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
}

// Builds a frame by hand with no checks on the body, so the tests can send bodies that EncodeFrame
// would never produce.
std::string Raw(const std::string& body) { return Header(body.size()) + body; }

// The third field, the token, is left empty.
std::string Frame(const std::string& commandLine, const std::string& workingDir) {
    return handover::EncodeFrame({commandLine, workingDir, {}});
}

// A non-blocking exclusive flock succeeds only if no other open file holds the lock. Closing the
// descriptor drops the lock again at once. A lock file that cannot be opened, for example one that
// does not exist yet, counts as not free.
bool FlockFree(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

class HandOver : public FormFixture {
protected:
    // XDG_RUNTIME_DIR is set before anything else, so the guard here and every forked copy use the
    // same fresh folder. The window is minimised first so that a later un-minimised window can
    // only come from a hand-over.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        FormFixture::SetUp();
        form->Show();
        form->Minimize();
        ASSERT_TRUE(PumpUntil([&] { return form->Minimized(); }));
    }

    // Copies still running are killed before the guard is finished, so none of them is left behind
    // on the folder.
    void TearDown() override {
        for (pid_t pid : leftovers) Kill(pid);
        InstanceManager::Finish();
        FormFixture::TearDown();
    }

    // Takes the guard with only a program name and no file, then starts listening. From then on
    // the test process is the running copy that later copies hand over to.
    void BecomeFirst() {
        char name[] = "QuilbyMP3Player";
        char* argv[] = {name, nullptr};
        ASSERT_TRUE(InstanceManager::Startup(1, argv));
        InstanceManager::Listen();
    }

    std::string Folder() const { return runtime / "quilby-mp3-player"; }
    std::string SocketPath() const { return Folder() + "/socket"; }

    // The socket path is copied into sun_path with strcpy, so it must fit that fixed-size array.
    int Connect() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketPath().c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    // Whether the running copy has closed the connection, and what it answered.
    struct Reply {
        bool closed = false;
        std::string bytes;
    };
    // Reads with MSG_DONTWAIT until nothing is left, 16 bytes at a time. A return of 0 or
    // ECONNRESET means the other side has closed. Any other failure, such as EAGAIN, means the
    // connection is still open with nothing more to read.
    Reply Peek(int fd) const {
        Reply reply;
        char buffer[16];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                reply.bytes.append(buffer, n);
                continue;
            }
            reply.closed = n == 0 || errno == ECONNRESET;
            return reply;
        }
    }
    // Collects bytes over repeated peeks. If the running copy never closes within PumpUntil's 20
    // s, it returns with closed still false.
    Reply AwaitClose(int fd) const {
        Reply reply;
        PumpUntil([&] {
            const Reply now = Peek(fd);
            reply.bytes += now.bytes;
            reply.closed = now.closed;
            return reply.closed;
        });
        return reply;
    }

    // Sends a whole frame and waits for the running copy to finish with it.
    Reply Exchange(const std::string& bytes) const {
        const int fd = Connect();
        EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        const Reply reply = AwaitClose(fd);
        close(fd);
        return reply;
    }

    TempDir runtime;
    std::vector<pid_t> leftovers;
};

// The expected ticks are false for the existing entry and true for the appended one. The item
// index stays 0, so the appended file does not become the current one.
TEST_F(HandOver, SecondStartAppendsTheFileTickedNotCurrentAndBringsTheWindowToTheFront) {
    Fill({"-first.mp3"});
    form->l1->SetItemIndex(0);
    BecomeFirst();
    const std::string file = dir / "second.mp3";

    // The time covers the copy's whole run, from fork to its exit after handing over.
    const auto started = Clock::now();
    const pid_t copy = StartCopy(ProgramPath(), {file});
    const int status = WaitFor({copy})[0];
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // A copy still running when the wait ran out is left to TearDown to kill.
    if (status == -1) leftovers.push_back(copy);

    ASSERT_TRUE(ExitedWithZero(status)) << "status " << status;
    EXPECT_LT(took, 10s) << "a hand-over took " << took.count() << " ms";
    std::printf("second start handed over and ended after %d ms\n", int(took.count()));
    EXPECT_EQ(Texts(), (std::vector<std::string>{dir / "first.mp3", file}));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(form->l1->ItemIndex(), 0);
    EXPECT_FALSE(form->Minimized());
    EXPECT_TRUE(form->Visible());
}

// How the running copy reads the second copy's command line: parameter 1 by
// the rules of the first start, made absolute against the second copy's folder.
struct LineCase {
    // Names the case in test output through PrintTo and the name generator.
    const char* name;
    bool programPathWithBlank;
    std::vector<std::string> params;  // "@" stands for the test's folder
    const char* cwd;                  // below the test's folder
    // std::nullopt means nothing may be appended.
    std::optional<std::string> appended;
};

// gtest calls this to print a case, so failures show its name instead of its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class HandOverLines : public HandOver, public ::testing::WithParamInterface<LineCase> {
protected:
    // Only a leading '@' is replaced: "@/a b.mp3" becomes "<dir>/a b.mp3". rfind with position 0
    // tests for a prefix.
    std::string Expand(std::string text) const {
        if (text.rfind('@', 0) == 0) text.replace(0, 1, dir.path());
        return text;
    }
};

// When programPathWithBlank is set, the copy is started through a symbolic link inside "my
// player". Its argv[0] then holds a blank, and parameter 1 is found only if that path is read as a
// single part.
TEST_P(HandOverLines, AppendParameterOne) {
    const LineCase& c = GetParam();
    BecomeFirst();
    std::string program = ProgramPath();
    if (c.programPathWithBlank) {
        program = dir.MakeDir("my player") + "/QuilbyMP3Player";
        ASSERT_EQ(symlink(ProgramPath().c_str(), program.c_str()), 0);
    }
    std::vector<std::string> params;
    for (const auto& param : c.params) params.push_back(Expand(param));

    // The copy runs in a folder below the test's folder, and relative parameters resolve against
    // it: "song.mp3" started in "music" must come out as "<dir>/music/song.mp3". An empty cwd
    // names the test's folder itself.
    const pid_t copy = StartCopy(program, params, dir.MakeDir(c.cwd));
    const int status = WaitFor({copy})[0];
    if (status == -1) leftovers.push_back(copy);

    ASSERT_TRUE(ExitedWithZero(status)) << "status " << status;
    if (c.appended) {
        EXPECT_EQ(Texts(), std::vector<std::string>{Expand(*c.appended)});
        EXPECT_EQ(Ticks(), std::vector<bool>{true});
    } else {
        EXPECT_EQ(Texts(), std::vector<std::string>{});
    }
    // Even the case with no parameter, which appends nothing, must bring the window back.
    EXPECT_FALSE(form->Minimized());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOverLines,
    ::testing::Values(LineCase{"ProgramPathInQuotes", true, {"@/a b.mp3"}, "", "@/a b.mp3"},
                      LineCase{"Unquoted", false, {"@/plain.mp3"}, "", "@/plain.mp3"},
                      LineCase{"Relative", false, {"song.mp3"}, "music", "@/music/song.mp3"},
                      LineCase{"RelativeFromHere", false, {".//song.mp3"}, "music", "@/music/song.mp3"},
                      LineCase{"RelativeIntoFolder", false, {"sub dir/song.mp3"}, "music", "@/music/sub dir/song.mp3"},
                      LineCase{"EmptyParameterFirst", false, {"", "@/c.mp3"}, "", "@/c.mp3"},
                      LineCase{"OnlyTheFirstOfTwo", false, {"@/d.mp3", "@/e.mp3"}, "", "@/d.mp3"},
                      LineCase{"NoParameter", true, {}, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Before WaitFor, nothing here runs the event loop, so all seven copies connect to a listener that
// has not yet serviced anything and must be queued rather than refused.
TEST_F(HandOver, SevenCopiesStartedAtOnceWhileTheFirstIsStartingAllHandOver) {
    // As the program does: the guard first, the event loop only later.
    BecomeFirst();
    std::vector<pid_t> copies;
    std::set<std::string> files;
    Gate gate;
    for (int i = 0; i < 7; ++i) {
        const std::string file = dir / ("song " + std::to_string(i) + ".mp3");
        files.insert(file);
        // Every copy is forked and then held at the gate, so all seven start the program at the
        // same moment.
        copies.push_back(StartCopy(ProgramPath(), {file}, {}, &gate));
    }
    gate.Open();

    const std::vector<int> statuses = WaitFor(copies, 60s);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_TRUE(ExitedWithZero(statuses[i])) << "copy " << i << " status " << statuses[i];
        if (statuses[i] == -1) leftovers.push_back(copies[i]);
    }
    const std::vector<std::string> texts = Texts();
    // The set comparison shows each file arrived, and the size check rules out duplicates. The
    // order in which they arrive is not checked.
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), files);
    EXPECT_EQ(texts.size(), files.size());
    EXPECT_EQ(Ticks(), std::vector<bool>(texts.size(), true));
}

// Here the test process does not take the guard, so the eight copies race among themselves. One
// must become the running copy and the other seven hand over to it and end with 0.
TEST_F(HandOver, OfEightCopiesStartedAtOnceExactlyOneKeepsRunning) {
    std::vector<pid_t> copies;
    Gate gate;
    for (int i = 0; i < 8; ++i)
        copies.push_back(StartCopy(ProgramPath(), {dir / ("race " + std::to_string(i) + ".mp3")}, {}, &gate));
    gate.Open();

    std::vector<int> statuses(copies.size(), -1);
    PumpUntil(
        [&] {
            for (std::size_t i = 0; i < copies.size(); ++i) {
                int status = 0;
                if (statuses[i] == -1 && waitpid(copies[i], &status, WNOHANG) == copies[i]) statuses[i] = status;
            }
            // Stops once at most one copy is still running. If all eight ended, the count of 0
            // fails the check below.
            return std::count(statuses.begin(), statuses.end(), -1) <= 1;
        },
        60s);

    const auto running = std::count(statuses.begin(), statuses.end(), -1);
    EXPECT_EQ(running, 1);
    // The copy that kept running has left its socket in place.
    EXPECT_TRUE(std::filesystem::is_socket(SocketPath()));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (statuses[i] == -1)
            leftovers.push_back(copies[i]);
        else
            EXPECT_TRUE(ExitedWithZero(statuses[i])) << "copy " << i << " status " << statuses[i];
    }
}

// The wait ends once the socket exists and the lock can be taken, meaning the copy is no longer
// holding it. SIGKILL then ends the copy without any cleanup, so its socket file stays behind.
TEST_F(HandOver, ACopyKilledWhileRunningLeavesItsSocketAndTheNextStartTakesItsPlace) {
    const pid_t killed = StartCopy(ProgramPath(), {});
    const bool listening =
        PumpUntil([&] { return std::filesystem::exists(SocketPath()) && FlockFree(Folder() + "/lock"); });
    // The copy is killed before the assertion, so it does not outlive a failed wait.
    Kill(killed);
    ASSERT_TRUE(listening);
    ASSERT_TRUE(std::filesystem::is_socket(SocketPath()));

    // Taking the guard must succeed despite the socket the killed copy left, and the next copy
    // must hand over to this process.
    BecomeFirst();
    const pid_t copy = StartCopy(ProgramPath(), {dir / "after.mp3"});
    const int status = WaitFor({copy})[0];
    if (status == -1) leftovers.push_back(copy);

    EXPECT_TRUE(ExitedWithZero(status)) << "status " << status;
    EXPECT_EQ(Texts(), std::vector<std::string>{dir / "after.mp3"});
}

// flock locks belong to an open file description, so this separate open of the lock file blocks
// the copy even though this same process holds the guard.
TEST_F(HandOver, WhileTheLockStaysTakenASecondStartGivesUpAfterFiveSecondsAndEnds) {
    BecomeFirst();
    const int lock = open((Folder() + "/lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    const auto started = Clock::now();
    const pid_t copy = StartCopy(ProgramPath(), {dir / "late.mp3"});
    const int status = WaitFor({copy}, 30s)[0];
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // The lock is released only after the copy has ended or the 30 s wait has run out.
    close(lock);
    if (status == -1) leftovers.push_back(copy);

    EXPECT_TRUE(ExitedWithZero(status)) << "status " << status;
    // The copy is expected to end with 0 after at least 5 s, having appended nothing and leaving
    // the window minimised.
    EXPECT_GE(took, 5s);
    std::printf("a start held up by the lock ended after %d ms\n", int(took.count()));
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_TRUE(form->Minimized());
}

// A listener made by the test sits at the socket path. It reads only the 4-byte header and then
// closes without answering.
TEST_F(HandOver, ARunningCopyThatDoesNotAnswerLeavesTheNewCopyToRunOnItsOwn) {
    // A stand-in for a running copy: it takes the message and closes unanswered.
    std::filesystem::create_directories(Folder());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{20, 0};
    // On Linux SO_RCVTIMEO also bounds accept, so the test cannot block forever if the copy never
    // connects.
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    const pid_t copy = StartCopy(ProgramPath(), {dir / "own.mp3"});
    // The copy is expected to keep running, so it is queued for TearDown to kill from the start.
    leftovers.push_back(copy);
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    char header[4];
    ASSERT_EQ(recv(connection, header, 4, MSG_WAITALL), 4);
    close(connection);
    close(listener);

    // Ending with 0 now would mean it took the silence for a hand-over.
    EXPECT_EQ(WaitFor({copy}, 3s)[0], -1);
}

// A running copy from before the activation token takes only bodies without one, and drops
// the others unanswered; a copy started with a token then hands its file over again without.
TEST_F(HandOver, ARunningCopyFromBeforeTheTokenIsHandedTheFileWithoutIt) {
    // Two connections are expected. The first body carries the token and has two zero bytes, so it
    // gets no answer. The copy then retries without the token, one zero byte, and that body is
    // answered with kHandled.
    std::filesystem::create_directories(Folder());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{20, 0};
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    // The token is in the environment only while the copy is forked, so the copy inherits it and
    // the test process does not keep it.
    setenv("XDG_ACTIVATION_TOKEN", "token-1", 1);
    // The copy runs in the test's folder, so the body's working folder field is dir.path().
    const pid_t copy = StartCopy(ProgramPath(), {"/music/old.mp3"}, dir.path());
    unsetenv("XDG_ACTIVATION_TOKEN");
    std::vector<std::string> bodies;
    for (int i = 0; i < 2; ++i) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) break;
        // Bounds each recv on the connection, so a copy that sends less than promised cannot hang
        // the test.
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char header[4];
        std::string body;
        if (recv(connection, header, 4, MSG_WAITALL) == 4) {
            body.resize(*handover::BodyLength(header));
            if (recv(connection, body.data(), body.size(), MSG_WAITALL) != ssize_t(body.size())) body.clear();
        }
        bodies.push_back(body);
        // As the copies before the token decided: one zero byte, or no answer.
        if (std::count(body.begin(), body.end(), '\0') == 1) send(connection, &handover::kHandled, 1, MSG_NOSIGNAL);
        close(connection);
    }
    close(listener);
    const int status = WaitFor({copy})[0];
    if (status == -1) leftovers.push_back(copy);

    EXPECT_TRUE(ExitedWithZero(status)) << "status " << status;
    ASSERT_EQ(bodies.size(), 2u);
    // Body layout: program path, a blank, parameter 1, a zero byte, the working folder, and then,
    // with a token, a second zero byte followed by the token.
    EXPECT_EQ(bodies[0], ProgramPath() + " /music/old.mp3\0"s + dir.path() + "\0token-1"s);
    EXPECT_EQ(bodies[1], ProgramPath() + " /music/old.mp3\0"s + dir.path());
}

// Runs as root. The modes let any user reach the folder and connect to the socket, so only the
// running copy's own check of who is connecting can keep the frame out.
TEST_F(HandOver, AnotherUserIsRefusedEvenWhenTheFolderLetsItIn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    BecomeFirst();
    ASSERT_EQ(chmod(runtime.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0711), 0);
    ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);
    // The frame and the socket address are built before fork, so the child only has to switch user
    // and use them.
    const std::string frame = Frame("QuilbyMP3Player " + (dir / "intruder.mp3"), "/");
    const std::string path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());

    // In the child, 0 means the frame was dropped unanswered, 1 means a byte came back, 2 means
    // connect failed and 3 means the user switch failed. setgid comes before setuid because, once
    // the process runs as nobody, it may no longer change its group.
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        char answer = 0;
        _exit(recv(fd, &answer, 1, 0) == 1 ? 1 : 0);
    }
    // WaitFor runs the event loop, so the listener in this process handles the child's connection
    // while the child blocks in recv.
    const int status = WaitFor({child})[0];
    if (status == -1) leftovers.push_back(child);

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not connect, 1: was answered, 3: could not become nobody";
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_TRUE(form->Minimized());
}

// A listening socket at path, made by the test, that stands in for whatever
// may be put where the running copy's socket belongs.
int ListenAt(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
}

// What stands in the socket's place before a second start: only a socket of
// this user's is ever sent to; anything else is replaced, and the new copy
// becomes the running one.
enum class Planted {
    LinkToAListener,       // a symbolic link to a socket that listens elsewhere
    AnotherUsersListener,  // a listening socket that belongs to another user
};

struct PlantCase {
    const char* name;
    Planted planted;
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

class PlantedSockets : public HandOver, public ::testing::WithParamInterface<PlantCase> {};

// Neither planted socket may be connected to. The copy must put a socket of this user in its place
// and go on running as the first copy.
TEST_P(PlantedSockets, AreReplacedAndNeverSentTo) {
    const PlantCase& c = GetParam();
    std::filesystem::create_directories(Folder());
    int impostor = -1;
    switch (c.planted) {
        case Planted::LinkToAListener:
            impostor = ListenAt(dir / "impostor");
            // connect follows symbolic links, so a copy that connected without checking would
            // reach the listener in the test's folder.
            ASSERT_EQ(symlink((dir / "impostor").c_str(), SocketPath().c_str()), 0);
            break;
        case Planted::AnotherUsersListener: {
            if (geteuid() != 0) GTEST_SKIP() << "needs root to give a socket away";
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            impostor = ListenAt(SocketPath());
            // The socket is bound by root and then given to nobody, so the file at the path
            // belongs to another user.
            ASSERT_EQ(chown(SocketPath().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            break;
        }
    }

    const pid_t copy = StartCopy(ProgramPath(), {dir / "secret.mp3"});
    // lstat does not follow links, so a link left at the path fails S_ISSOCK. The condition holds
    // only once a real socket owned by this user is there and the lock is free again.
    const bool replaced = PumpUntil([&] {
        struct stat st {};
        return lstat(SocketPath().c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid() &&
               FlockFree(Folder() + "/lock");
    });
    // On the non-blocking listener, a result of -1 means no connection is waiting, so nothing
    // connected.
    const int connection = accept4(impostor, nullptr, nullptr, SOCK_CLOEXEC);
    close(impostor);

    // -1 is expected, since the copy should still be running after 1 s.
    const int status = WaitFor({copy}, 1s)[0];
    if (status == -1) leftovers.push_back(copy);

    EXPECT_TRUE(replaced) << "the new copy did not take the socket's place";
    EXPECT_LT(connection, 0) << "the new copy connected to what stood there";
    EXPECT_EQ(status, -1) << "the new copy ended instead of running";
}

INSTANTIATE_TEST_SUITE_P(Table, PlantedSockets,
                         ::testing::Values(PlantCase{"LinkToAListener", Planted::LinkToAListener},
                                           PlantCase{"AnotherUsersListener", Planted::AnotherUsersListener}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs as root. The socket file is bound before the user switch, so it belongs to this user, while
// the listen is done after the switch.
TEST_F(HandOver, ASocketOfOursWithAnotherUserListeningIsNotSentTo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    std::filesystem::create_directories(Folder());
    const std::string path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());

    // The socket is made as this user, so it is ours; the listening is done as
    // nobody, which is who a connecting copy finds behind it.
    Gate bound;
    const pid_t impostor = fork();
    if (impostor == 0) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        if (listen(fd, 4) != 0) _exit(3);
        bound.Open();
        const int connection = accept(fd, nullptr, nullptr);
        char byte;
        // 1: something was sent to it.
        _exit(connection >= 0 && recv(connection, &byte, 1, 0) > 0 ? 1 : 0);
    }
    // From here on the socket is listening, so the copy started next finds it already in place.
    bound.Wait();

    const pid_t copy = StartCopy(ProgramPath(), {dir / "secret.mp3"});
    // The child ends only after a connection arrives, so a copy that never connected would leave
    // it running past the 20 s limit and fail the WIFEXITED check.
    const int status = WaitFor({impostor})[0];
    if (status == -1) leftovers.push_back(impostor);
    const int copyStatus = WaitFor({copy}, 1s)[0];
    if (copyStatus == -1) leftovers.push_back(copy);

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the copy sent its message, 3: the stand-in could not start";
    EXPECT_EQ(copyStatus, -1) << "the new copy ended instead of running on its own";
    EXPECT_TRUE(form->Minimized());
}

// With the form torn down while the listener is still up, a valid frame is closed with no bytes in
// reply.
TEST_F(HandOver, WithoutAMainWindowAHandOverIsDroppedUnanswered) {
    BecomeFirst();
    FormFixture::TearDown();
    ASSERT_EQ(Form1, nullptr);
    const Reply reply = Exchange(Frame("QuilbyMP3Player /music/a.mp3", "/"));
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.bytes, "");
}

// Connections that break the rules; each is dropped unanswered, the playlist and
// the window stay as they were, and the next hand-over is taken as usual.
enum class Sender {
    Waits,  // has sent less than a frame and keeps the connection open
    Stays,  // has sent something wrong and keeps the connection open
    Closes  // closes its end after sending
};

struct BadCase {
    const char* name;
    std::string bytes;
    Sender sender;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Returns exactly size bytes: the program name and a blank (16 bytes), then "/" and x's up to size
// - 2 bytes, then a zero byte and "/" as the working folder. For size 20 the body is
// "QuilbyMP3Player /x\0/" and the appended text is "/x".
std::string Body(std::size_t size) {
    std::string body = "QuilbyMP3Player /" + std::string(size, 'x');
    body.resize(size - 2);
    return body + '\0' + '/';
}

class BadConnections : public HandOver, public ::testing::WithParamInterface<BadCase> {};

// The steps run in order: the bad connection, a check that the window still answers, a check that
// the connection is closed unanswered, and finally a normal hand-over that must still work.
TEST_P(BadConnections, AreDroppedWithoutTouchingThePlaylist) {
    const BadCase& c = GetParam();
    BecomeFirst();
    const int fd = Connect();
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
    // For the Closes cases only the writing side is shut, so the answer, if any, could still be
    // read.
    if (c.sender == Sender::Closes) shutdown(fd, SHUT_WR);

    // The window goes on answering while the connection is being read.
    bool answered = false;
    // A zero-delay timer fires only on a later pass of the event loop, so it shows the loop is not
    // blocked while the bad connection is being read.
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    if (c.sender == Sender::Waits) {
        EXPECT_FALSE(Peek(fd).closed) << "the connection was closed before the window answered";
    }

    // Even the Waits cases must be closed by the running copy within AwaitClose's 20 s.
    const Reply reply = AwaitClose(fd);
    close(fd);
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_TRUE(form->Minimized());

    const Reply next = Exchange(Frame("QuilbyMP3Player /music/next.mp3", "/"));
    EXPECT_EQ(next.bytes, std::string(1, handover::kHandled));
    EXPECT_EQ(Texts(), std::vector<std::string>{"/music/next.mp3"});
}

// In OneByteOverTheLimit the declared length plus the 4 header bytes is kFrameLimit + 1, and a
// single "x" is sent, so the header alone must lead to the refusal. ClosedBeforeTheAnswer sends a
// well-formed frame and shuts its writing side, and nothing may be appended.
INSTANTIATE_TEST_SUITE_P(
    Table, BadConnections,
    ::testing::Values(BadCase{"Silent", "", Sender::Waits}, BadCase{"UnfinishedHeader", "\0\0"s, Sender::Waits},
                      BadCase{"UnfinishedBody", Header(100) + "QuilbyMP3Player", Sender::Waits},
                      BadCase{"OneByteOverTheLimit", Header(handover::kFrameLimit - 3) + "x", Sender::Stays},
                      BadCase{"FarOverTheLimit", Header(0xFFFFFFFF), Sender::Stays},
                      BadCase{"ZeroLength", Header(0), Sender::Stays},
                      BadCase{"NoZeroByte", Raw("QuilbyMP3Player /a.mp3 /b"), Sender::Stays},
                      BadCase{"EmptyToken", Raw("QuilbyMP3Player /a.mp3\0/\0"s), Sender::Stays},
                      BadCase{"ThreeZeroBytes", Raw("QuilbyMP3Player /a.mp3\0/\0token\0"s), Sender::Stays},
                      BadCase{"RelativeWorkingFolder", Raw("QuilbyMP3Player a.mp3\0tmp"s), Sender::Stays},
                      BadCase{"ClosedHalfway", Header(100) + "QuilbyMP3Player", Sender::Closes},
                      BadCase{"ClosedBeforeTheAnswer", Frame("QuilbyMP3Player /music/gone.mp3", "/"), Sender::Closes}),
    [](const auto& info) { return std::string(info.param.name); });

// Header plus body is exactly kFrameLimit. The appended text is the body from index 16, after the
// name and the blank, without the last two bytes, the zero byte and "/".
TEST_F(HandOver, AFrameOfExactlyTheLimitIsTaken) {
    BecomeFirst();
    const std::string body = Body(handover::kFrameLimit - handover::kHeaderSize);
    const Reply reply = Exchange(Raw(body));
    EXPECT_EQ(reply.bytes, std::string(1, handover::kHandled));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], body.substr(16, body.size() - 18));
}

// The keys of the [Desktop Entry] group of a desktop entry file.
std::map<std::string, std::string> DesktopEntry(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (line.rfind('[', 0) == 0) inGroup = line == "[Desktop Entry]";
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Empty parts are dropped, so a trailing ';' or repeated blanks add no entries.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

TEST_F(HandOver, AFileOpenedThroughTheInstalledDesktopEntryJoinsTheRunningCopy) {
    TempDir prefix;
    // Installs from the folder that holds the program into a temporary prefix. Both paths are in
    // single quotes, so blanks in them stay intact.
    const std::string install = "cmake --install '" + ProgramPath().substr(0, ProgramPath().rfind('/')) +
                                "' --prefix '" + prefix.path() + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;

    const auto entry = DesktopEntry(prefix / "share/applications/quilby-mp3-player.desktop");
    ASSERT_TRUE(entry.count("Exec"));
    EXPECT_EQ(entry.at("Type"), "Application");
    const auto mimeTypes = Split(entry.at("MimeType"), ';');
    EXPECT_EQ(std::set<std::string>(mimeTypes.begin(), mimeTypes.end()),
              (std::set<std::string>{"audio/mpeg", "audio/x-wav", "audio/wav", "audio/midi", "audio/x-midi"}));
    const std::string icon = ReadFile(prefix / ("share/icons/hicolor/scalable/apps/" + entry.at("Icon") + ".svg"));
    EXPECT_NE(icon.find("<svg"), std::string::npos);

    // As a file manager does: one file in place of %f, the program found in bin.
    std::vector<std::string> exec = Split(entry.at("Exec"), ' ');
    ASSERT_EQ(exec.size(), 2u);
    EXPECT_EQ(exec[1], "%f");
    const std::string program = prefix / ("bin/" + exec[0]);
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    BecomeFirst();
    const std::string file = dir / "opened from the file manager.mp3";
    const pid_t copy = StartCopy(program, {file});
    const int status = WaitFor({copy})[0];
    if (status == -1) leftovers.push_back(copy);

    // The file reaches the running copy ticked and brings the window back.
    EXPECT_TRUE(ExitedWithZero(status)) << "status " << status;
    EXPECT_EQ(Texts(), std::vector<std::string>{file});
    EXPECT_EQ(Ticks(), std::vector<bool>{true});
    EXPECT_FALSE(form->Minimized());
}

}  // namespace
