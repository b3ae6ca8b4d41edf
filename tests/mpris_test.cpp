// The real program on a session bus of its own, driven by the real MPRIS client
// playerctl and read back through playerctl, gdbus and dbus-monitor: the player's
// status and metadata are its window's title and loaded track.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Fixtures.h"
#include "support/SessionBus.h"
#include "support/TaggedFiles.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string ProgramPath() {
    const char* build = std::getenv("QUILBY_BUILD_DIR");
    return std::string(build ? build : ".") + "/QuilbyMP3Player";
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command and takes what it prints, both streams together.
Output Shell(const std::string& command) {
    Output output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
    output.status = pclose(pipe);
    while (!output.text.empty() && output.text.back() == '\n') output.text.pop_back();
    return output;
}

// Starts a shell command in the background, printing into a file; returns its process id.
pid_t Background(const std::string& command, const std::string& log) {
    return std::stoi(Shell(command + " >" + Quote(log) + " 2>&1 & echo $!").text);
}

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    for (const auto end = Clock::now() + limit; !done();) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A copy of the program with a runtime folder of its own, so that no other copy takes
// its start as a hand-over; what it prints goes to a file.
class Program {
public:
    Program(const TempDir& dir, const std::string& name, const std::vector<std::string>& params)
        : log_(dir / (name + ".log")) {
        const std::string runtime = dir.MakeDir(name + "-run");
        chmod(runtime.c_str(), 0700);
        std::vector<std::string> args{ProgramPath()};
        args.insert(args.end(), params.begin(), params.end());
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Pid() const { return pid_; }
    std::string Printed() const { return ReadFile(log_); }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The exit status once the program has ended by itself; -1 when it still runs after the limit.
    int Wait(std::chrono::milliseconds limit = 20s) {
        int status = -1;
        if (!Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return -1;
        pid_ = -1;
        return status;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
};

const std::string Dest = "--dest org.mpris.MediaPlayer2.quilby --object-path /org/mpris/MediaPlayer2";

std::string NameOwnerPid() {
    return Shell(
               "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
               "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.mpris.MediaPlayer2.quilby")
        .text;
}

class Mpris : public ::testing::Test {
protected:
    // Starts the program and waits until it is on the bus.
    void Start(const std::vector<std::string>& params) {
        program.emplace_back(std::make_unique<Program>(dir, "player" + std::to_string(program.size()), params));
        const pid_t pid = program.back()->Pid();
        ASSERT_TRUE(Eventually([&] { return NameOwnerPid() == "(uint32 " + std::to_string(pid) + ",)"; }))
            << program.back()->Printed();
    }

    Output Ctl(const std::string& args) { return Shell("playerctl -p quilby " + args); }

    // "Status title trackid length url" as playerctl reads them; the status alone while stopped.
    std::string Now() {
        const std::string status = Ctl("status").text;
        const Output track =
            Ctl("metadata --format '{{xesam:title}} {{mpris:trackid}} {{mpris:length}} {{xesam:url}}'");
        return track.status == 0 ? status + " " + track.text : status;
    }

    std::string Wav(const std::string& name, int millis) { return fixtures::WriteWav(dir / name, millis, 8000); }

    TempDir dir;
    PrivateBus bus;
    std::vector<std::unique_ptr<Program>> program;
};

TEST_F(Mpris, BothInterfacesWithTheirMethodsAndProperties) {
    Start({Wav("a.wav", 20000)});
    const std::string introspected = Shell("gdbus introspect --session " + Dest).text;
    for (const char* expected :
         {"interface org.mpris.MediaPlayer2 {",
          "Raise();",
          "Quit();",
          "readonly b CanQuit = true;",
          "readonly b CanRaise = true;",
          "readonly b HasTrackList = false;",
          "readonly s Identity = 'Quilby MP3 Player';",
          "readonly s DesktopEntry = 'quilby-mp3-player';",
          "readonly as SupportedUriSchemes = ['file'];",
          "readonly as SupportedMimeTypes = ['audio/mpeg', 'audio/x-wav', 'audio/wav', 'audio/midi', "
          "'audio/x-midi'];",
          "interface org.mpris.MediaPlayer2.Player {",
          "Next();",
          "Previous();",
          "Pause();",
          "PlayPause();",
          "Stop();",
          "Play();",
          "Seek(in  x Offset);",
          "OpenUri(in  s Uri);",
          "Seeked(x Position);",
          "readonly s PlaybackStatus = 'Stopped';",
          "readonly s LoopStatus = 'Playlist';",
          "readonly d Rate = 1.0;",
          "readonly b Shuffle = false;",
          "readonly a{sv} Metadata = {};",
          "readonly d Volume = 1.0;",
          "readonly x Position = 0;",
          "readonly d MinimumRate = 1.0;",
          "readonly d MaximumRate = 1.0;",
          "readonly b CanGoNext = true;",
          "readonly b CanGoPrevious = true;",
          "readonly b CanPlay = true;",
          "readonly b CanPause = true;",
          "readonly b CanSeek = false;",
          "readonly b CanControl = true;"})
        EXPECT_NE(introspected.find(expected), std::string::npos) << expected << "\n" << introspected;

    // Volume and rate are not the player's to change, and other schemes than file are refused.
    EXPECT_NE(Shell("gdbus call --session " + Dest +
                    " --method org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.5>'")
                  .text.find("PropertyReadOnly"),
              std::string::npos);
    EXPECT_NE(Shell("gdbus call --session " + Dest +
                    " --method org.mpris.MediaPlayer2.Player.OpenUri https://example.org/a.mp3")
                  .text.find("NotSupported"),
              std::string::npos);
    EXPECT_EQ(Now(), "Stopped");
}

TEST_F(Mpris, TransportRunsTheWindowsCommands) {
    const std::string a = Wav("a.wav", 20000);
    Wav("b c \xC3\xBC.wav", 20000);
    const std::string c = Wav("c.wav", 20000);
    Start({a});
    // Opened files are appended, ticked, as a second start hands them over; nothing plays.
    ASSERT_EQ(Ctl("open " + Quote("file://" + dir.path() + "/b%20c%20%C3%BC.wav")).status, 0);
    ASSERT_EQ(Ctl("open " + Quote("file://" + c)).status, 0);
    EXPECT_EQ(Now(), "Stopped");

    const std::string lengthAndUrl = " 20000000 file://" + dir.path() + "/";
    const auto track = [&](const std::string& status, const std::string& name, int id) {
        return status + " " + name + " '/org/quilby/MP3Player/Track/" + std::to_string(id) + "'" + lengthAndUrl + name;
    };
    struct Step {
        const char* command;
        std::string now;
    };
    // No entry is current at first: Play starts the last entry; the Skips wrap around.
    const std::vector<Step> steps = {
        {"play", track("Playing", "c.wav", 1)},
        {"next", track("Playing", "a.wav", 2)},
        {"previous", track("Playing", "c.wav", 3)},
        {"pause", track("Paused", "c.wav", 3)},
        {"pause", track("Paused", "c.wav", 3)},  // Pause only pauses
        {"play-pause", track("Playing", "c.wav", 3)},
        {"play", track("Playing", "c.wav", 3)},  // a playing track plays on
        {"play-pause", track("Paused", "c.wav", 3)},
        {"next", track("Paused", "c.wav", 3)},   // paused: only the current entry moves, to a.wav
        {"play", track("Playing", "c.wav", 3)},  // Continue resumes the paused track
        {"stop", "Stopped"},
        {"play", track("Playing", "a.wav", 4)},  // Play starts the current entry
        {"next", "Playing b c \xC3\xBC.wav '/org/quilby/MP3Player/Track/5'" + lengthAndUrl + "b%20c%20%C3%BC.wav"},
        {"stop", "Stopped"},
        {"play-pause",
         "Playing b c \xC3\xBC.wav '/org/quilby/MP3Player/Track/6'" + lengthAndUrl + "b%20c%20%C3%BC.wav"},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(Ctl(step.command).status, 0) << step.command;
        EXPECT_EQ(Now(), step.now) << "after " << step.command;
    }
    // The position comes from the playing track, in seconds for playerctl.
    ASSERT_TRUE(Eventually([&] { return std::stod(Ctl("position").text) > 0.1; }));
    EXPECT_LT(std::stod(Ctl("position").text), 20.0);
}

TEST_F(Mpris, ChangesAreAnnouncedAsTheyHappen) {
    Start({});
    // playerctl follows the player by its PropertiesChanged signals alone.
    const std::string followed = dir / "follow.log", monitored = dir / "monitor.log";
    const pid_t follower = Background(
        "playerctl -p quilby --follow metadata --format '{{status}} {{xesam:title}} {{mpris:trackid}}'", followed);
    const pid_t monitor = Background(
        "dbus-monitor --session "
        "\"type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'\"",
        monitored);
    std::this_thread::sleep_for(500ms);

    // Nothing to play yet: the transport is offered once there is an entry.
    EXPECT_EQ(Shell("gdbus call --session " + Dest +
                    " --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player CanPlay")
                  .text,
              "(<false>,)");
    ASSERT_EQ(Ctl("open " + Quote("file://" + Wav("short.wav", 600))).status, 0);
    ASSERT_EQ(Ctl("open " + Quote("file://" + Wav("long.wav", 20000))).status, 0);
    ASSERT_EQ(Ctl("next").status, 0);  // idle: makes short.wav current
    ASSERT_EQ(Ctl("play").status, 0);
    // short.wav plays out and the list moves on to long.wav by itself.
    ASSERT_TRUE(Eventually([&] { return Now().rfind("Playing long.wav", 0) == 0; }));
    ASSERT_EQ(Ctl("pause").status, 0);
    ASSERT_EQ(Ctl("stop").status, 0);
    const std::vector<std::string> expected = {"Playing short.wav '/org/quilby/MP3Player/Track/1'",
                                               "Playing long.wav '/org/quilby/MP3Player/Track/2'",
                                               "Paused long.wav '/org/quilby/MP3Player/Track/2'"};
    ASSERT_TRUE(Eventually([&] { return ReadFile(followed).find(expected.back()) != std::string::npos; }));
    std::this_thread::sleep_for(300ms);
    kill(follower, SIGTERM);
    kill(monitor, SIGTERM);

    std::string log = ReadFile(followed);
    std::size_t at = 0;
    for (const std::string& line : expected) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order in\n" << log;
    }
    // The signals themselves: the flags once the first entry came, each change of state.
    log = ReadFile(monitored);
    at = 0;
    for (const char* part : {"string \"CanPlay\"\n         variant             boolean true",
                             "string \"PlaybackStatus\"\n         variant             string \"Playing\"",
                             "string \"PlaybackStatus\"\n         variant             string \"Paused\"",
                             "string \"PlaybackStatus\"\n         variant             string \"Stopped\""}) {
        at = log.find(part, at);
        EXPECT_NE(at, std::string::npos) << part << " in order in\n" << log;
    }
}

// The tags and the cover of the playing file, as a sound menu shows them; the file name
// stands in for a missing title. Every change reaches a client that follows the signals.
TEST_F(Mpris, TheTracksTagsAndCoverAreItsMetadata) {
    const std::string cache = dir.MakeDir("cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string mp3 = fixtures::WriteMp3(dir / "one.mp3", 20000);
    fixtures::WriteTags(mp3,
                        {{"TITLE", {"First\tLight"}},  // a tab, which D-Bus would carry but no menu shows
                         {"ARTIST", {"Ann", "Bo"}},
                         {"ALBUM", {"Dawn"}},
                         {"ALBUMARTIST", {"Various"}},
                         {"TRACKNUMBER", {"3/12"}},
                         {"DISCNUMBER", {"1"}},
                         {"GENRE", {"Jazz"}}},
                        fixtures::PngImage(0x336699));
    const std::string flac =
        fixtures::WriteSine(dir / "two.flac", 20000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.25f, 8000);
    fixtures::WriteTags(flac, {{"TITLE", {"Caf\xC3\xA9"}}, {"ARTIST", {"Cy"}}, {"ALBUM", {"Noon"}}},
                        fixtures::PngImage(0x993366));
    const std::string untagged = Wav("three.wav", 20000);
    Start({mp3});
    ASSERT_EQ(Ctl("open " + Quote("file://" + flac)).status, 0);
    ASSERT_EQ(Ctl("open " + Quote("file://" + untagged)).status, 0);
    const std::string format =
        "'{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{xesam:albumArtist}}|{{xesam:trackNumber}}|"
        "{{xesam:discNumber}}|{{xesam:genre}}'";
    const std::string followed = dir / "follow.log";
    const pid_t follower = Background("playerctl -p quilby --follow metadata --format " + format, followed);
    std::this_thread::sleep_for(500ms);

    struct Step {
        const char* command;
        std::string metadata;
        unsigned cover;  // the colour of the cover picture; 0: none
    };
    // No entry is current at first: Play starts the last entry; the Skips wrap around.
    const std::vector<Step> steps = {
        {"play", "three.wav||||||", 0},
        {"next", "First Light|Ann, Bo|Dawn|Various|3|1|Jazz", 0x336699},
        {"next", "Caf\xC3\xA9|Cy|Noon||||", 0x993366},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(Ctl(step.command).status, 0) << step.command;
        EXPECT_EQ(Ctl("metadata --format " + format).text, step.metadata) << step.command;
        const std::string art = Ctl("metadata --format '{{mpris:artUrl}}'").text;
        if (!step.cover) {
            EXPECT_EQ(art, "") << step.command;
            continue;
        }
        ASSERT_EQ(art.rfind("file://" + cache + "/quilby-mp3-player/covers/", 0), 0u) << art;
        const QImage cover(QString::fromStdString(art.substr(7)));
        ASSERT_FALSE(cover.isNull()) << art;
        EXPECT_EQ(cover.pixel(0, 0) & 0xFFFFFF, step.cover) << art;
    }
    ASSERT_TRUE(Eventually([&] { return ReadFile(followed).find(steps.back().metadata) != std::string::npos; }));
    kill(follower, SIGTERM);
    std::size_t at = 0;
    const std::string log = ReadFile(followed);
    for (const Step& step : steps) {
        at = log.find(step.metadata, at);
        EXPECT_NE(at, std::string::npos) << step.metadata << " in order in\n" << log;
    }
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(Mpris, RaiseAndQuitReachTheWindow) {
    Start({Wav("a.wav", 20000)});
    ASSERT_EQ(Ctl("play").status, 0);
    EXPECT_EQ(Shell("gdbus call --session " + Dest + " --method org.mpris.MediaPlayer2.Raise").text, "()");
    EXPECT_TRUE(program.back()->Running());
    EXPECT_EQ(Shell("gdbus call --session " + Dest + " --method org.mpris.MediaPlayer2.Quit").text, "()");
    const int status = program.back()->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Without a bus, or with the name held by another copy, the program runs on and says nothing.
TEST_F(Mpris, NoBusOrNameTakenLeavesThePlayerAsItWas) {
    Start({});
    const pid_t first = program.back()->Pid();
    program.emplace_back(std::make_unique<Program>(dir, "second", std::vector<std::string>{}));
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir / "no-bus").c_str(), 1);
    program.emplace_back(std::make_unique<Program>(dir, "busless", std::vector<std::string>{}));
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    program.emplace_back(std::make_unique<Program>(dir, "unset", std::vector<std::string>{}));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::this_thread::sleep_for(2s);
    for (std::size_t i = 1; i < program.size(); ++i) {
        EXPECT_TRUE(program[i]->Running()) << i;
        EXPECT_EQ(program[i]->Printed(), "") << i;
    }
    EXPECT_EQ(NameOwnerPid(), "(uint32 " + std::to_string(first) + ",)");
}

}  // namespace
