// The playback commands: which entry Play starts, Pause and Continue, Stop, the
// Skips in each state, and what a file that cannot be opened leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/CaseName.h"
#include "support/PlaybackFixture.h"
#include "vcl/Application.h"

using media::TMPModes;

namespace {

class Controller : public PlaybackFixture {
protected:
    // Counts the fake media calls that begin with "open ", that is how many times any file was
    // loaded.
    int Opens() const {
        return int(std::count_if(media.calls.begin(), media.calls.end(),
                                 [](const std::string& call) { return call.rfind("open ", 0) == 0; }));
    }
    // The cursor decides what Play starts, so it is set before the click.
    void PlayEntry(int index) {
        form->l1->SetItemIndex(index);
        Click(form->PlayButton);
    }
};

// One Play click from a given cursor: started is the index that should play, or -1 when the window
// must stay idle with its cursor unchanged; ticksAfter shows the ticks afterwards, since entries
// found unplayable lose theirs.
struct StartCase {
    const char* what;
    std::vector<std::string> entries;  // see FormFixture::Fill
    int current;
    int started;  // -1: nothing starts
    const char* title;
    std::vector<bool> ticksAfter;
};

class PlayStarts : public Controller, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PlayStarts, TheEntryFromTheCursor) {
    const StartCase& c = GetParam();
    Fill(c.entries);
    form->l1->SetItemIndex(c.current);
    Click(form->PlayButton);
    if (c.started < 0) {
        ExpectIdle();
        EXPECT_EQ(Opens(), 0);
        EXPECT_EQ(form->l1->ItemIndex(), c.current);
    } else {
        ExpectPlaying(c.started, c.title);
    }
    EXPECT_EQ(Ticks(), c.ticksAfter);
    EXPECT_TRUE(boxes.boxes.empty());
}

// In "no current, last unticked" the unticked last entry d is passed over, the search restarts
// from the top, missing a loses its tick, b is unticked, so c at index 2 plays; backslashes are no
// slashes, so the whole Windows-style text becomes the title.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayStarts,
    ::testing::Values(
        StartCase{"ticked current", {"a.mp3", "b.mp3", "c.mp3"}, 1, 1, "b.mp3", {true, true, true}},
        StartCase{"no current: the last", {"a.mp3", "b.mp3", "c.mp3"}, -1, 2, "c.mp3", {true, true, true}},
        StartCase{"no current, last unticked: first ticked from the top",
                  {"missing:a.mp3", "-b.mp3", "c.mp3", "-d.mp3"},
                  -1,
                  2,
                  "c.mp3",
                  {false, false, true, false}},
        StartCase{"unticked current: next ticked",
                  {"a.mp3", "-b.mp3", "-c.mp3", "d.wav"},
                  1,
                  3,
                  "d.wav",
                  {true, false, false, true}},
        StartCase{
            "unticked current: wraps past the end", {"a.mp3", "b.mp3", "-c.mp3"}, 2, 0, "a.mp3", {true, true, false}},
        StartCase{
            "missing on the way unticked", {"-a.mp3", "missing:b.mp3", "c.mid"}, 0, 2, "c.mid", {false, false, true}},
        StartCase{"only the text after the last slash", {"C:\\My Music\\x.rmi"}, 0, 0, "C:\\My Music\\x.rmi", {true}},
        StartCase{"nothing playable", {"-a.mp3", "missing:b.mp3"}, 0, -1, "", {false, false}},
        StartCase{"empty playlist", {}, -1, -1, "", {}}),
    [](const auto& info) { return CaseName(info.param.what); });

// With three entries an index of 3 wraps to the first entry and -1 to the last.
TEST_F(Controller, AnIndexOutOfRangeStartsAtAnEnd) {
    Fill({"a.mp3", "b.mp3", "c.mp3"});
    form->playtune(3);
    ExpectPlaying(0, "a.mp3");
    form->playtune(-1);
    ExpectPlaying(2, "c.mp3");
}

TEST_F(Controller, PlayWhilePlayingRestartsTheCurrentEntry) {
    Fill({"a.mp3", "b.mp3"});
    PlayEntry(0);
    media.device->SetPosition(1234);
    Click(form->PlayButton);
    ExpectPlaying(0, "a.mp3");
    // Play on the playing entry loads the file again rather than carrying on from 1234 ms, so two
    // opens are counted.
    EXPECT_EQ(Opens(), 2);

    // The user has highlighted another entry meanwhile: that one starts.
    form->l1->SetItemIndex(1);
    Click(form->PlayButton);
    ExpectPlaying(1, "b.mp3");
    EXPECT_EQ(media.opened, (std::vector<std::string>{dir / "a.mp3", dir / "a.mp3", dir / "b.mp3"}));
}

TEST_F(Controller, PlayWhilePausedClearsThePauseAndRestarts) {
    Fill({"a.mp3", "b.mp3"});
    PlayEntry(0);
    Click(form->PauseButton);
    // One blink tick turns the button red, so that the restart's reset to white can be seen.
    form->t2->Tick();  // the caption blinks red
    ASSERT_EQ(form->PauseButton->Font()->Color(), vcl::clRed);
    form->l1->SetItemIndex(1);
    Click(form->PlayButton);
    ExpectPlaying(1, "b.mp3");
    EXPECT_EQ(form->PauseButton->Font()->Color(), vcl::clWhite);
}

TEST_F(Controller, PauseWhileIdleChangesNothing) {
    Fill({"a.mp3"});
    Click(form->PauseButton);
    ExpectIdle();
    // Also after a start that failed, when the player still holds a file name.
    media.Fail(dir / "a.mp3", "Cannot open");
    PlayEntry(0);
    // The failed start left an error box; it is cleared so that only a box from Pause would be
    // counted.
    boxes.boxes.clear();
    Click(form->PauseButton);
    ExpectIdle();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Controller, PauseTwiceReturnsToTheSameTrack) {
    Fill({"x.mp3", "a b.mp3"});
    PlayEntry(1);
    media.device->SetPosition(800);

    Click(form->PauseButton);
    // The caption joins the state and the bare file name with two spaces; the folder is not shown.
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Paused:  a b.mp3");
    EXPECT_TRUE(IsPaused);
    EXPECT_TRUE(form->t2->Enabled());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->PauseButton->Caption(), "Continue");
    EXPECT_EQ(media.device->mode(), TMPModes::mpPaused);

    form->t2->Tick();
    Click(form->PauseButton);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Playing:  a b.mp3");
    EXPECT_FALSE(IsPaused);
    EXPECT_FALSE(form->t2->Enabled());
    EXPECT_EQ(form->PauseButton->Caption(), "Pause");
    EXPECT_EQ(form->PauseButton->Font()->Color(), vcl::clWhite);
    EXPECT_EQ(media.device->mode(), TMPModes::mpPlaying);
    // Continue resumes at the 800 ms set before Pause, and the single open shows the file was not
    // loaded again.
    EXPECT_EQ(media.device->positionMs(), 800);
    EXPECT_EQ(Opens(), 1);
}

// A device that has played to its end is already stopped, so Pause only switches the window to
// paused; the call log is cleared first to show that no call reaches the device.
TEST_F(Controller, PauseOnADeviceAtItsEndSwitchesTheWindowOnly) {
    Fill({"a.mp3", "b.mp3"});
    PlayEntry(0);
    media.device->End();
    media.calls.clear();
    Click(form->PauseButton);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Paused:  a.mp3");
    EXPECT_TRUE(IsPaused);
    EXPECT_TRUE(form->t2->Enabled());
    EXPECT_EQ(form->PauseButton->Caption(), "Continue");
    EXPECT_EQ(media.device->mode(), TMPModes::mpStopped);
    EXPECT_TRUE(media.calls.empty());
}

TEST_F(Controller, StopReturnsToIdleAndOffersRemoveAgain) {
    Fill({"a.mp3", "b.mp3"});
    PlayEntry(0);
    ASSERT_FALSE(form->RemoveButton->Enabled());
    Click(form->PauseButton);
    Click(form->StopButton);
    ExpectIdle();
    EXPECT_TRUE(form->RemoveButton->Enabled());
    // Stop drops the loaded file name but keeps the cursor on the entry that played.
    EXPECT_TRUE(form->play1->FileName.empty());
    EXPECT_EQ(form->l1->ItemIndex(), 0);
    Click(form->StopButton);  // while idle
    ExpectIdle();
    EXPECT_TRUE(boxes.boxes.empty());
}

struct SkipCase {
    const char* what;
    bool next;
    int current;
    int movedTo;
};

class Skip : public Controller, public ::testing::WithParamInterface<SkipCase> {
protected:
    void SkipOnce() { Click(GetParam().next ? form->SkipNextButton : form->SkipPreviousButton); }
    void SetUp() override {
        Controller::SetUp();
        // b is unticked, so each Skip passes over it: next from 0 lands on 2, previous from 2 on
        // 0, and from either end the cursor wraps to the other.
        Fill({"a.mp3", "-b.mp3", "c.mp3", "d.mp3"});
    }
};

TEST_P(Skip, WhileIdleMovesTheCursorOnly) {
    form->l1->SetItemIndex(GetParam().current);
    SkipOnce();
    EXPECT_EQ(form->l1->ItemIndex(), GetParam().movedTo);
    ExpectIdle();
    EXPECT_EQ(Opens(), 0);
}

TEST_P(Skip, WhilePausedMovesTheCursorAndTheTrackStaysPaused) {
    const SkipCase& c = GetParam();
    PlayEntry(c.current);
    Click(form->PauseButton);
    SkipOnce();
    EXPECT_EQ(form->l1->ItemIndex(), c.movedTo);
    // Strips the folder and its slash, leaving the bare name the caption shows for the track still
    // paused at the old entry.
    const std::string paused = form->l1->Text(c.current).substr(dir.path().size() + 1);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Paused:  " + paused);
    EXPECT_EQ(media.device->mode(), TMPModes::mpPaused);
    // Continue resumes the paused track, not the entry that the Skip made current.
    Click(form->PauseButton);
    EXPECT_EQ(media.device->path(), form->l1->Text(c.current));
    EXPECT_EQ(media.device->mode(), TMPModes::mpPlaying);
    EXPECT_EQ(Opens(), 1);
}

TEST_P(Skip, WhilePlayingStartsTheEntryItMovesTo) {
    const SkipCase& c = GetParam();
    PlayEntry(c.current);
    SkipOnce();
    const std::string name = form->l1->Text(c.movedTo).substr(dir.path().size() + 1);
    ExpectPlaying(c.movedTo, name);
}

// A Skip with no entries left stops playback quietly instead of reporting an error.
TEST_P(Skip, WhilePlayingAnEmptiedPlaylistReturnsToIdle) {
    PlayEntry(GetParam().current);
    form->l1->Clear();
    SkipOnce();
    ExpectIdle();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(Skip, WhilePlayingWithNothingPlayableLeftReturnsToIdle) {
    PlayEntry(GetParam().current);
    // Deleting every file leaves no entry playable; only the first start's open is counted, so
    // none of the missing files is handed to the device.
    for (const std::string& path : Texts()) std::remove(path.c_str());
    SkipOnce();
    ExpectIdle();
    EXPECT_EQ(Opens(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Skip,
                         ::testing::Values(SkipCase{"next", true, 0, 2}, SkipCase{"nextWraps", true, 3, 0},
                                           SkipCase{"previous", false, 2, 0}, SkipCase{"previousWraps", false, 0, 3}),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(Controller, FailedOpenLeavesTheWindowIdleOnTheFailedEntry) {
    Fill({"a.mp3", "b.mp3", "c.mp3"});
    media.Fail(dir / "b.mp3", "The specified file cannot be played on the specified MCI device");
    PlayEntry(1);
    ExpectIdle();
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_EQ(form->play1->FileName, dir / "b.mp3");
    EXPECT_TRUE(form->RemoveButton->Enabled());  // as it was before
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The device's message gets a full stop added; "Cannot open." in the next test already ends in
    // one and is shown unchanged.
    EXPECT_EQ(boxes.boxes[0].text, "The specified file cannot be played on the specified MCI device.");
    EXPECT_EQ(boxes.boxes[0].caption, "Quilby MP3 Player");
    EXPECT_EQ(boxes.boxes[0].icon, vcl::TMsgIcon::Stop);
    EXPECT_EQ(Opens(), 1);
}

TEST_F(Controller, FailedOpenWhilePlayingLeavesRemoveUnavailable) {
    Fill({"a.mp3", "b.mp3"});
    media.Fail(dir / "b.mp3", "Cannot open.");
    PlayEntry(0);
    Click(form->SkipNextButton);
    ExpectIdle();
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    // Remove was disabled while playing, and a failed open reached from that state leaves it
    // disabled, unlike a failed start from idle.
    EXPECT_FALSE(form->RemoveButton->Enabled());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Cannot open.");
}

}  // namespace
