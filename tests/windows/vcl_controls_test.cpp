// The platform layer over the Windows API, driven by the window messages a user's mouse and
// keys send: the window's frame and place, the check list's events, the labels' clicks, hover
// and keys, the progress bar's colour, timers, notices, the media keys, and the error report
// that keeps every exception inside the message loop.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Services.h"
#include "vcl/Application.h"
#include "vcl/CheckListBox.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/NoticeWatch.h"
#include "vcl/ProgressBar.h"
#include "vcl/StaticText.h"
#include "vcl/Timer.h"

// After the layer's headers: the system's macros name some of the same colour functions.
#include <windows.h>

#include <commctrl.h>

namespace {

using Clock = std::chrono::steady_clock;

// Casts the layer's opaque handle to an HWND so the tests can call the Windows API directly on the
// window behind a control or a form.
HWND Hwnd(const vcl::TControl* control) { return reinterpret_cast<HWND>(control->Handle()); }
HWND Hwnd(const vcl::TForm* form) { return reinterpret_cast<HWND>(form->Handle()); }

// Handles the window messages that are waiting, or waits up to `ms` for `done`.
template <class Done>
bool PumpUntil(Done done, int ms) {
    // The check on `done` comes before any wait, so a condition that already holds returns true at
    // once. Each round waits at most 10 ms for input, then lets the application dispatch what is
    // queued, so timers and notices run on this thread. With a condition that never holds, it
    // simply pumps for `ms` milliseconds and returns false.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        vcl::Application->ProcessMessages();
    }
    return true;
}

// MAKELPARAM puts x in the low word and y in the high word, as the mouse messages expect; the
// point is in the receiving window's client coordinates.
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

class WindowsLayer : public ::testing::Test {
protected:
    // The application is built once for the whole suite. Its argument storage is static so it
    // outlives this call. The title set here is the caption the error-report test expects on its
    // message box.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "vcl_controls_test";
        static char* argv[] = {name, nullptr};
        static vcl::TApplication application(argc, argv);
        application.Title = "Quilby MP3 Player";
    }
    // Each test gets a fresh 465 by 567 form at 207,69, and that form is the main form.
    void SetUp() override {
        form = std::make_unique<vcl::TForm>();
        form->SetBounds(207, 69, 465, 567);
        vcl::Application->MainForm = form.get();
    }
    void TearDown() override {
        // MainForm is cleared before the form is destroyed, so the application never points at a
        // freed form.
        vcl::Application->MainForm = nullptr;
        form.reset();
    }

    // Records each message box raised during a test; the tests read its text, caption and icon.
    MessageBoxRecorder boxes;
    std::unique_ptr<vcl::TForm> form;
};

TEST_F(WindowsLayer, TheWindowHasItsFixedFrameAtItsPlace) {
    form->SetCaption("Quilby MP3 Player: Playing:  Überall.mp3");
    form->Show();
    HWND window = Hwnd(form.get());
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    // SetBounds gives the client area, not the frame: the client is 465 by 567, while the frame's
    // top left corner is at 207,69.
    EXPECT_EQ(client.right - client.left, 465);
    EXPECT_EQ(client.bottom - client.top, 567);
    EXPECT_EQ(frame.left, 207);
    EXPECT_EQ(frame.top, 69);
    // A fixed frame keeps the system menu and minimize box but has no maximize box and no sizing
    // border.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player: Playing:  Überall.mp3");
    wchar_t title[100];
    GetWindowTextW(window, title, 100);
    // The UTF-8 caption reaches the window as wide text, with the non-ASCII letter intact.
    EXPECT_STREQ(title, L"Quilby MP3 Player: Playing:  \u00dcberall.mp3");
}

TEST_F(WindowsLayer, CloseEndsTheMessageLoopAndMinimizeAndRestoreComeBack) {
    form->Show();
    form->Minimize();
    EXPECT_TRUE(form->Minimized());
    vcl::Application->Restore();
    EXPECT_FALSE(form->Minimized());
    EXPECT_TRUE(form->Visible());
    // Closing the main form hides it and queues WM_QUIT.
    form->Close();
    EXPECT_FALSE(form->Visible());
    MSG quit;
    // PM_REMOVE takes the quit message off the queue, so a later test's pump does not meet it.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

class ListEvents : public WindowsLayer {
protected:
    void SetUp() override {
        WindowsLayer::SetUp();
        list = form->Own<vcl::TCheckListBox>(form.get());
        list->SetBounds(0, 0, 465, 377);
        for (const char* text : {"alpha", "beta", "gamma", "delta"}) list->Add(text);
        // Each handler records ItemIndex at the moment it fires, so the vectors show which entry
        // was current for every OnClick and OnClickCheck.
        list->OnClick = [this](vcl::TObject*) { clicks.push_back(list->ItemIndex()); };
        list->OnClickCheck = [this](vcl::TObject*) { toggles.push_back(list->ItemIndex()); };
    }
    // A point on entry `row`: in its box, or on its text.
    POINT Entry(int row, bool box) {
        // The row's bounds come from the list view. A point 6 pixels in from the left falls in the
        // check-box image, and 60 pixels in falls on the text, both at the row's vertical middle.
        RECT item{};
        ListView_GetItemRect(Hwnd(list), row, &item, LVIR_BOUNDS);
        return {box ? item.left + 6 : item.left + 60, (item.top + item.bottom) / 2};
    }
    void Click(POINT at, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        // SendMessageW calls the window procedure directly, so the handlers have run before Click
        // returns. MK_LBUTTON is set only for a left press.
        SendMessageW(Hwnd(list), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : 0, At(at));
        SendMessageW(Hwnd(list), up, 0, At(at));
    }
    void Key(WPARAM key) {
        SendMessageW(Hwnd(list), WM_KEYDOWN, key, 1);
        // The release's lParam sets bit 30 (the key was down) and bit 31 (it is being released),
        // as a real key-up does.
        SendMessageW(Hwnd(list), WM_KEYUP, key, 1 | (3u << 30));
    }

    vcl::TCheckListBox* list = nullptr;
    std::vector<int> clicks, toggles;
};

TEST_F(ListEvents, ProgramChangesFireNothing) {
    list->SetItemIndex(2);
    list->SetChecked(1, true);
    list->Move(0, 3);
    list->Delete(0);
    list->Add("epsilon");
    list->Clear();
    // No change made by the program raises an event, not even Clear.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(toggles.empty());
}

TEST_F(ListEvents, ClickOnTextMakesCurrentAndClickInTheBoxToggles) {
    Click(Entry(2, false));
    EXPECT_EQ(clicks, std::vector<int>{2});
    EXPECT_TRUE(toggles.empty());
    EXPECT_FALSE(list->Checked(2));
    Click(Entry(1, true));
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
    EXPECT_EQ(toggles, std::vector<int>{1});
    EXPECT_TRUE(list->Checked(1));
    // List-view state image 2 is the checked box, so the tick shows in the view as well as in
    // Checked.
    EXPECT_EQ(ListView_GetItemState(Hwnd(list), 1, LVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
}

TEST_F(ListEvents, RightClickAndClickBelowTheEntriesDoNothing) {
    Click(Entry(1, true), WM_RBUTTONDOWN, WM_RBUTTONUP);
    // The list is 377 pixels high, so y = 370 is inside it but below the four rows. The
    // right-click on a box changes nothing either, and no entry becomes current.
    Click({40, 370});
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(toggles.empty());
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListEvents, KeysMoveAndSpaceToggles) {
    list->SetItemIndex(0);
    Key(VK_DOWN);
    Key(VK_END);
    Key(VK_HOME);
    // Starting at entry 0: Down goes to 1, End goes to the last entry (3), and Home goes back to
    // 0. Each move fires OnClick with the new index.
    EXPECT_EQ(clicks, (std::vector<int>{1, 3, 0}));
    Key(VK_UP);  // already at the top: no move, no event
    EXPECT_EQ(clicks.size(), 3u);
    Key(VK_SPACE);
    // Space toggles the current entry and reports it through OnClickCheck.
    EXPECT_EQ(toggles, std::vector<int>{0});
    EXPECT_TRUE(list->Checked(0));
}

// What the view shows follows the entries: texts, ticks and the current entry through moves and removals.
TEST_F(ListEvents, TheViewShowsTheEntriesAsTheyAre) {
    list->Add("Überall – ünïcode.mp3");
    list->SetChecked(4, true);
    list->SetItemIndex(1);
    list->Move(1, 3);  // beta goes below delta and stays current
    EXPECT_EQ(list->ItemIndex(), 3);
    list->Delete(0);  // alpha goes: beta is entry 2 now
    EXPECT_EQ(list->ItemIndex(), 2);
    HWND view = Hwnd(list);
    // The ticked fifth entry, first at index 4, is at index 3 once alpha is removed.
    ASSERT_EQ(ListView_GetItemCount(view), 4);
    const wchar_t* shown[] = {L"gamma", L"delta", L"beta", L"\u00dcberall \u2013 \u00fcn\u00efcode.mp3"};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[100] = {};
        ListView_GetItemText(view, i, 0, text, 100);
        EXPECT_STREQ(text, shown[i]) << i;
    }
    // The view's selected row matches ItemIndex, and setting -1 clears the selection in the view
    // as well.
    EXPECT_EQ(ListView_GetNextItem(view, -1, LVNI_SELECTED), 2);
    EXPECT_EQ(ListView_GetItemState(view, 3, LVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
    list->SetItemIndex(-1);
    EXPECT_EQ(ListView_GetNextItem(view, -1, LVNI_SELECTED), -1);
}

class LabelEvents : public WindowsLayer {
protected:
    void SetUp() override {
        WindowsLayer::SetUp();
        label = form->Own<vcl::TStaticText>(form.get());
        label->SetBounds(8, 392, 61, 17);
        label->SetCaption("Get Music...");
        label->OnClick = [this](vcl::TObject*) { events.push_back("click"); };
        label->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            events.push_back("down");
        };
        label->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            events.push_back("up");
        };
    }
    // Points are in the label's client coordinates.
    void Send(UINT message, WPARAM wParam, POINT at) { SendMessageW(Hwnd(label), message, wParam, At(at)); }

    vcl::TStaticText* label = nullptr;
    std::vector<std::string> events;
};

TEST_F(LabelEvents, PressAndReleaseOverTheLabelClickBetweenDownAndUp) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {5, 5});
    Send(WM_LBUTTONUP, 0, {5, 5});
    // The click comes between the press and the release handlers, not after the release.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up"}));
}

TEST_F(LabelEvents, AReleaseOutsideOrAnotherButtonDoesNotClick) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {5, 5});
    Send(WM_LBUTTONUP, 0, {200, 5});
    Send(WM_RBUTTONDOWN, MK_RBUTTON, {5, 5});
    Send(WM_RBUTTONUP, 0, {5, 5});
    // Pressing and releasing still report down and up, but only a left release over the label
    // clicks. No mouse capture is left behind.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "down", "up"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(LabelEvents, SpaceAndEnterClickAFocusedTabStopOnce) {
    label->SetTabStop(true);
    EXPECT_TRUE(GetWindowLongW(Hwnd(label), GWL_STYLE) & WS_TABSTOP);
    MSG space{};
    space.hwnd = Hwnd(label);
    space.message = WM_KEYDOWN;
    space.wParam = VK_SPACE;
    // WM_GETDLGCODE answers DLGC_WANTMESSAGE for space, so dialog navigation passes the key to the
    // label instead of handling it.
    EXPECT_EQ(SendMessageW(Hwnd(label), WM_GETDLGCODE, VK_SPACE, LPARAM(&space)), DLGC_WANTMESSAGE);
    SendMessageW(Hwnd(label), WM_KEYDOWN, VK_SPACE, 1);
    SendMessageW(Hwnd(label), WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));  // held: the key repeats
    SendMessageW(Hwnd(label), WM_KEYDOWN, VK_RETURN, 1);
    // The repeated key-down has bit 30 set and is ignored, so one space press and one Enter press
    // give two clicks.
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click"}));
}

TEST_F(LabelEvents, ItSizesItselfToItsTextAndFollowsThePointer) {
    const int width = label->Width();
    label->SetCaption("Get Music... and more");
    EXPECT_GT(label->Width(), width);
    EXPECT_FALSE(label->MouseOver());
    // Hover is set by a mouse move and cleared only by WM_MOUSELEAVE.
    Send(WM_MOUSEMOVE, 0, {3, 3});
    EXPECT_TRUE(label->MouseOver());
    SendMessageW(Hwnd(label), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(label->MouseOver());
}

// An exception from a handler run by a window message is the standard error report, and the
// message loop goes on.
TEST_F(LabelEvents, AnErrorInAHandlerIsReportedInsideTheMessageLoop) {
    label->OnClick = [](vcl::TObject*) { throw std::runtime_error("File not found"); };
    Send(WM_LBUTTONDOWN, MK_LBUTTON, {5, 5});
    Send(WM_LBUTTONUP, 0, {5, 5});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The report adds a full stop to the exception's message, uses the application title as its
    // caption and shows the stop icon. The mouse-up handler still runs after the throw, so events
    // holds down and up but no click.
    EXPECT_EQ(boxes.boxes[0].text, "File not found.");
    EXPECT_EQ(boxes.boxes[0].caption, "Quilby MP3 Player");
    EXPECT_EQ(boxes.boxes[0].icon, vcl::TMsgIcon::Stop);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

TEST_F(WindowsLayer, TheProgressBarHasItsColourAndNoBusyRange) {
    auto* bar = form->Own<vcl::TProgressBar>(form.get());
    bar->SetBarColor(vcl::clRed);
    // A COLORREF keeps red in its low byte, so red reads back as 255.
    EXPECT_EQ(SendMessageW(Hwnd(bar), PBM_GETBARCOLOR, 0, 0), 255);
    bar->SetMax(0);
    EXPECT_EQ(SendMessageW(Hwnd(bar), PBM_GETPOS, 0, 0), 0);
    // 180000 does not fit the 16-bit limits of PBM_SETRANGE, so reading it back checks that the
    // full 32-bit range was set.
    bar->SetMax(180000);
    bar->SetPosition(90000);
    EXPECT_EQ(SendMessageW(Hwnd(bar), PBM_GETRANGE, FALSE, 0), 180000);
    EXPECT_EQ(SendMessageW(Hwnd(bar), PBM_GETPOS, 0, 0), 90000);
}

TEST_F(WindowsLayer, TheEditBoxKeepsItsTextAcrossTheWideApi) {
    auto* edit = form->Own<vcl::TEdit>(form.get());
    edit->SetText("Mötley Crüe");
    wchar_t text[50];
    GetWindowTextW(Hwnd(edit), text, 50);
    EXPECT_STREQ(text, L"M\u00f6tley Cr\u00fce");
    SetWindowTextW(Hwnd(edit), L"Bj\u00f6rk");
    // Text set through the wide API reads back as UTF-8 from Text.
    EXPECT_EQ(edit->Text(), "Björk");
}

// Enabling a timer starts a full interval: a tick never comes sooner after it.
TEST_F(WindowsLayer, ATimerTicksAFullIntervalAfterItIsEnabled) {
    vcl::TTimer timer;
    // The timer is disabled before the interval is set, so no tick is scheduled with a partial
    // setting.
    timer.SetEnabled(false);
    timer.SetInterval(200);
    Clock::time_point tick{};
    timer.OnTimer = [&](vcl::TObject*) { tick = Clock::now(); };
    timer.SetEnabled(true);
    // This first run lasts 120 ms, less than the 200 ms interval. If re-enabling did not restart
    // the count, a tick could come about 80 ms after enabling. The 190 ms bound leaves 10 ms for
    // timer slack.
    PumpUntil([] { return false; }, 120);
    timer.SetEnabled(false);
    tick = {};
    const auto enabled = Clock::now();
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return tick != Clock::time_point{}; }, 5000));
    EXPECT_GE(tick - enabled, std::chrono::milliseconds(190));
}

// A notice signalled on another thread runs its handler on this one, again while it stands.
TEST_F(WindowsLayer, ANoticeRunsItsHandlerWhileItStands) {
    // A manual-reset event stays signalled until reset, so the watch keeps running the handler
    // until the third run resets it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int runs = 0;
    const DWORD uiThread = GetCurrentThreadId();
    bool onUiThread = true;
    vcl::TNoticeWatch watch(reinterpret_cast<std::intptr_t>(event), [&] {
        onUiThread = onUiThread && GetCurrentThreadId() == uiThread;
        if (++runs == 3) ResetEvent(event);
    });
    // The thread is joined before pumping, so the event is already signalled when the watch is
    // first checked.
    std::thread([event] { SetEvent(event); }).join();
    ASSERT_TRUE(PumpUntil([&] { return runs == 3; }, 5000));
    // Pumping another 100 ms checks that no fourth run follows the reset.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(onUiThread);
    CloseHandle(event);
}

// One message to send, with the key it should report.
struct MediaKeyCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    vcl::TMediaKey key;
};

// The keys come as commands while the window is active, or as global hot keys.
TEST_F(WindowsLayer, TheMediaKeysReachTheWindow) {
    std::vector<vcl::TMediaKey> keys;
    form->OnMediaKey = [&](vcl::TMediaKey key) { keys.push_back(key); };
    // A WM_APPCOMMAND carries its command in the high word of lParam. Hot key ids 1 and 3 stand
    // for play/pause and next.
    const MediaKeyCase cases[] = {
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_PLAY_PAUSE), vcl::TMediaKey::mkPlayPause},
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_STOP), vcl::TMediaKey::mkStop},
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_NEXTTRACK), vcl::TMediaKey::mkNext},
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_PREVIOUSTRACK), vcl::TMediaKey::mkPrevious},
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_PLAY), vcl::TMediaKey::mkPlay},
        {WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_MEDIA_PAUSE), vcl::TMediaKey::mkPause},
        {WM_HOTKEY, 1, 0, vcl::TMediaKey::mkPlayPause},
        {WM_HOTKEY, 3, 0, vcl::TMediaKey::mkNext},
    };
    std::vector<vcl::TMediaKey> expected;
    for (const MediaKeyCase& c : cases) {
        SendMessageW(Hwnd(form.get()), c.message, c.wParam, c.lParam);
        expected.push_back(c.key);
    }
    // The volume keys are the system's, not the player's.
    SendMessageW(Hwnd(form.get()), WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_VOLUME_UP));
    EXPECT_EQ(keys, expected);
}

}  // namespace
