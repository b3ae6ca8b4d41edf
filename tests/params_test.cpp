// The command-line parameter rules, and the first start's parameter becoming a ticked entry.

#include <gtest/gtest.h>

#include "rtl/Params.h"
#include "support/FormFixture.h"
#include "vcl/Application.h"
#include "vcl/qt/Widget.h"

namespace {

// One row of the table: a whole command line as the program would get it, the count
// rtl::ParamCount should find, and the texts rtl::ParamStr should return for parameters 1, 2 and
// on.
struct ParamCase {
    const char* commandLine;
    int count;
    // May list more texts than the count, since a position past the count is expected to give an
    // empty string, as in the first row and in the row ending with an empty pair of quotes.
    std::vector<std::string> params;  // parameters 1, 2, ...
};

class ParamRules : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamRules, SplitsTheCommandLine) {
    const ParamCase& c = GetParam();
    EXPECT_EQ(rtl::ParamCount(c.commandLine), c.count);
    // Indexes from 1, because parameter 0 is the program itself and is never checked here.
    for (std::size_t i = 0; i < c.params.size(); ++i)
        EXPECT_EQ(rtl::ParamStr(c.commandLine, int(i) + 1), c.params[i]) << "parameter " << i + 1;
}

// The rows pin the splitting rules: spaces, tabs and control bytes up to 0x1f separate parameters,
// quotes group and are dropped even inside a word, an empty pair adds no parameter, an unclosed
// quote runs to the end, the quoted program name is still not counted, and bytes that are no UTF-8
// pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamRules,
    ::testing::Values(ParamCase{"player", 0, {""}}, ParamCase{"player /music/a.mp3", 1, {"/music/a.mp3"}},
                      ParamCase{"player \t\x01\x1f  /music/a.mp3\t", 1, {"/music/a.mp3"}},
                      ParamCase{"player \"/my music/a b.mp3\"", 1, {"/my music/a b.mp3"}},
                      ParamCase{"player /my\" music\"/a.mp3", 1, {"/my music/a.mp3"}},
                      ParamCase{"player \"\" /music/a.mp3", 1, {"/music/a.mp3"}},
                      ParamCase{"player \"\"\"\" a", 1, {"a"}},
                      ParamCase{"player \"/music/unclosed b.mp3", 1, {"/music/unclosed b.mp3"}},
                      ParamCase{"player one.mp3 two.mp3", 2, {"one.mp3", "two.mp3"}},
                      ParamCase{"\"/usr/bin/quilby player\" x.wav", 1, {"x.wav"}}, ParamCase{"player \"\"x", 1, {"x"}},
                      ParamCase{"player a \"\" b", 2, {"a", "b"}}, ParamCase{"player a \"\"", 1, {"a", ""}},
                      ParamCase{"player caf\xc3\xa9.mp3 \xff\xfe.mid", 2, {"caf\xc3\xa9.mp3", "\xff\xfe.mid"}}));

TEST(BuildCommandLine, QuotesWhatTheRulesWouldSplitAndRoundTrips) {
    const char* argv[] = {"/usr/bin/QuilbyMP3Player", "/my music/a.mp3", "", "tab\there", "plain"};
    const std::string line = rtl::BuildCommandLine(5, argv);
    // Only arguments that hold a space or tab, or are empty, get quotes; "plain" stays bare and
    // the program path is copied as given.
    EXPECT_EQ(line, "/usr/bin/QuilbyMP3Player \"/my music/a.mp3\" \"\" \"tab\there\" plain");
    EXPECT_EQ(rtl::ParamStr(line, 1), "/my music/a.mp3");
}

class FirstStart : public FormFixture {};

TEST_F(FirstStart, NoParameterLeavesTheListEmptyAndTheWindowIdle) {
    EXPECT_EQ(form->l1->Count(), 0);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player");
    EXPECT_FALSE(IsPaused);
}

TEST_F(FirstStart, FirstParameterIsAddedTickedWithoutMessageEvenWhenMissing) {
    // Only the first parameter is taken: second.mp3 never reaches the list, and the missing first
    // file is still added, ticked, with no message and no current entry.
    Recreate("QuilbyMP3Player \"/no such/fold er/x.mp3\" second.mp3");
    ASSERT_EQ(form->l1->Count(), 1);
    EXPECT_EQ(form->l1->Text(0), "/no such/fold er/x.mp3");
    EXPECT_TRUE(form->l1->Checked(0));
    EXPECT_EQ(form->l1->ItemIndex(), -1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FirstStart, BadParametersAreAddedAsGivenAndTheWindowComesUp) {
    const std::string longPath = "/" + std::string(3999, 'a');
    // The root, an existing folder, a path of 4000 bytes and bytes that are no UTF-8 each go into
    // the list exactly as written.
    for (const std::string& param : {std::string("/"), dir.path(), longPath, std::string("\xff\xfe\x80.mp3")}) {
        Recreate("QuilbyMP3Player " + param);
        ASSERT_EQ(form->l1->Count(), 1);
        EXPECT_EQ(form->l1->Text(0), param);
        form->Show();
        EXPECT_TRUE(form->Visible());
        EXPECT_FALSE(vcl::WidgetOf(form.get()) == nullptr);
        // Lets the shown window's queued events run before the next Recreate replaces the form.
        vcl::Application->ProcessMessages();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
