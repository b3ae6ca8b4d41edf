// The MPRIS calls seen from inside the window: the test process holds the main
// window on a session bus of its own and playerctl and gdbus call it, so that the
// error report, the window's place on the desktop and the exact bytes of an opened
// path can be read.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <chrono>
#include <thread>

#include "app/linux/Mpris.h"
#include "support/FormFixture.h"
#include "support/SessionBus.h"

namespace {

using namespace std::chrono_literals;

class MprisWindow : public FormFixture {
protected:
    // The process keeps one connection to the session bus: one bus for all tests.
    static void SetUpTestSuite() { bus = new PrivateBus; }
    static void TearDownTestSuite() { delete bus; }

    void SetUp() override {
        FormFixture::SetUp();
        mpris = std::make_unique<TMpris>(*form);
        ASSERT_TRUE(Pump([] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered("org.mpris.MediaPlayer2.quilby")
                .value();
        }));
    }
    void TearDown() override {
        mpris.reset();
        FormFixture::TearDown();
    }

    static bool Pump(const std::function<bool()>& done) {
        for (const auto end = std::chrono::steady_clock::now() + 20s; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Runs a client while the window serves its calls; what it printed.
    static std::string Client(const QString& program, const QStringList& args) {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, args);
        EXPECT_TRUE(Pump([&] { return client.state() == QProcess::NotRunning; }));
        // The call has been answered; the command it posted runs next.
        QCoreApplication::processEvents();
        return client.readAll().trimmed().toStdString();
    }

    static std::string Call(const QString& method, const QStringList& args = {}) {
        return Client("gdbus", QStringList{"call", "--session", "--dest", "org.mpris.MediaPlayer2.quilby",
                                           "--object-path", "/org/mpris/MediaPlayer2", "--method", method} +
                                   args);
    }

    static inline PrivateBus* bus = nullptr;
    std::unique_ptr<TMpris> mpris;
};

TEST_F(MprisWindow, AnErrorOfACommandGoesToTheErrorReport) {
    Fill({"missing:gone.wav"});
    EXPECT_EQ(Client("playerctl", {"-p", "quilby", "play"}), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("gone.wav"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Quilby MP3 Player");
    EXPECT_EQ(boxes.boxes[0].icon, vcl::TMsgIcon::Stop);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player");
    EXPECT_EQ(form->l1->ItemIndex(), 0);
}

TEST_F(MprisWindow, RaiseAndOpenUriBringTheWindowBack) {
    form->Show();
    form->Minimize();
    ASSERT_TRUE(Pump([&] { return form->Minimized(); }));
    EXPECT_EQ(Call("org.mpris.MediaPlayer2.Raise"), "()");
    EXPECT_TRUE(Pump([&] { return !form->Minimized(); }));

    // A path that is no UTF-8 is appended with its bytes exactly, ticked, not made current.
    Fill({"-first.wav"});
    form->Minimize();
    ASSERT_TRUE(Pump([&] { return form->Minimized(); }));
    const std::string uri = "file://" + dir.path() + "/caf%E9%20%231.mp3";
    EXPECT_EQ(Call("org.mpris.MediaPlayer2.Player.OpenUri", {QString::fromStdString(uri)}), "()");
    EXPECT_EQ(Texts(), (std::vector<std::string>{dir / "first.wav", dir / "caf\xE9 #1.mp3"}));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(form->l1->ItemIndex(), -1);
    EXPECT_TRUE(Pump([&] { return !form->Minimized(); }));
}

}  // namespace
