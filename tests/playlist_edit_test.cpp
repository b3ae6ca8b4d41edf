// The editing commands below the playlist: tick all, tick only the first, move
// the current entry up and down with wrapping, and remove it, also while the
// player holds its file.

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/PlaybackFixture.h"

namespace {

// The last part of each entry's path: "a" for ".../a".
std::vector<std::string> Names(const std::vector<std::string>& texts) {
    // Keeps the text after the last '/': ".../Album/a" gives "a". A text with no '/' is kept
    // whole, since npos + 1 wraps to 0.
    std::vector<std::string> names;
    for (const std::string& text : texts) names.push_back(text.substr(text.find_last_of('/') + 1));
    return names;
}

class Edit : public PlaybackFixture {};

// One row of the tick table. The entries use Fill's notation: a leading "-" adds the entry
// unticked, so {"-a", "b"} has the ticks {false, true}.
struct TickCase {
    const char* what;
    std::vector<std::string> entries;  // see FormFixture::Fill
    // True clicks sa1 (tick all); false clicks usa1 (tick only the first).
    bool selectAll;
    std::vector<bool> ticksAfter;
};

class TickCommands : public PlaybackFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickCommands, SetTheTicksAndKeepTheCurrentEntry) {
    const TickCase& c = GetParam();
    Fill(c.entries);
    // Entry 1 is current whenever there are entries, since every non-empty row has at least three.
    // An empty list can only have no current entry (-1).
    const int current = c.entries.empty() ? -1 : 1;
    form->l1->SetItemIndex(current);
    Click(c.selectAll ? form->sa1 : form->usa1);
    EXPECT_EQ(Ticks(), c.ticksAfter);
    EXPECT_EQ(form->l1->ItemIndex(), current);
    EXPECT_TRUE(boxes.boxes.empty());
}

// "unselect all" ends with exactly the first entry ticked, whatever the ticks were before: {"-a",
// "b", "c"} and {"a", "-b", "c"} both end as {true, false, false}.
INSTANTIATE_TEST_SUITE_P(
    Table, TickCommands,
    ::testing::Values(TickCase{"select all on empty", {}, true, {}}, TickCase{"unselect all on empty", {}, false, {}},
                      TickCase{"select all", {"-a", "b", "-c"}, true, {true, true, true}},
                      TickCase{"unselect all ticks only the first", {"-a", "b", "c"}, false, {true, false, false}},
                      TickCase{"unselect all keeps a ticked first", {"a", "-b", "c"}, false, {true, false, false}}),
    [](const auto& info) { return CaseName(info.param.what); });

// current and currentAfter are indices into the four entries a, b, c, d, with -1 for none.
// orderAfter lists the entries' names after the click.
struct MoveCase {
    const char* what;
    int current;
    bool up;
    std::vector<std::string> orderAfter;
    int currentAfter;
};

class MoveCommands : public PlaybackFixture, public ::testing::WithParamInterface<MoveCase> {};

// Entry b is unticked, so the table also shows that a tick travels with its entry.
TEST_P(MoveCommands, MoveTheCurrentEntryWithItsTick) {
    const MoveCase& c = GetParam();
    Fill({"a", "-b", "c", "d"});
    form->l1->SetItemIndex(c.current);
    Click(c.up ? form->MoveUpbutton : form->MoveDownButton);
    const std::vector<std::string> order = Names(Texts());
    EXPECT_EQ(order, c.orderAfter);
    // The expected tick comes from each entry's name, not its position. So wherever b lands, only
    // b may be unticked.
    for (int i = 0; i < form->l1->Count(); ++i) EXPECT_EQ(form->l1->Checked(i), order[i] != "b") << order[i];
    EXPECT_EQ(form->l1->ItemIndex(), c.currentAfter);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A move swaps the current entry with its neighbour, except at the edges. Up from index 0, "a"
// leaves the top and is put last: b, c, d, a, current 3. Down from index 3, "d" becomes first,
// current 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveCommands,
    ::testing::Values(MoveCase{"up from the middle", 2, true, {"a", "c", "b", "d"}, 1},
                      MoveCase{"down from the middle", 1, false, {"a", "c", "b", "d"}, 2},
                      MoveCase{"up from the top wraps to the end", 0, true, {"b", "c", "d", "a"}, 3},
                      MoveCase{"down from the end wraps to the top", 3, false, {"d", "a", "b", "c"}, 0},
                      MoveCase{"up with none current", -1, true, {"a", "b", "c", "d"}, -1},
                      MoveCase{"down with none current", -1, false, {"a", "b", "c", "d"}, -1}),
    [](const auto& info) { return CaseName(info.param.what); });

// With one entry, moving up or down by either rule lands back at index 0, so both buttons are
// checked from the same start.
TEST_F(Edit, MovingTheOnlyEntryLeavesItCurrent) {
    Fill({"a"});
    for (TUrlText* command : {form->MoveUpbutton, form->MoveDownButton}) {
        form->l1->SetItemIndex(0);
        Click(command);
        EXPECT_EQ(Names(Texts()), std::vector<std::string>{"a"});
        EXPECT_EQ(form->l1->ItemIndex(), 0);
    }
}

struct RemoveCase {
    const char* what;
    std::vector<std::string> entries;
    int current;
    std::vector<std::string> namesAfter;
    std::vector<bool> ticksAfter;
};

class RemoveCommand : public PlaybackFixture, public ::testing::WithParamInterface<RemoveCase> {};

// After any removal no entry is current. No media call is expected because no row loads a file
// into the player.
TEST_P(RemoveCommand, DeletesTheCurrentEntryAndKeepsATick) {
    const RemoveCase& c = GetParam();
    Fill(c.entries);
    form->l1->SetItemIndex(c.current);
    Click(form->RemoveButton);
    EXPECT_EQ(Names(Texts()), c.namesAfter);
    EXPECT_EQ(Ticks(), c.ticksAfter);
    EXPECT_EQ(form->l1->ItemIndex(), -1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(media.calls.empty());
}

// If the removed entry was the only ticked one, the first remaining entry is ticked. Removing b
// from {"-a", "b", "-c"} gives a, c with {true, false}. Otherwise the ticks are left as they were,
// as in the last two rows.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveCommand,
    ::testing::Values(RemoveCase{"none current", {"a", "b"}, -1, {"a", "b"}, {true, true}},
                      RemoveCase{"the only entry", {"a"}, 0, {}, {}},
                      RemoveCase{"the only ticked entry", {"-a", "b", "-c"}, 1, {"a", "c"}, {true, false}},
                      RemoveCase{"an unticked entry", {"-a", "b", "-c"}, 2, {"a", "b"}, {false, true}},
                      RemoveCase{"the first of two ticked", {"a", "-b", "c"}, 0, {"b", "c"}, {false, true}}),
    [](const auto& info) { return CaseName(info.param.what); });

// The first click removes a and leaves no entry current, so the second click removes nothing.
TEST_F(Edit, SecondRemoveDoesNothingUntilAnEntryIsPicked) {
    Fill({"a", "b", "c"});
    form->l1->SetItemIndex(0);
    Click(form->RemoveButton);
    Click(form->RemoveButton);
    EXPECT_EQ(Names(Texts()), (std::vector<std::string>{"b", "c"}));
}

// The player holds the entry's file: the progress maximum drops to 0 and the
// device is stopped and closed before the entry goes; nothing else of playback changes.
TEST_F(Edit, RemovingTheLoadedEntryClosesThePlayer) {
    // Entries 0 and 2 share the same path. Removing entry 2 still counts as removing the loaded
    // file, and leaves a, b.
    Fill({"a", "b", "a"});
    const std::string a = form->l1->Text(0);
    form->l1->SetItemIndex(2);  // either copy of the path counts
    form->play1->FileName = a;
    form->play1->Open();
    form->play1->Play();
    form->Progress->SetMax(60000);
    form->Timer1->SetEnabled(true);
    form->SetCaption("Quilby MP3 Player: Playing:  a");
    // Cleared so that only the calls made by the removal are compared.
    media.calls.clear();

    Click(form->RemoveButton);

    // The device is stopped before it is closed. The file name, timer and caption stay as they
    // were.
    EXPECT_EQ(media.calls, (std::vector<std::string>{"stop", "close"}));
    EXPECT_FALSE(form->play1->IsOpen());
    EXPECT_EQ(form->Progress->Max(), 0);
    EXPECT_EQ(Names(Texts()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(form->play1->FileName, a);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Playing:  a");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A name the player holds without an open device (its file failed to open, or
// nothing was ever loaded and both texts are empty) must not block the removal.
TEST_F(Edit, RemovingTheLoadedEntryWithNoDeviceOpenStillRemovesIt) {
    // Two cases: a path with no file behind it, and the empty text. Both match the player's
    // FileName with no device open. The progress maximum still drops to 0, but no media call is
    // made.
    for (const std::string& text : {dir / "gone.mp3", std::string()}) {
        form->l1->Clear();
        form->l1->SetChecked(form->l1->Add(text), true);
        form->play1->FileName = text;
        form->Progress->SetMax(1000);
        form->l1->SetItemIndex(0);

        Click(form->RemoveButton);

        EXPECT_EQ(form->l1->Count(), 0) << text;
        EXPECT_EQ(form->Progress->Max(), 0) << text;
        EXPECT_TRUE(boxes.boxes.empty()) << text;
        EXPECT_TRUE(media.calls.empty()) << text;
    }
}

TEST_F(Edit, AnEntryDifferingOnlyInLetterCaseLeavesThePlayerAlone) {
    Fill({"song.mp3"});
    const std::string text = form->l1->Text(0);
    // The name differs from the entry only in the case of "MP3". The match is case-sensitive, so
    // the open device and its progress maximum are left alone while the entry is still removed.
    form->play1->FileName = text.substr(0, text.size() - 3) + "MP3";
    form->play1->Open();
    form->Progress->SetMax(60000);
    media.calls.clear();
    form->l1->SetItemIndex(0);

    Click(form->RemoveButton);

    EXPECT_EQ(form->l1->Count(), 0);
    EXPECT_TRUE(form->play1->IsOpen());
    EXPECT_EQ(form->Progress->Max(), 60000);
    EXPECT_TRUE(media.calls.empty());
}

}  // namespace
