// The launcher's activation token through a real hand-over: the program runs as the running
// copy on an X server of the test's own, a second copy is started the way a launcher starts
// it, and the test, as another client of that server, sees what the running copy's window
// does with the token: its startup notification ID set, the focus asked for with the launch's
// time, and the launch announced as complete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

// Last: Xlib's macros (None, Status...) would clash with names above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string ProgramPath() {
    const char* build = std::getenv("QUILBY_BUILD_DIR");
    return std::string(build ? build : ".") + "/QuilbyMP3Player";
}

// Starts the program with `settings` added to its environment ("NAME=value", or "NAME=" to
// leave NAME out); its output goes to `log`.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& settings, const std::string& log) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string setting = *entry;
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
            return setting.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        });
        if (!replaced) environment.push_back(setting);
    }
    for (const std::string& setting : settings)
        if (setting.back() != '=') environment.push_back(setting);
    std::vector<char*> envp, argv;
    for (std::string& setting : environment) envp.push_back(setting.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// An X server of the test's own; it writes the number of the display it took into a file.
class XServer {
public:
    XServer() {
        const std::string number = folder_ / "display";
        const int out = open(number.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out, 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
        close(out);
        for (const auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            const std::string written = ReadFile(number);
            if (!written.empty() && written.back() == '\n') {
                display_ = ":" + written.substr(0, written.size() - 1);
                break;
            }
        }
    }
    ~XServer() { End(pid_); }
    const std::string& Display() const { return display_; }

private:
    TempDir folder_;
    pid_t pid_ = -1;
    std::string display_;
};

class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        display = XOpenDisplay(x.Display().c_str());
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
        XSync(display, False);
        settings = {"DISPLAY=" + x.Display(),
                    "QT_QPA_PLATFORM=xcb",
                    "XDG_RUNTIME_DIR=" + runtime.path(),
                    "XDG_CACHE_HOME=" + dir.MakeDir("cache"),
                    "XDG_ACTIVATION_TOKEN=",
                    "DESKTOP_STARTUP_ID=",
                    "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
        running = Start({}, settings, dir / "running.log");
        window = FindWindow();
        ASSERT_NE(window, 0u) << ReadFile(dir / "running.log");
    }
    void TearDown() override {
        End(running);
        if (display) XCloseDisplay(display);
    }

    Atom A(const char* name) { return XInternAtom(display, name, False); }

    // The mapped top-level window titled as the program's.
    Window FindWindow() {
        for (const auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            Window rootReturn, parent, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) continue;
            Window found = 0;
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes{};
                char* name = nullptr;
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                    XFetchName(display, children[i], &name) && name && std::strcmp(name, "Quilby MP3 Player") == 0)
                    found = children[i];
                if (name) XFree(name);
            }
            if (children) XFree(children);
            if (found) return found;
        }
        return 0;
    }

    // Starts a second copy with the launcher's setting and waits until it has handed over.
    void HandOver(const std::string& setting) {
        std::vector<std::string> second = settings;
        second.push_back(setting);
        const pid_t copy = Start({dir / "song.mp3"}, second, dir / "second.log");
        int status = -1;
        for (const auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(10ms))
            if (waitpid(copy, &status, WNOHANG) == copy) break;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ReadFile(dir / "second.log");
    }

    struct Seen {
        std::optional<long> activatedAt;  // the time of a _NET_ACTIVE_WINDOW for our window
        std::string startupInfo;          // the startup notification messages, joined
    };
    // Takes the server's events for a while.
    Seen Watch(std::chrono::milliseconds span) {
        Seen seen;
        const Atom active = A("_NET_ACTIVE_WINDOW"), begin = A("_NET_STARTUP_INFO_BEGIN"),
                   more = A("_NET_STARTUP_INFO");
        for (const auto end = Clock::now() + span; Clock::now() < end;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != ClientMessage) continue;
                const XClientMessageEvent& message = event.xclient;
                if (message.message_type == active && message.window == window && message.data.l[0] == 1)
                    seen.activatedAt = message.data.l[1];
                if (message.message_type == begin || message.message_type == more)
                    seen.startupInfo.append(message.data.b, strnlen(message.data.b, sizeof message.data.b));
            }
            std::this_thread::sleep_for(10ms);
        }
        return seen;
    }

    std::string StartupId() {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string id;
        if (XGetWindowProperty(display, window, A("_NET_STARTUP_ID"), 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            id.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return id;
    }

    XServer x;
    TempDir dir;
    TempDir runtime;
    std::vector<std::string> settings;
    pid_t running = -1;
    Display* display = nullptr;
    Window root = 0;
    Window window = 0;
};

TEST_F(Activation, TheLaunchersTokenReachesTheRunningCopysWindow) {
    struct Case {
        const char* what;
        std::string setting;
        std::string id;
        std::optional<long> time;  // of the focus request, when the ID carries one
    };
    const std::vector<Case> cases = {
        {"an X11 startup ID with the launch's time", "DESKTOP_STARTUP_ID=launcher-42_TIME4242", "launcher-42_TIME4242",
         4242},
        {"a Wayland token, under X11 a startup ID without a time", "XDG_ACTIVATION_TOKEN=we \"quote\"", "we \"quote\"",
         std::nullopt},
    };
    for (const Case& c : cases) {
        HandOver(c.setting);
        const Seen seen = Watch(1500ms);
        EXPECT_EQ(StartupId(), c.id) << c.what;
        EXPECT_EQ(seen.activatedAt, c.time) << c.what;
        std::string quoted;
        for (const char ch : c.id) quoted += std::string(ch == '"' || ch == '\\' ? "\\" : "") + ch;
        EXPECT_EQ(seen.startupInfo, "remove: ID=\"" + quoted + "\"") << c.what;
    }
}

}  // namespace
