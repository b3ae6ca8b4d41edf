// Command lines as Windows writes them: a program path in double quotes, backslashes, drive
// letters and spaces, taken apart by the same rules as anywhere else.

#include <gtest/gtest.h>

#include "rtl/Params.h"

namespace {

TEST(WindowsCommandLine, QuotedProgramPathThenAFile) {
    const std::string line = R"("C:\Program Files\Quilby MP3 Player\QuilbyMP3Player.exe" "D:\My Music\a b.mp3")";
    EXPECT_EQ(rtl::ParamCount(line), 1);
    EXPECT_EQ(rtl::ParamStr(line, 0), R"(C:\Program Files\Quilby MP3 Player\QuilbyMP3Player.exe)");
    EXPECT_EQ(rtl::ParamStr(line, 1), R"(D:\My Music\a b.mp3)");
}

TEST(WindowsCommandLine, UncPathWithoutQuotes) {
    const std::string line = R"(QuilbyMP3Player.exe \\server\share\song.wav)";
    EXPECT_EQ(rtl::ParamCount(line), 1);
    EXPECT_EQ(rtl::ParamStr(line, 1), R"(\\server\share\song.wav)");
}

}  // namespace
