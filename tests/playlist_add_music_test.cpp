// "Get Music...": the picked files with a music extension, letter case aside,
// are appended ticked in the dialog's order; the rest are skipped silently.

#include <gtest/gtest.h>

#include "playlist/AddMusic.h"
#include "support/CaseName.h"
#include "support/PlaybackFixture.h"

namespace {

class AddMusic : public PlaybackFixture {};

// what names the generated test; added tells whether the picked path should end up in the list.
struct PickCase {
    const char* what;
    std::string path;
    bool added;
};

class PickedFile : public PlaybackFixture, public ::testing::WithParamInterface<PickCase> {};

// One picked file leaves the list holding either just that path or nothing, and a skipped file
// shows no box.
TEST_P(PickedFile, IsAddedOnlyWithAMusicExtension) {
    const PickCase& c = GetParam();
    dialogs.Choose({c.path});
    Click(form->OpenButton);
    EXPECT_EQ(Texts(), c.added ? std::vector<std::string>{c.path} : std::vector<std::string>{});
    EXPECT_TRUE(boxes.boxes.empty());
}

// Only the text after the last dot of the last path part counts, letter case aside: "/m/.mp3" is
// added, while a dot inside a folder name, a trailing dot or a trailing blank gives no music
// extension.
INSTANTIATE_TEST_SUITE_P(
    Table, PickedFile,
    ::testing::Values(PickCase{"lower", "/m/a.mp3", true}, PickCase{"mixed", "/m/b.Mp3", true},
                      PickCase{"upper", "/m/c.MP3", true}, PickCase{"wav", "/m/d.wav", true},
                      PickCase{"mid", "/m/e.mid", true}, PickCase{"rmi", "/m/f.Rmi", true},
                      PickCase{"last dot counts", "/m/song.txt.mp3", true},
                      PickCase{"music then text", "/m/song.mp3.txt", false}, PickCase{"no extension", "/m/song", false},
                      PickCase{"dot only in a folder", "/m/my.music/song", false},
                      PickCase{"midi", "/m/song.midi", false}, PickCase{"mpeg", "/m/song.mpeg", false},
                      PickCase{"mp2", "/m/song.mp2", false}, PickCase{"wma", "/m/song.wma", false},
                      PickCase{"trailing dot", "/m/song.", false}, PickCase{"name is the extension", "/m/.mp3", true},
                      PickCase{"blank after the extension", "/m/song.mp3 ", false}),
    [](const auto& info) { return CaseName(info.param.what); });

// Existing entries keep their places and ticks, new ones follow ticked in the dialog's order, and
// appending selects nothing, so the index stays -1.
TEST_F(AddMusic, AppendsTheMusicFilesTickedAfterTheExistingEntries) {
    Fill({"-old1", "old2"});
    dialogs.Choose({"/m/one.mp3", "/m/notes.txt", "/m/two.WAV", "/m/cover.jpg"});
    Click(form->OpenButton);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "/m/one.mp3");
    EXPECT_EQ(texts[3], "/m/two.WAV");
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(form->l1->ItemIndex(), -1);
}

// The two queued answers serve the two clicks: one picks only non-music files, the other cancels;
// neither changes count, ticks or the current entry.
TEST_F(AddMusic, NothingChangesWhenNothingFitsOrTheDialogIsCancelled) {
    Fill({"-a", "b"});
    form->l1->SetItemIndex(1);
    dialogs.Choose({"/m/notes.txt", "/m/cover.jpg"});
    dialogs.Cancel();
    Click(form->OpenButton);
    Click(form->OpenButton);
    EXPECT_EQ(form->l1->Count(), 2);
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Duplicates are not filtered; each pick appends again.
TEST_F(AddMusic, PickingTheSameFileAgainAddsItAgain) {
    dialogs.Choose({"/m/a.mp3"});
    dialogs.Choose({"/m/a.mp3"});
    Click(form->OpenButton);
    Click(form->OpenButton);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"/m/a.mp3", "/m/a.mp3"}));
}

// The first use starts at "*.mp3" with filter 1; after the confirmed pick with filter 2, later
// uses open at its first file with filter 2, and the cancelled use changes neither.
TEST_F(AddMusic, TheDialogKeepsTheFirstChosenFileAndTheFilterOfTheLastConfirmedUse) {
    dialogs.Choose({"/m/one.wav", "/m/two.wav"}, 2);
    dialogs.Cancel();
    for (int use = 0; use < 3; ++use) Click(form->OpenButton);
    ASSERT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(dialogs.requests[0].fileName, "*.mp3");
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    for (int use : {1, 2}) {
        EXPECT_EQ(dialogs.requests[use].fileName, "/m/one.wav") << use;
        EXPECT_EQ(dialogs.requests[use].filterIndex, 2) << use;
    }
}

// The caller upper-cases; the table itself is compared exactly.
TEST(IsMusicFile, ComparesExactlyWithTheUpperCaseTable) {
    // IsMusicFile gets the dotted extension already upper-cased; lower case, a missing dot, an
    // extra dot, empty text and a partial match are all false.
    for (const char* yes : {".MID", ".WAV", ".RMI", ".MP3"}) EXPECT_TRUE(IsMusicFile(yes)) << yes;
    for (const char* no : {".mp3", "MP3", ".MP3.", "", ".MP"}) EXPECT_FALSE(IsMusicFile(no)) << no;
}

}  // namespace
