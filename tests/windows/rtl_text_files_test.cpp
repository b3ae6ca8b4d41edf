// The text files on Windows: the system's own error codes and their wording, saves that
// replace the old file in one step or leave it alone, and names with any characters.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "rtl/FilePath.h"
#include "rtl/FileTests.h"
#include "rtl/TextReader.h"
#include "rtl/TextWriter.h"
#include "rtl/windows/WideText.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so the "\r\n" endings a save writes are compared exactly as they
// lie on disk.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before the next line of a test touches it.
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Reads lines until Eof; a line that ReadLine refuses with an empty result is kept as "<too
// long>", so the test sees it in the list instead of the loop stopping.
std::vector<std::string> ReadAll(const std::string& path) {
    rtl::TTextReader reader(path);
    std::vector<std::string> lines;
    while (!reader.Eof()) lines.push_back(reader.ReadLine().value_or("<too long>"));
    reader.Close();
    return lines;
}

// Commit is what puts the new file in place; a writer dropped without it leaves the old file, as
// the test of an unfinished save shows.
void Save(const std::string& path, const std::vector<std::string>& lines) {
    rtl::TTextWriter writer(path);
    for (const auto& line : lines) writer.WriteLine(line);
    writer.Commit();
}

// The files in the folder, so that a test sees that no new file was left behind. (Wine's
// own replace leaves a file "r*.tmp" of its own behind when it fails; Windows does not.)
std::vector<std::wstring> Names(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::wstring name = entry.path().filename().wstring();
        // "read-only.qpl" starts with "r" but ends in ".qpl", so it is still counted; only names
        // of the "r*.tmp" form are left out.
        if (!(name.starts_with(L"r") && name.ends_with(L".tmp"))) names.push_back(name);
    }
    return names;
}

struct Failure {
    int code;
    std::string message;
};

// Only rtl::EInOutError is caught and turned into its code and text; any other exception goes on
// to the test, and no exception at all gives code 0, which never matches an expected code.
template <typename Action>
Failure FailureOf(Action action) {
    try {
        action();
    } catch (const rtl::EInOutError& error) {
        return {error.ErrorCode, error.what()};
    }
    return {0, "no error"};
}

void ExpectFailure(const Failure& failure, int code, const std::string& message) {
    EXPECT_EQ(failure.code, code);
    EXPECT_EQ(failure.message, message);
}

class TextFiles : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(TextFiles, OpeningFailsWithTheSystemsCodes) {
    fs::create_directory(folder.path() / L"folder");
    const std::string missingFile = folder / L"missing.qpl";
    const std::string missingFolder = folder / L"no folder\\list.qpl";
    const std::string aFolder = folder / L"folder";
    // 2, 3 and 5 are the system's codes for a missing file, a missing path and denied access; the
    // texts are the library's wording for those codes.
    ExpectFailure(FailureOf([&] { rtl::TTextReader reader(missingFile); }), 2, "File not found");
    ExpectFailure(FailureOf([&] { rtl::TTextReader reader(missingFolder); }), 3, "Invalid filename");
    ExpectFailure(FailureOf([&] { rtl::TTextReader reader(aFolder); }), 5, "File access denied");
    // Bytes that are no UTF-8 name no file the system can hold.
    ExpectFailure(FailureOf([&] { rtl::TTextReader reader(folder / L"x" + "\xff.qpl"); }), 123, "I/O error 123");
    // A device would make reading wait for someone to type.
    ExpectFailure(FailureOf([] { rtl::TTextReader reader("NUL"); }), 5, "File access denied");
}

TEST_F(TextFiles, SavingFailsWithTheSystemsCodesAndLeavesNothingBehind) {
    fs::create_directory(folder.path() / L"folder");
    const std::string readOnly = folder / L"read-only.qpl";
    Put(readOnly, "old\r\n");
    // The read-only mark makes the replace itself be refused, which must leave the old bytes
    // untouched.
    SetFileAttributesW(rtl::Widen(readOnly)->c_str(), FILE_ATTRIBUTE_READONLY);
    ExpectFailure(FailureOf([&] { Save(folder / L"no folder\\list.qpl", {"a"}); }), 3, "Invalid filename");
    ExpectFailure(FailureOf([&] { Save(folder / L"folder", {"a"}); }), 5, "File access denied");
    ExpectFailure(FailureOf([&] { Save(readOnly, {"a"}); }), 5, "File access denied");
    EXPECT_EQ(Contents(rtl::Widen(readOnly).value()), "old\r\n");
    SetFileAttributesW(rtl::Widen(readOnly)->c_str(), FILE_ATTRIBUTE_NORMAL);
    // The two names are "folder" and "read-only.qpl": none of the three refused saves left a file
    // of its own beside them.
    EXPECT_EQ(Names(folder.path()).size(), 2u);
}

TEST_F(TextFiles, ASaveReplacesTheOldFileWhole) {
    const std::string path = folder / L"list.qpl";
    Put(rtl::Widen(path).value(), "old line\r\n");
    // The file is hidden before the save, so the later check shows that the attribute survives the
    // replace.
    SetFileAttributesW(rtl::Widen(path)->c_str(), FILE_ATTRIBUTE_HIDDEN);
    Save(path, {"C:\\Music\\a.mp3", "", "D:\\b.wav"});
    // Every line ends in "\r\n", the last and the empty one included, so an empty line is just
    // "\r\n".
    EXPECT_EQ(Contents(rtl::Widen(path).value()), "C:\\Music\\a.mp3\r\n\r\nD:\\b.wav\r\n");
    // The replace keeps what belongs to the file itself.
    EXPECT_TRUE(GetFileAttributesW(rtl::Widen(path)->c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Names(folder.path()), std::vector<std::wstring>{L"list.qpl"});
}

TEST_F(TextFiles, AnUnfinishedOrRefusedSaveLeavesTheOldFileAsItWas) {
    const std::string path = folder / L"list.qpl";
    Put(rtl::Widen(path).value(), "old line\r\n");
    {
        rtl::TTextWriter writer(path);
        // The writer leaves scope here without Commit.
        writer.WriteLine("new line");
    }
    EXPECT_EQ(Contents(rtl::Widen(path).value()), "old line\r\n");
    // Another program holds the file open and lets nobody delete or rename it.
    const HANDLE held = CreateFileW(rtl::Widen(path)->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle lacks FILE_SHARE_DELETE, so the save cannot remove or rename the old file; only a
    // nonzero code is required, not which one.
    const Failure failure = FailureOf([&] { Save(path, {"new line"}); });
    CloseHandle(held);
    EXPECT_NE(failure.code, 0);
    EXPECT_EQ(Contents(rtl::Widen(path).value()), "old line\r\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::wstring>{L"list.qpl"});
}

TEST_F(TextFiles, NamesWithAnyCharactersAndLongPathsRoundTrip) {
    // Latin, Cyrillic, CJK and a character beyond the basic plane. (A lone surrogate, which
    // Windows names may hold, round-trips through the conversions; Wine's files cannot hold it.)
    const std::vector<std::wstring> names = {L"M\u00f6tley Cr\u00fce.qpl", L"\u041f\u0435\u0441\u043d\u0438.qpl",
                                             L"\u97f3\u697d.qpl", L"\U0001F3B5 list.qpl"};
    for (const auto& name : names) {
        const std::string path = folder / name;
        SCOPED_TRACE(path);
        // The file's first line is its own path, so the same non-ASCII text is checked both as a
        // name and as content.
        Save(path, {path, "\u00fc"});
        EXPECT_TRUE(fs::exists(folder.path() / name)) << rtl::Narrow(name);
        EXPECT_TRUE(rtl::FileExists(path));
        EXPECT_EQ(ReadAll(path), (std::vector<std::string>{path, "\u00fc"}));
    }
    fs::path deep = folder.path();
    while (deep.wstring().size() < 300) deep /= L"a folder with a long name \u00e9";
    fs::create_directories(deep);
    const std::string longPath = rtl::Narrow((deep / L"list.qpl").wstring());
    SCOPED_TRACE(longPath);
    Save(longPath, {"far down"});
    EXPECT_TRUE(rtl::FileExists(longPath));
    EXPECT_EQ(ReadAll(longPath), std::vector<std::string>{"far down"});
}

TEST_F(TextFiles, AFileExistsWhenItIsNoFolder) {
    fs::create_directory(folder.path() / L"folder.mp3");
    Put(folder.path() / L"song.mp3", "x");
    EXPECT_TRUE(rtl::FileExists(folder / L"song.mp3"));
    EXPECT_FALSE(rtl::FileExists(folder / L"folder.mp3"));
    EXPECT_FALSE(rtl::FileExists(folder / L"missing.mp3"));
    // The empty name and "\xff", which is not UTF-8, both count as no file rather than raising an
    // error.
    EXPECT_FALSE(rtl::FileExists(""));
    EXPECT_FALSE(rtl::FileExists("\xff"));
}

TEST(WindowsPaths, PartsAreFoundAtEverySeparator) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
    };
    // "C:\\My.Music\\song" has a dot only in a folder name, so it has no extension; "C:c.mid"
    // takes its name after the drive's colon.
    for (const Case& c : {Case{"C:\\Music\\a.mp3", "a.mp3", ".mp3"}, Case{"C:\\My.Music\\song", "song", ""},
                          Case{"C:/Music/b.wav", "b.wav", ".wav"}, Case{"C:c.mid", "c.mid", ".mid"},
                          Case{"\\\\server\\share\\d.rmi", "d.rmi", ".rmi"}}) {
        EXPECT_EQ(rtl::ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(rtl::ExtractFileExt(c.path), c.ext) << c.path;
    }
}

TEST(WideText, EveryNameTheSystemCanHoldRoundTrips) {
    // The last two texts hold lone surrogates, which standard UTF-8 cannot carry, yet Narrow then
    // Widen must give them back unchanged.
    for (const std::wstring& text : {std::wstring(L"plain"), std::wstring(L"\u00fc\u20ac\U0001F3B5"),
                                     std::wstring(L"lone \xDC00 low"), std::wstring(L"lone high \xD800")}) {
        EXPECT_EQ(rtl::Widen(rtl::Narrow(text)), text);
    }
    // U+00FC needs two bytes in UTF-8, C3 then BC.
    EXPECT_EQ(rtl::Narrow(L"\u00fc"), "\xc3\xbc");
    EXPECT_FALSE(rtl::Widen("\xc3"));              // cut short
    EXPECT_FALSE(rtl::Widen("\xc0\xaf"));          // overlong
    EXPECT_FALSE(rtl::Widen("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    // Unlike Widen, WidenShown does not fail on a bad byte but shows it as U+FFFD.
    EXPECT_EQ(rtl::WidenShown("a\xff"), L"a\uFFFD");
}

}  // namespace
