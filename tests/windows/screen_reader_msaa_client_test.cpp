// The real program as a screen reader sees it from a process of its own: the program started
// with a file, its window's controls asked for their objects across the processes
// (AccessibleObjectFromWindow, the objects marshalled by the system) and the events it tells
// heard out of context (SetWinEventHook), as a screen reader does. A command is a push button and
// a web label a link; pressing Play plays; a tick toggled is told; the Pause command's change to
// "Continue" and back is told once each, and its blinking not at all.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/windows/WideText.h"
#include "support/TempFolder.h"
#include "web/LinkTargets.h"

#include <windows.h>

#include <oleacc.h>

namespace {

using namespace std::chrono_literals;
constexpr auto kLimit = 20s;

VARIANT Child(LONG id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::string Narrow(BSTR text) {
    std::string narrow = text ? rtl::Narrow(std::wstring_view(text, SysStringLen(text))) : std::string();
    SysFreeString(text);
    return narrow;
}

// What a control's object says of itself, or of a child.
struct Seen {
    HWND window = nullptr;
    std::string name, description, action;
    LONG role = -1, state = 0, children = 0;
};

Seen Look(IAccessible* object, HWND window, LONG id = CHILDID_SELF) {
    Seen seen;
    seen.window = window;
    BSTR text = nullptr;
    object->get_accName(Child(id), &text);
    seen.name = Narrow(std::exchange(text, nullptr));
    object->get_accDescription(Child(id), &text);
    seen.description = Narrow(std::exchange(text, nullptr));
    object->get_accDefaultAction(Child(id), &text);
    seen.action = Narrow(std::exchange(text, nullptr));
    VARIANT number;
    VariantInit(&number);
    if (SUCCEEDED(object->get_accRole(Child(id), &number)) && number.vt == VT_I4) seen.role = number.lVal;
    VariantInit(&number);
    if (SUCCEEDED(object->get_accState(Child(id), &number)) && number.vt == VT_I4) seen.state = number.lVal;
    if (id == CHILDID_SELF) object->get_accChildCount(&seen.children);
    return seen;
}

// The control's object in the program's process.
IAccessible* ObjectOf(HWND window) {
    IAccessible* object = nullptr;
    AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    return object;
}

using Event = std::tuple<DWORD, HWND, LONG, LONG>;
std::vector<Event> heard;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT) heard.emplace_back(event, window, object, child);
}

std::wstring Folder() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// A second of silence, 8000 frames of 16-bit mono.
void WriteSong(const std::filesystem::path& file) {
    const auto put = [](std::ofstream& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xff));
    };
    std::ofstream out(file, std::ios::binary);
    const uint32_t data = 16000;
    out << "RIFF";
    put(out, 36 + data, 4);
    out << "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, 8000, 4);
    put(out, 16000, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out << "data";
    put(out, data, 4);
    out << std::string(data, '\0');
}

class ScreenReaderClient : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        song_ = folder_.path() / L"song.wav";
        WriteSong(song_);
        std::wstring line = L"\"" + Folder() + L"QuilbyMP3Player.exe\" \"" + song_.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program_))
            << GetLastError();
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Hear, program_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook_, nullptr);
        ASSERT_TRUE(Eventually([&] {
            window_ = FindWindowW(nullptr, L"Quilby MP3 Player");
            return window_ && IsWindowVisible(window_);
        }));
    }

    void TearDown() override {
        if (hook_) UnhookWinEvent(hook_);
        if (program_.hProcess) {
            if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(program_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(program_.hProcess, 1);
            CloseHandle(program_.hProcess);
            CloseHandle(program_.hThread);
        }
        CoUninitialize();
    }

    // Handles this process's messages, the events among them, until `done` or the limit.
    static bool Eventually(const std::function<bool()>& done) {
        for (const auto end = std::chrono::steady_clock::now() + kLimit; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        return true;
    }

    static void Wait(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        Eventually([&] { return std::chrono::steady_clock::now() > end; });
    }

    // The window's controls as the screen reader finds them, in the windows' order.
    std::vector<Seen> Controls() {
        std::vector<Seen> controls;
        for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            IAccessible* object = ObjectOf(child);
            if (!object) continue;
            controls.push_back(Look(object, child));
            object->Release();
        }
        return controls;
    }
    static Seen Find(const std::vector<Seen>& controls, LONG role, const std::string& name) {
        for (const Seen& control : controls)
            if (control.role == role && control.name == name) return control;
        return {};
    }
    static HRESULT DoDefaultAction(HWND window, LONG child = CHILDID_SELF) {
        IAccessible* object = ObjectOf(window);
        if (!object) return E_FAIL;
        const HRESULT done = object->accDoDefaultAction(Child(child));
        object->Release();
        return done;
    }
    static std::string TitleOf(HWND window) {
        std::wstring text(256, L'\0');
        text.resize(GetWindowTextW(window, text.data(), int(text.size())));
        return rtl::Narrow(text);
    }
    // The events of that type from that window heard so far.
    static std::vector<Event> Heard(DWORD type, HWND window) {
        std::vector<Event> found;
        for (const Event& event : heard)
            if (std::get<0>(event) == type && std::get<1>(event) == window) found.push_back(event);
        return found;
    }

    TempFolder folder_;
    std::filesystem::path song_;
    PROCESS_INFORMATION program_{};
    HWINEVENTHOOK hook_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(ScreenReaderClient, FindsTheCommandsPlaysAndHearsTheChanges) {
    const std::vector<Seen> controls = Controls();
    for (const char* command :
         {"Get Music...", "Load Playlist...", "Save Playlist...", "Select all", "Unselect All", "Move Up", "Move Down",
          "Remove", "Play", "Pause", "Stop", "Skip Next ->", "<- Skip Previous", "Search"}) {
        SCOPED_TRACE(command);
        const Seen button = Find(controls, ROLE_SYSTEM_PUSHBUTTON, command);
        EXPECT_EQ(button.action, "Press");
        EXPECT_TRUE(button.state & STATE_SYSTEM_FOCUSABLE);
    }
    const struct {
        std::string name, target;
    } links[] = {{"Burn your DVD's to CD!", web::kBurnLink},
                 {"Download unlimited MP3's", web::kDownloadLink},
                 {std::string("\xC2\xA9") + web::kFooterNotice, web::kFooterMail}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const Seen found = Find(controls, ROLE_SYSTEM_LINK, link.name);
        EXPECT_EQ(found.description, link.target);
        EXPECT_EQ(found.action, "Jump");
    }
    EXPECT_NE(Find(controls, ROLE_SYSTEM_TEXT, "Search text").window, nullptr);
    EXPECT_NE(Find(controls, ROLE_SYSTEM_PROGRESSBAR, "Position").window, nullptr);
    const Seen list = Find(controls, ROLE_SYSTEM_LIST, "Playlist");
    ASSERT_EQ(list.children, 1);
    IAccessible* listObject = ObjectOf(list.window);
    ASSERT_NE(listObject, nullptr);
    const Seen entry = Look(listObject, list.window, 1);
    EXPECT_EQ(entry.role, ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(entry.name, rtl::Narrow(song_.wstring()));
    EXPECT_TRUE(entry.state & STATE_SYSTEM_CHECKED);

    // The entry's toggle: its only tick is taken away and given back at once, each told.
    EXPECT_EQ(listObject->accDoDefaultAction(Child(1)), S_OK);
    EXPECT_TRUE(Eventually([&] { return Heard(EVENT_OBJECT_STATECHANGE, list.window).size() >= 2; }));
    EXPECT_TRUE(Look(listObject, list.window, 1).state & STATE_SYSTEM_CHECKED);
    listObject->Release();

    // Play plays: the window's title names the file.
    EXPECT_EQ(DoDefaultAction(Find(controls, ROLE_SYSTEM_PUSHBUTTON, "Play").window), S_OK);
    EXPECT_TRUE(Eventually([&] { return TitleOf(window_).find("song.wav") != std::string::npos; })) << TitleOf(window_);

    // Pause: "Continue" is told once, and while the command blinks nothing more; Continue:
    // "Pause" is told once.
    // (The caption that the window gave the command as it was made was told then.)
    const HWND pause = Find(controls, ROLE_SYSTEM_PUSHBUTTON, "Pause").window;
    const std::size_t before = Heard(EVENT_OBJECT_NAMECHANGE, pause).size();
    EXPECT_EQ(DoDefaultAction(pause), S_OK);
    EXPECT_TRUE(Eventually([&] { return Heard(EVENT_OBJECT_NAMECHANGE, pause).size() > before; }));
    IAccessible* pauseObject = ObjectOf(pause);
    ASSERT_NE(pauseObject, nullptr);
    EXPECT_EQ(Look(pauseObject, pause).name, "Continue");
    Wait(2s);  // the blink's period is 750 ms
    EXPECT_EQ(Heard(EVENT_OBJECT_NAMECHANGE, pause).size(), before + 1);
    EXPECT_EQ(pauseObject->accDoDefaultAction(Child(CHILDID_SELF)), S_OK);
    EXPECT_TRUE(Eventually([&] { return Heard(EVENT_OBJECT_NAMECHANGE, pause).size() >= before + 2; }));
    EXPECT_EQ(Look(pauseObject, pause).name, "Pause");
    pauseObject->Release();
    Wait(1s);  // nothing more comes
    EXPECT_EQ(Heard(EVENT_OBJECT_NAMECHANGE, pause).size(), before + 2);
}

}  // namespace
