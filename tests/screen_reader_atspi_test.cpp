// The real program as a screen reader sees it: a session bus of the test's own
// with the accessibility bus launcher on it (the bus says accessibility is on, as
// a desktop with a screen reader does), a virtual X display, and a client of
// AT-SPI (tests/atspi_client.py, over pyatspi) that lists the window, performs
// actions and hears the events. A command is a push button, a web label a link;
// pressing Play plays; a tick toggled is told; the Pause command's change to
// "Continue" and back is told once each, and its blinking not at all.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"
#include "web/LinkTargets.h"

namespace {

using namespace std::chrono_literals;

// Debian's own interpreter, which python3-pyatspi is for.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr auto kLimit = 20s;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) rows.push_back(Fields(line));
    return rows;
}

bool Has(const std::vector<std::string>& row, std::size_t field, const std::string& word) {
    if (row.size() <= field) return false;
    std::stringstream stream(row[field]);
    for (std::string item; std::getline(stream, item, ',');)
        if (item == word) return true;
    return false;
}

class AtSpi : public ::testing::Test {
protected:
    void SetUp() override {
        const bool installed = access(kLauncher, X_OK) == 0 && std::system("command -v Xvfb >/dev/null") == 0 &&
                               std::system((std::string(kPython) + " -c 'import pyatspi' 2>/dev/null").c_str()) == 0;
        if (!installed)
            GTEST_SKIP() << "needs Xvfb, at-spi2-core and python3-pyatspi, which scripts/install-deps.sh installs";

        bus_ = std::make_unique<PrivateBus>();
        const std::string runtime = dir_.MakeDir("run");
        chmod(runtime.c_str(), 0700);
        xvfb_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{
                "sh", "-c", "exec Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'" + dir_ / "display" + "'"},
            std::vector<std::string>{}, dir_ / "xvfb.log");
        ASSERT_TRUE(Eventually([&] { return ReadFile(dir_ / "display").find('\n') != std::string::npos; }))
            << xvfb_->Printed();
        const std::string display = ReadFile(dir_ / "display");
        settings_ = {"XDG_RUNTIME_DIR=" + runtime, "DISPLAY=:" + display.substr(0, display.find('\n'))};

        // The launcher owns org.a11y.Bus on the session bus. Until it does, nothing may call it:
        // the bus would start a launcher of its own, which knows nothing of this test.
        launcher_ = std::make_unique<ChildProcess>(std::vector<std::string>{kLauncher, "--a11y=1"}, settings_,
                                                   dir_ / "launcher.log");
        ASSERT_TRUE(Eventually([&] {
            return RunToEnd({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"},
                            settings_, dir_ / "gdbus.log", kLimit)
                       .printed.find("true") != std::string::npos;
        })) << launcher_->Printed();

        // The listener is there before the program starts, so the program sends its events
        // from the first.
        listener_ = std::make_unique<ChildProcess>(std::vector<std::string>{kPython, ATSPI_CLIENT, "listen"}, settings_,
                                                   dir_ / "events.log");
        ASSERT_TRUE(Eventually([&] { return listener_->Printed().rfind("listening\n", 0) == 0; }))
            << listener_->Printed();

        song_ = fixtures::WriteWav(dir_ / "song.wav", 30000, 8000);
        player_ = StartPlayer(song_, "player.log");
    }

    std::unique_ptr<ChildProcess> StartPlayer(const std::string& file, const std::string& log) {
        const char* build = std::getenv("QUILBY_BUILD_DIR");
        std::vector<std::string> settings = settings_;
        settings.insert(settings.end(), {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"});
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(build ? build : ".") + "/QuilbyMP3Player", file}, settings,
            dir_ / log);
    }

    // What the client prints for these arguments; the test fails on an error of the client.
    std::string Client(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kPython, ATSPI_CLIENT};
        argv.insert(argv.end(), args.begin(), args.end());
        const Finished client = RunToEnd(argv, settings_, dir_ / "client.log", 2 * kLimit);
        EXPECT_EQ(client.status, 0) << client.printed << "\nthe program printed: " << player_->Printed();
        return client.printed;
    }

    // The events heard so far, each as its fields: type, role, name, detail.
    std::vector<std::vector<std::string>> Events() { return Rows(listener_->Printed()); }
    // Waits until an event from `first` on is of that type and from that object; its index.
    std::size_t AwaitEvent(std::size_t first, const std::string& type, const std::string& role,
                           const std::string& name) {
        std::size_t found = 0;
        const bool heard = Eventually([&] {
            const auto events = Events();
            for (std::size_t i = first; i < events.size(); ++i) {
                if (events[i].size() >= 3 && events[i][0] == type && events[i][1] == role && events[i][2] == name) {
                    found = i;
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(heard) << type << " of " << role << " '" << name << "' not heard; heard:\n" << listener_->Printed();
        return found;
    }

    static bool Eventually(const std::function<bool()>& done) {
        for (const auto end = std::chrono::steady_clock::now() + kLimit; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    TempDir dir_;
    std::unique_ptr<PrivateBus> bus_;
    std::vector<std::string> settings_;
    std::string song_;
    // Ended in the reverse order of their start.
    std::unique_ptr<ChildProcess> xvfb_, launcher_, listener_, player_;
};

// The row of the object of that role and name, or none.
std::vector<std::string> Find(const std::vector<std::vector<std::string>>& tree, const std::string& role,
                              const std::string& name) {
    for (const auto& row : tree)
        if (row.size() >= 5 && row[0] == role && row[1] == name) return row;
    return {};
}

// The window's role and name, the first row of the tree.
std::string Window(const std::vector<std::vector<std::string>>& tree) {
    return tree.empty() || tree[0].size() < 2 ? "" : tree[0][0] + " " + tree[0][1];
}

TEST_F(AtSpi, ScreenReaderFindsTheCommandsAndPlays) {
    const auto tree = Rows(Client({"tree"}));
    ASSERT_EQ(Window(tree), "frame Quilby MP3 Player");
    for (const char* command :
         {"Get Music...", "Load Playlist...", "Save Playlist...", "Select all", "Unselect All", "Move Up", "Move Down",
          "Remove", "Play", "Pause", "Stop", "Skip Next ->", "<- Skip Previous", "Search"}) {
        SCOPED_TRACE(command);
        const auto button = Find(tree, "push button", command);
        EXPECT_TRUE(Has(button, 3, "Press"));
        EXPECT_TRUE(Has(button, 4, "focusable"));
    }
    const struct {
        std::string name, target;
    } links[] = {{"Burn your DVD's to CD!", web::kBurnLink},
                 {"Download unlimited MP3's", web::kDownloadLink},
                 {std::string("\xC2\xA9") + web::kFooterNotice, web::kFooterMail}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const auto found = Find(tree, "link", link.name);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[2], link.target);
        EXPECT_TRUE(Has(found, 3, "Press"));
    }
    EXPECT_FALSE(Find(tree, "text", "Search text").empty());
    EXPECT_FALSE(Find(tree, "list", "Playlist").empty());
    EXPECT_FALSE(Find(tree, "progress bar", "Position").empty());
    EXPECT_TRUE(Has(Find(tree, "list item", song_), 4, "checked"));

    // A second start hands its file over: a second entry, ticked. Its toggle is told.
    const std::string other = fixtures::WriteWav(dir_ / "other.wav", 30000, 8000);
    EXPECT_EQ(StartPlayer(other, "second.log")->Wait(kLimit), 0);
    EXPECT_TRUE(Eventually([&] { return !Find(Rows(Client({"tree"})), "list item", other).empty(); }));
    Client({"do", other, "Toggle"});
    const std::size_t toggled = AwaitEvent(0, "object:state-changed:checked", "list item", other);
    const auto afterToggle = Events();
    ASSERT_GE(afterToggle.at(toggled).size(), 4u);
    EXPECT_EQ(afterToggle[toggled][3], "0") << "unticked";

    // Play plays: the window's title names the file.
    const std::size_t before = Events().size();
    Client({"do", "Play", "Press"});
    EXPECT_TRUE(
        Eventually([&] { return Window(Rows(Client({"tree"}))) == "frame Quilby MP3 Player: Playing:  song.wav"; }));

    // Pause: "Continue" is told once, and while the command blinks it tells nothing more;
    // Continue: "Pause" is told once. No other name of a command changes: not the caption that
    // Play sets again unchanged.
    const std::string nameChange = "object:property-change:accessible-name";
    Client({"do", "Pause", "Press"});
    const std::size_t paused = AwaitEvent(before, nameChange, "push button", "Continue");
    std::this_thread::sleep_for(2s);  // the blink's period is 750 ms
    Client({"do", "Continue", "Press"});
    const std::size_t resumed = AwaitEvent(paused + 1, nameChange, "push button", "Pause");
    const auto events = Events();
    std::vector<std::string> names;
    for (std::size_t i = before; i < events.size(); ++i)
        if (events[i].size() >= 3 && events[i][0] == nameChange && events[i][1] == "push button")
            names.push_back(events[i][2]);
    EXPECT_EQ(names, (std::vector<std::string>{"Continue", "Pause"}));
    for (std::size_t i = paused + 1; i < resumed; ++i)
        EXPECT_FALSE(events[i].size() >= 3 && events[i][1] == "push button" && events[i][2] == "Continue")
            << "told while blinking: " << events[i][0];
}

}  // namespace
