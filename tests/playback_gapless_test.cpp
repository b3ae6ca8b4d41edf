// Gapless playback as the window drives it: near its end the playing track has the entry that
// the end-of-track advance will choose opened ahead, chained after it; the player's end notice
// runs the advance at once, which adopts the chained track; anything that may change what comes
// next closes the chained track first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "support/PlaybackFixture.h"
#include "vcl/Application.h"

namespace {

class Gapless : public PlaybackFixture {
protected:
    // The playing track two seconds before its end, as the monitor's tick sees it.
    void NearTheEnd() {
        media.device->SetPosition(media.device->lengthMs() - 2000);
        Tick();
    }
    // The playing track hands its last frame to the output; the event loop runs once.
    void End() {
        media.device->End();
        vcl::Application->ProcessMessages();
    }
    std::string Path(const std::string& name) { return dir / name; }
};

TEST_F(Gapless, TheEndNoticeAdvancesWithoutWaitingForATick) {
    Play({"a.mp3", "b.mp3"}, 0);
    End();
    ExpectPlaying(1, "b.mp3");
}

TEST_F(Gapless, NoTrackIsChainedWhileTheEndIsFarOrPlaybackPaused) {
    Play({"a.mp3", "b.mp3"}, 0);
    media.device->SetPosition(media.device->lengthMs() - 3500);
    Tick();
    EXPECT_EQ(media.next, nullptr);
    Click(form->PauseButton);
    NearTheEnd();
    EXPECT_EQ(media.next, nullptr);
    Click(form->PauseButton);  // Continue: the next tick chains
    Tick();
    ASSERT_NE(media.next, nullptr);
    EXPECT_EQ(media.next->path(), Path("b.mp3"));
}

// The entry chained is the one the advance then chooses, skipping unticked and missing entries
// and wrapping around, and the advance adopts it instead of opening the file again; what the
// window shows afterwards is what an advance without a chained track shows.
TEST_F(Gapless, TheAdvanceAdoptsTheChainedTrackAndShowsWhatAnOrdinaryAdvanceShows) {
    struct Case {
        std::vector<std::string> entries;
        int playing, next;
    };
    const Case cases[] = {
        {{"a.mp3", "b.wav"}, 0, 1},
        {{"a.mp3", "-b.wav", "missing:c.mid", "d.rmi"}, 0, 3},
        {{"a.mp3", "-b.wav", "c.mid"}, 2, 0},
        {{"-a.mp3", "b.wav", "-c.mid"}, 1, 1},  // a single playable entry follows itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries[std::size_t(c.next)]);
        std::vector<std::string> ordinaryCalls;
        std::vector<bool> ordinaryTicks;
        for (const bool chained : {false, true}) {
            Recreate("QuilbyMP3Player");
            media = FakeMedia();
            form->play1->SetDeviceFactory(&media);
            Play(c.entries, c.playing);
            if (chained) {
                NearTheEnd();
                ASSERT_NE(media.next, nullptr);
            }
            media.calls.clear();
            End();
            const std::string name = form->l1->Text(c.next).substr(form->l1->Text(c.next).rfind('/') + 1);
            ExpectPlaying(c.next, name);
            EXPECT_EQ(form->Progress->Position(), 0);
            if (!chained) {
                ordinaryCalls = media.calls;
                ordinaryTicks = Ticks();
                continue;
            }
            // The finished track is closed; the chained one is played, not opened again.
            EXPECT_EQ(media.calls, (std::vector<std::string>{"stop", "close", "play"}));
            EXPECT_EQ(ordinaryCalls,
                      (std::vector<std::string>{"stop", "close", "open " + form->l1->Text(c.next), "play"}));
            EXPECT_EQ(Ticks(), ordinaryTicks);
        }
    }
}

TEST_F(Gapless, ATrackShorterThanTheLeadHasItsSuccessorChainedAtOnce) {
    media.SetLength(Path("a.mp3"), 800);
    Play({"a.mp3", "b.mp3"}, 0);
    ASSERT_NE(media.next, nullptr);
    EXPECT_EQ(media.next->path(), Path("b.mp3"));
}

// Each action that may change what comes next closes the chained track before it can sound.
TEST_F(Gapless, EveryActionThatMayChangeWhatComesNextCancelsTheChainedTrack) {
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Play", [this] { Click(form->PlayButton); }},
        {"Pause", [this] { Click(form->PauseButton); }},
        {"Stop", [this] { Click(form->StopButton); }},
        {"Skip Next", [this] { Click(form->SkipNextButton); }},
        {"Skip Previous", [this] { Click(form->SkipPreviousButton); }},
        {"Select all", [this] { Click(form->sa1); }},
        {"Unselect All", [this] { Click(form->usa1); }},
        {"Move Up", [this] { Click(form->MoveUpbutton); }},
        {"Move Down", [this] { Click(form->MoveDownButton); }},
        {"the user makes another entry current", [this] { form->l1->UserMadeCurrent(); }},
        {"the user unticks the next entry", [this] { form->l1->UserToggled(1); }},
        {"Get Music appends an entry",
         [this] {
             dialogs.Choose({Path("c.mp3")});
             Click(form->OpenButton);
         }},
        {"a hand-over appends an entry", [this] { form->l1->SetChecked(form->l1->Add(Path("c.mp3")), true); }},
        {"Load Playlist",
         [this] {
             std::FILE* list = std::fopen(Path("list.qpl").c_str(), "w");
             std::fputs((Path("c.mp3") + "\r\n").c_str(), list);
             std::fclose(list);
             dialogs.Choose({Path("list.qpl")});
             Click(form->LoadButton);
         }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        Recreate("QuilbyMP3Player");
        media = FakeMedia();
        form->play1->SetDeviceFactory(&media);
        Play({"a.mp3", "b.mp3", "-c.mp3"}, 0);
        NearTheEnd();
        ASSERT_NE(media.next, nullptr);
        media.calls.clear();
        act();
        EXPECT_EQ(media.next, nullptr);
        EXPECT_TRUE(form->play1->NextFileName().empty());
        ASSERT_FALSE(media.calls.empty());
        EXPECT_EQ(media.calls.front(), "close");  // the chained track, before anything else
    }
}

// The chained file vanished in the last moment: the advance chooses another entry, opens it,
// and the chained track is closed.
TEST_F(Gapless, AnAdvanceThatChoosesAnotherEntryClosesTheChainedTrack) {
    Play({"a.mp3", "b.mp3", "c.mp3"}, 0);
    NearTheEnd();
    ASSERT_NE(media.next, nullptr);
    std::remove(Path("b.mp3").c_str());
    media.calls.clear();
    End();
    ExpectPlaying(2, "c.mp3");
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(media.calls, (std::vector<std::string>{"stop", "close", "close", "open " + Path("c.mp3"), "play"}));
}

// A next file that cannot be opened is reported once, at the end of the track before it.
TEST_F(Gapless, ANextFileThatCannotBeOpenedIsReportedAtTheEnd) {
    media.Fail(Path("b.mp3"), "The file is damaged");
    Play({"a.mp3", "b.mp3"}, 0);
    NearTheEnd();
    Tick();  // not tried again
    EXPECT_EQ(std::count(media.calls.begin(), media.calls.end(), "open next " + Path("b.mp3")), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    End();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The file is damaged.");
    ExpectIdle();
    EXPECT_EQ(form->l1->ItemIndex(), 1);
}

}  // namespace
