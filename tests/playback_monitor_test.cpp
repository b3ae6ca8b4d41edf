// The playback monitor: the progress bar follows the track, the end of a track
// moves on to the next playable entry, and the Pause command blinks while paused.

#include <gtest/gtest.h>

#include <cstdio>

#include "support/PlaybackFixture.h"

namespace {

using Monitor = PlaybackFixture;

// The fake reports 60000 ms for a track unless SetLength says otherwise, so the bar's maximum is
// 60000; a position of 59999 is one short of it, so no advance happens and the caption still names
// a.mp3.
TEST_F(Monitor, ProgressFollowsThePositionUntilTheEnd) {
    Play({"a.mp3", "b.mp3"}, 0);
    media.device->SetPosition(1500);
    Tick();
    EXPECT_EQ(form->Progress->Position(), 1500);
    EXPECT_EQ(form->Progress->Max(), 60000);
    media.device->SetPosition(59999);  // one short of the end is not the end
    Tick();
    EXPECT_EQ(form->Progress->Position(), 59999);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Playing:  a.mp3");
}

// "-" marks an unticked entry and "missing:" an entry whose file does not exist; the tick after
// End passes both and plays d, and the missing c is unticked along the way, giving ticks {true,
// false, false, true}.
TEST_F(Monitor, EndOfTrackStartsTheNextPlayableEntry) {
    Play({"a.mp3", "-b.mp3", "missing:c.mp3", "d.mp3"}, 0);
    media.device->End();
    Tick();
    ExpectPlaying(3, "d.mp3");
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, false, true}));
    media.device->End();
    Tick();  // wraps around
    ExpectPlaying(0, "a.mp3");
    EXPECT_TRUE(boxes.boxes.empty());
}

// With length 0 the position already equals the end, so the first tick advances without any End
// call.
TEST_F(Monitor, TrackOfLengthZeroEndsAtTheFirstTick) {
    media.SetLength(dir / "a.mp3", 0);
    Play({"a.mp3", "b.mp3"}, 0);
    EXPECT_EQ(form->Progress->Max(), 0);
    Tick();
    ExpectPlaying(1, "b.mp3");
}

// With b the only playable entry, the advance wraps back onto it and opens the same file a second
// time, so opened lists b twice.
TEST_F(Monitor, SinglePlayableEntryRepeats) {
    Play({"-a.mp3", "b.mp3", "missing:c.mp3"}, 1);
    media.device->End();
    Tick();
    ExpectPlaying(1, "b.mp3");
    EXPECT_EQ(media.opened, (std::vector<std::string>{dir / "b.mp3", dir / "b.mp3"}));
}

// The advance starts from the current entry, here 2 as the user set it, not from the playing entry
// 0, so d at 3 plays next.
TEST_F(Monitor, EntryAfterTheOneTheUserSelectedPlaysNext) {
    Play({"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, 0);
    form->l1->SetItemIndex(2);
    media.device->End();
    Tick();
    ExpectPlaying(3, "d.mp3");
}

TEST_F(Monitor, EmptiedPlaylistReturnsToIdleWithoutAskingThePlayer) {
    Play({"a.mp3"}, 0);
    form->l1->Clear();
    // Even with the file already closed, the tick asks the player nothing.
    form->play1->Close();
    Tick();
    ExpectIdle();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Every file is deleted before the end, so the advance finds nothing, opens nothing further and
// shows no box.
TEST_F(Monitor, NothingPlayableLeftAtTheEndReturnsToIdle) {
    Play({"a.mp3", "b.mp3"}, 0);
    for (const std::string& path : Texts()) std::remove(path.c_str());
    media.device->End();
    Tick();
    ExpectIdle();
    EXPECT_EQ(media.opened.size(), 1u);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Pausing at 700 ms keeps the bar at 700 over three ticks, the caption says Paused, and no advance
// opens another file.
TEST_F(Monitor, PausedTrackStandsStillAndIsNotAdvanced) {
    Play({"a.mp3", "b.mp3"}, 0);
    media.device->SetPosition(700);
    Click(form->PauseButton);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(form->Progress->Position(), 700);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Paused:  a.mp3");
    EXPECT_EQ(media.opened.size(), 1u);
}

// One blink tick turns the Pause font red; the advance must clear the pause and set the font back
// to white.
TEST_F(Monitor, TrackPausedAtItsEndAdvancesAndClearsThePause) {
    Play({"a.mp3", "b.mp3"}, 0);
    Click(form->PauseButton);
    form->t2->Tick();
    media.device->End();
    Tick();
    ExpectPlaying(1, "b.mp3");
    EXPECT_EQ(form->PauseButton->Font()->Color(), vcl::clWhite);
}

// Fail is set after Play, so only the advance's open of b fails; the cursor and FileName stay on
// b, Remove is disabled, one Stop box shows the reason with a full stop added, and opened still
// lists only a.
TEST_F(Monitor, NextFileFailingToOpenEndsPlaybackWithOneReport) {
    Play({"a.mp3", "b.mp3", "c.mp3"}, 0);
    media.Fail(dir / "b.mp3", "The file cannot be opened");
    media.device->End();
    Tick();
    ExpectIdle();
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_EQ(form->play1->FileName, dir / "b.mp3");
    EXPECT_FALSE(form->RemoveButton->Enabled());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The file cannot be opened.");
    EXPECT_EQ(boxes.boxes[0].icon, vcl::TMsgIcon::Stop);
    EXPECT_EQ(media.opened, std::vector<std::string>{dir / "a.mp3"});
}

// A lost output ends playback at the tick with the reason shown as given, no full stop added, and
// the cursor left on the playing entry.
TEST_F(Monitor, TrackWhoseSoundWentAwayEndsPlaybackWithTheReason) {
    Play({"a.mp3", "b.mp3"}, 0);
    media.device->SetPosition(1200);
    media.device->Lose("The audio output went away and did not come back (Connection refused)");
    Tick();
    ExpectIdle();
    EXPECT_EQ(form->l1->ItemIndex(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The audio output went away and did not come back (Connection refused)");
    EXPECT_EQ(media.opened, std::vector<std::string>{dir / "a.mp3"});
}

// Each step sets a colour, runs one blink tick and checks the colour after it; std::hex prints the
// starting colour on failure.
TEST_F(Monitor, BlinkAlternatesWhiteAndRedAndTurnsAnyOtherColourWhite) {
    struct Step {
        vcl::TColor before, after;
    };
    const Step steps[] = {
        {vcl::clWhite, vcl::clRed},
        {vcl::clRed, vcl::clWhite},
        {vcl::clLime, vcl::clWhite},
        {vcl::clBlack, vcl::clWhite},
        {vcl::RGB(255, 255, 254), vcl::clWhite},
    };
    for (const Step& step : steps) {
        form->PauseButton->Font()->SetColor(step.before);
        form->t2->Tick();
        EXPECT_EQ(form->PauseButton->Font()->Color(), step.after) << std::hex << step.before;
    }
}

}  // namespace
