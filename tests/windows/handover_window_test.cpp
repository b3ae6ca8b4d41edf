// The hand-over between two real processes under the system: the first copy's hidden window
// takes the second copy's command line and working folder; the second ends, or runs on its
// own when the first refuses, is held up, or has no window.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <vector>

#include "handover/windows/WindowGuard.h"
#include "rtl/FilePath.h"
#include "rtl/windows/WideText.h"
#include "support/TempFolder.h"

namespace {

using handover::Message;
using handover::WindowGuard;

constexpr wchar_t kSecondCopy[] = L"--second-copy";
// Exit codes of the second copy: this plus its outcome.
constexpr DWORD kOutcomeBase = 10;

std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path;
}

struct SecondCopy {
    std::wstring commandLine;
    DWORD exitCode = 0;
};

// Starts this program as a second copy in `folder` and runs the window's message loop
// until it has ended.
SecondCopy RunSecondCopy(const std::wstring& arguments, const std::wstring& folder) {
    SecondCopy copy;
    copy.commandLine = L"\"" + ThisProgram() + L"\" " + kSecondCopy + L" " + arguments;
    std::wstring line = copy.commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the second copy: " << GetLastError();
        return copy;
    }
    CloseHandle(process.hThread);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the second copy did not end";
            TerminateProcess(process.hProcess, 1);
            break;
        }
    }
    GetExitCodeProcess(process.hProcess, &copy.exitCode);
    CloseHandle(process.hProcess);
    return copy;
}

DWORD Code(WindowGuard::Outcome outcome) { return kOutcomeBase + DWORD(outcome); }

class HandOver : public ::testing::Test {
protected:
    // The first copy, in this process; it records what it is handed.
    void StartFirst(bool accept = true) {
        ASSERT_EQ(guard.Start({"first", "", {}},
                              [this, accept](const Message& message) {
                                  received.push_back(message);
                                  return accept;
                              }),
                  WindowGuard::Outcome::First);
        ASSERT_TRUE(IsWindow(guard.Window()));
    }

    TempFolder folder;
    WindowGuard guard;
    std::vector<Message> received;
};

TEST_F(HandOver, TheSecondCopyHandsOverItsWholeCommandLineAndFolderAndEnds) {
    StartFirst();
    // The hidden window is the one a later copy looks for, and is never shown.
    EXPECT_EQ(FindWindowW(L"TInstanceManager", L"Unique application name"), guard.Window());
    EXPECT_FALSE(IsWindowVisible(guard.Window()));
    const SecondCopy copy =
        RunSecondCopy(L"\"D:\\My Music\\M\u00f6tley Cr\u00fce \u97f3.mp3\"", folder.path().wstring());
    EXPECT_EQ(copy.exitCode, Code(WindowGuard::Outcome::HandedOver));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].commandLine, rtl::Narrow(copy.commandLine));
    EXPECT_EQ(received[0].workingDir, rtl::Narrow(folder.path().wstring()));
}

TEST_F(HandOver, ARefusedHandOverLeavesTheSecondCopyToRunOnItsOwn) {
    StartFirst(false);
    EXPECT_EQ(RunSecondCopy(L"a.mp3", folder.path().wstring()).exitCode, Code(WindowGuard::Outcome::Alone));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HandOver, ACopyThatFindsTheStartHeldUpForFiveSecondsGivesUp) {
    StartFirst();
    // As while another copy is starting: the mutex is owned.
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Unique application name");
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(RunSecondCopy(L"a.mp3", folder.path().wstring()).exitCode, Code(WindowGuard::Outcome::Busy));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_TRUE(received.empty());
}

TEST_F(HandOver, ACopyThatFindsNoWindowTakesTheHandOversOver) {
    StartFirst();
    // The running copy is ending: its window is gone, its mutex still open.
    guard.Stop();
    EXPECT_EQ(RunSecondCopy(L"a.mp3", folder.path().wstring()).exitCode, Code(WindowGuard::Outcome::First));
    EXPECT_TRUE(received.empty());
}

TEST(HandOverMessage, BodiesAndBareCommandLinesAreTakenMalformedOnesRefused) {
    const Message sent{R"("C:\Q\QuilbyMP3Player.exe" "a b.mp3")", R"(C:\Users\me\Music)", {}};
    const std::string body = handover::EncodeBody(sent);
    const auto taken = WindowGuard::Decode(body.data(), body.size());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->commandLine, sent.commandLine);
    EXPECT_EQ(taken->workingDir, sent.workingDir);
    const std::string bare = R"(player "x.mp3")";
    const auto bareTaken = WindowGuard::Decode(bare.data(), bare.size());
    ASSERT_TRUE(bareTaken);
    EXPECT_EQ(bareTaken->commandLine, bare);
    EXPECT_EQ(bareTaken->workingDir, "");
    for (const std::string& bad : {std::string("player\0Music", 12), std::string("player\0a\0\0", 10)})
        EXPECT_FALSE(WindowGuard::Decode(bad.data(), bad.size())) << bad.size();
    for (const std::string& good : {std::string("p\0\\\\server\\share", 16), std::string("p\0D:/x", 6)})
        EXPECT_TRUE(WindowGuard::Decode(good.data(), good.size())) << good.size();
}

TEST(HandOverPaths, AFileIsTakenAsSeenFromTheSecondCopysFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* taken;
    };
    for (const Case& c :
         {Case{"a.mp3", R"(C:\Music)", R"(C:\Music\a.mp3)"}, Case{R"(.\.\a.mp3)", R"(C:\Music\)", R"(C:\Music\a.mp3)"},
          Case{R"(sub\a.mp3)", R"(\\server\share\Music)", R"(\\server\share\Music\sub\a.mp3)"},
          Case{R"(\Other\a.mp3)", R"(D:\Music)", R"(D:\Other\a.mp3)"},
          Case{R"(\Other\a.mp3)", R"(\\server\share\Music)", R"(\\server\share\Other\a.mp3)"},
          Case{R"(E:\a.mp3)", R"(D:\Music)", R"(E:\a.mp3)"}, Case{"E:a.mp3", R"(D:\Music)", "E:a.mp3"},
          Case{"a.mp3", "", "a.mp3"}}) {
        EXPECT_EQ(rtl::AbsolutePath(c.path, c.folder), c.taken) << c.path << " in " << c.folder;
    }
}

}  // namespace

// As a second copy, the program runs only the guard's start and tells its outcome.
int main(int argc, char** argv) {
    int wideCount = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    if (wideCount > 1 && std::wstring(wide[1]) == kSecondCopy) {
        std::wstring dir(MAX_PATH, L'\0');
        dir.resize(GetCurrentDirectoryW(DWORD(dir.size()), dir.data()));
        WindowGuard guard;
        const auto outcome = guard.Start({rtl::Narrow(GetCommandLineW()), rtl::Narrow(dir), {}}, nullptr);
        return int(Code(outcome));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
