// The main window as a screen reader sees it through Microsoft Active Accessibility, asked for
// the controls' objects as a screen reader asks (AccessibleObjectFromWindow) and listening to the
// events it hears (SetWinEventHook): every command a push button and every web or mail label a
// link, each with a default action that runs it as a click does; the controls without a caption
// named; the playlist's entries as children with their ticks and a default action that is a click
// in their box; the Pause command's change to "Continue" and back told once each, its blinking
// not at all; a tick toggled, the current entry and the focus told.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "rtl/windows/WideText.h"
#include "support/PlaybackFixture.h"
#include "vcl/Application.h"
#include "web/LinkTargets.h"

// After the layer's headers: the system's macros name some of the same colour functions.
#include <windows.h>

#include <oleacc.h>

namespace {

HWND Hwnd(const vcl::TControl* control) { return reinterpret_cast<HWND>(control->Handle()); }

VARIANT Child(LONG id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A control's object as a screen reader gets it, and what it answers.
class Object {
public:
    explicit Object(const vcl::TControl* control) {
        const HRESULT got = AccessibleObjectFromWindow(Hwnd(control), OBJID_CLIENT, __uuidof(IAccessible),
                                                       reinterpret_cast<void**>(&object_));
        EXPECT_EQ(got, S_OK);
    }
    ~Object() {
        if (object_) object_->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    IAccessible* operator->() const { return object_; }

    std::string Name(LONG child = CHILDID_SELF) const { return Text(&IAccessible::get_accName, child); }
    std::string Description(LONG child = CHILDID_SELF) const { return Text(&IAccessible::get_accDescription, child); }
    std::string DefaultAction(LONG child = CHILDID_SELF) const {
        return Text(&IAccessible::get_accDefaultAction, child);
    }
    std::string Value(LONG child = CHILDID_SELF) const { return Text(&IAccessible::get_accValue, child); }
    LONG Role(LONG child = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, child); }
    LONG State(LONG child = CHILDID_SELF) const { return Number(&IAccessible::get_accState, child); }
    LONG ChildCount() const {
        LONG count = -1;
        EXPECT_EQ(object_->get_accChildCount(&count), S_OK);
        return count;
    }
    HRESULT DoDefaultAction(LONG child = CHILDID_SELF) const { return object_->accDoDefaultAction(Child(child)); }

private:
    using TextMethod = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    using NumberMethod = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, VARIANT*);
    std::string Text(TextMethod method, LONG child) const {
        BSTR text = nullptr;
        if (FAILED((object_->*method)(Child(child), &text)) || !text) return {};
        std::string narrow = rtl::Narrow(std::wstring_view(text, SysStringLen(text)));
        SysFreeString(text);
        return narrow;
    }
    LONG Number(NumberMethod method, LONG child) const {
        VARIANT answer;
        VariantInit(&answer);
        if (FAILED((object_->*method)(Child(child), &answer)) || answer.vt != VT_I4) return -1;
        return answer.lVal;
    }
    IAccessible* object_ = nullptr;
};

// The events a screen reader hears from this process, each as its type, window, object and
// child.
using Event = std::tuple<DWORD, HWND, LONG, LONG>;
std::vector<Event> heard;
constexpr DWORD kMarker = EVENT_AIA_START;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    heard.emplace_back(event, window, object, child);
}

class ScreenReader : public PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        form->Show();
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Hear, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook_, nullptr);
        Heard();
    }
    void TearDown() override {
        UnhookWinEvent(hook_);
        PlaybackFixture::TearDown();
    }

    // Runs what the application has waiting, the default actions asked for among it, and
    // returns the events told meanwhile. Out of context they come through the message queue, in
    // order: those up to a marker sent once nothing else waits.
    std::vector<Event> Heard() {
        vcl::Application->ProcessMessages();
        NotifyWinEvent(kMarker, reinterpret_cast<HWND>(form->Handle()), OBJID_CLIENT, CHILDID_SELF);
        for (int round = 0; round < 500; ++round) {
            vcl::Application->ProcessMessages();
            const auto marker = std::find_if(heard.begin(), heard.end(),
                                             [](const Event& event) { return std::get<0>(event) == kMarker; });
            if (marker != heard.end()) {
                std::vector<Event> told(heard.begin(), marker);
                heard.erase(heard.begin(), marker + 1);
                return told;
            }
            Sleep(10);
        }
        ADD_FAILURE() << "the marker event did not come";
        return {};
    }
    static std::vector<Event> Of(const std::vector<Event>& events, DWORD type, const vcl::TControl* control) {
        std::vector<Event> found;
        for (const Event& event : events)
            if (std::get<0>(event) == type && std::get<1>(event) == Hwnd(control)) found.push_back(event);
        return found;
    }
    static Event Client(DWORD type, const vcl::TControl* control, LONG child = CHILDID_SELF) {
        return {type, Hwnd(control), OBJID_CLIENT, child};
    }

    void Press(const TUrlText* label) {
        Object(label).DoDefaultAction();
        Heard();
    }

private:
    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(ScreenReader, CommandsAreButtonsAndWebLabelsLinks) {
    const struct {
        TUrlText* TForm1::*field;
        std::string name;
        LONG role;
        std::string description;
    } cases[] = {
        {&TForm1::OpenButton, "Get Music...", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::LoadButton, "Load Playlist...", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::SaveButton, "Save Playlist...", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::sa1, "Select all", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::usa1, "Unselect All", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::MoveUpbutton, "Move Up", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::MoveDownButton, "Move Down", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::RemoveButton, "Remove", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::PlayButton, "Play", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::PauseButton, "Pause", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::StopButton, "Stop", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::SkipNextButton, "Skip Next ->", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::SkipPreviousButton, "<- Skip Previous", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::UrlText3, "Search", ROLE_SYSTEM_PUSHBUTTON, ""},
        {&TForm1::UrlText1, "Burn your DVD's to CD!", ROLE_SYSTEM_LINK, web::kBurnLink},
        {&TForm1::UrlText2, "Download unlimited MP3's", ROLE_SYSTEM_LINK, web::kDownloadLink},
        {&TForm1::mail, std::string("\xC2\xA9") + web::kFooterNotice, ROLE_SYSTEM_LINK, web::kFooterMail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Object label((*form).*c.field);
        EXPECT_EQ(label.Role(), c.role);
        EXPECT_EQ(label.Name(), c.name);
        EXPECT_EQ(label.Description(), c.description);
        EXPECT_EQ(label.DefaultAction(), c.role == ROLE_SYSTEM_LINK ? "Jump" : "Press");
        EXPECT_EQ(label.State() & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_LINKED),
                  STATE_SYSTEM_FOCUSABLE | (c.role == ROLE_SYSTEM_LINK ? STATE_SYSTEM_LINKED : 0));
        IDispatch* parent = nullptr;
        EXPECT_EQ(label->get_accParent(&parent), S_OK) << "the system's place among the windows";
        if (parent) parent->Release();
    }
}

TEST_F(ScreenReader, ControlsWithoutCaptionAreNamed) {
    const struct {
        vcl::TControl* control;
        std::string name;
        LONG role;
    } cases[] = {
        {form->Edit1, "Search text", ROLE_SYSTEM_TEXT},
        {form->l1, "Playlist", ROLE_SYSTEM_LIST},
        {form->Progress, "Position", ROLE_SYSTEM_PROGRESSBAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Object(c.control).Name(), c.name);
        EXPECT_EQ(Object(c.control).Role(), c.role);
    }

    // The bar tells how far the track has played.
    form->Progress->SetMax(60000);
    form->Progress->SetPosition(15000);
    EXPECT_EQ(Object(form->Progress).Value(), "25%");
}

TEST_F(ScreenReader, TheDefaultActionRunsTheCommandOnceTheCallerHasItsAnswer) {
    Fill({"a.mp3", "b.mp3"});
    form->l1->SetItemIndex(1);
    EXPECT_EQ(Object(form->PlayButton).DoDefaultAction(), S_OK);
    EXPECT_FALSE(form->play1->IsOpen()) << "not before the message loop runs again";
    const std::vector<Event> told = Heard();
    ExpectPlaying(1, "b.mp3");
    EXPECT_EQ(Of(told, EVENT_OBJECT_STATECHANGE, form->RemoveButton),
              std::vector<Event>{Client(EVENT_OBJECT_STATECHANGE, form->RemoveButton)})
        << "Remove became unavailable";

    // While a track is loaded Remove is unavailable: it offers no action, and asking for it
    // does nothing.
    EXPECT_EQ(Object(form->RemoveButton).DefaultAction(), "");
    EXPECT_TRUE(Object(form->RemoveButton).State() & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(Object(form->RemoveButton).DoDefaultAction(), DISP_E_MEMBERNOTFOUND);
    Heard();
    EXPECT_EQ(Texts().size(), 2u);

    Press(form->StopButton);
    ExpectIdle();
    EXPECT_EQ(Object(form->RemoveButton).DefaultAction(), "Press");
    Press(form->RemoveButton);
    EXPECT_EQ(Texts(), std::vector<std::string>{dir / "a.mp3"});

    // A link opens its target; a command's error ends in the standard error report.
    Press(form->UrlText1);
    EXPECT_EQ(links.opened, std::vector<std::string>{web::kBurnLink});
    form->l1->SetItemIndex(0);
    media.Fail(dir / "a.mp3", "The file cannot be played");
    Press(form->PlayButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The file cannot be played.");
}

TEST_F(ScreenReader, PauseIsNamedContinueWhilePausedEachChangeToldOnceAndTheBlinkNotAtAll) {
    Play({"a.mp3"}, 0);
    Heard();
    const auto press = [&] {
        Object(form->PauseButton).DoDefaultAction();
        return Of(Heard(), EVENT_OBJECT_NAMECHANGE, form->PauseButton);
    };
    const std::vector<Event> once{Client(EVENT_OBJECT_NAMECHANGE, form->PauseButton)};
    EXPECT_EQ(press(), once);
    EXPECT_EQ(Object(form->PauseButton).Name(), "Continue");

    const vcl::TColor before = form->PauseButton->Font()->Color();
    for (int i = 0; i < 3; ++i) form->t2->Tick();
    EXPECT_NE(form->PauseButton->Font()->Color(), before) << "it blinks";
    EXPECT_EQ(Of(Heard(), EVENT_OBJECT_NAMECHANGE, form->PauseButton), std::vector<Event>{});

    EXPECT_EQ(press(), once);
    EXPECT_EQ(Object(form->PauseButton).Name(), "Pause");
}

TEST_F(ScreenReader, PlaylistEntriesShowTheirTicksAndToggleThemAsTheBoxClickDoes) {
    Fill({"a.mp3", "-b.mp3", "c.mp3"});
    form->l1->SetItemIndex(2);
    Heard();
    const Object list(form->l1);
    ASSERT_EQ(list.ChildCount(), 3);
    for (LONG i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LONG child = i + 1;
        EXPECT_EQ(list.Role(child), ROLE_SYSTEM_LISTITEM);
        EXPECT_EQ(list.Name(child), Texts()[i]);
        EXPECT_EQ(list.DefaultAction(child), "Toggle");
        const LONG state = list.State(child);
        EXPECT_TRUE(state & STATE_SYSTEM_SELECTABLE);
        EXPECT_EQ((state & STATE_SYSTEM_CHECKED) != 0, Ticks()[i]);
        EXPECT_EQ((state & STATE_SYSTEM_SELECTED) != 0, i == 2) << "the current entry";
        IDispatch* object = reinterpret_cast<IDispatch*>(1);
        EXPECT_EQ(list->get_accChild(Child(child), &object), S_FALSE) << "a simple child of the list";
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(list.Role(4), -1) << "no fourth entry";
    VARIANT selection;
    ASSERT_EQ(list->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.lVal, 3);

    // The default action is a click in the entry's box: the entry becomes current and its tick
    // changes, which is told, and the list's rule of at least one tick holds.
    const auto toggle = [&](LONG i) {
        EXPECT_EQ(list.DoDefaultAction(i + 1), S_OK);
        return Heard();
    };
    std::vector<Event> told = toggle(1);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_TRUE(list.State(2) & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(Of(told, EVENT_OBJECT_STATECHANGE, form->l1),
              std::vector<Event>{Client(EVENT_OBJECT_STATECHANGE, form->l1, 2)});
    EXPECT_EQ(Of(told, EVENT_OBJECT_SELECTION, form->l1),
              std::vector<Event>{Client(EVENT_OBJECT_SELECTION, form->l1, 2)});
    toggle(0);
    toggle(2);
    told = toggle(1);
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false})) << "the last tick stays";
    EXPECT_EQ(Of(told, EVENT_OBJECT_STATECHANGE, form->l1),
              (std::vector<Event>{Client(EVENT_OBJECT_STATECHANGE, form->l1, 2),
                                  Client(EVENT_OBJECT_STATECHANGE, form->l1, 2)}))
        << "taken away and given back";

    // The entries follow the list's changes.
    form->l1->Delete(0);
    ASSERT_EQ(list.ChildCount(), 2);
    EXPECT_EQ(list.Name(1), Texts()[0]);
    EXPECT_EQ(list.DoDefaultAction(3), E_INVALIDARG);
}

TEST_F(ScreenReader, TheFocusIsToldOnTheCurrentEntryAndOnLabels) {
    Fill({"a.mp3", "b.mp3"});
    form->l1->SetItemIndex(1);
    SetForegroundWindow(reinterpret_cast<HWND>(form->Handle()));
    SetFocus(Hwnd(form->StopButton));
    Heard();

    SetFocus(Hwnd(form->l1));
    std::vector<Event> told = Of(Heard(), EVENT_OBJECT_FOCUS, form->l1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), Client(EVENT_OBJECT_FOCUS, form->l1, 2)) << "the current entry last";
    const Object list(form->l1);
    EXPECT_TRUE(list.State(2) & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    ASSERT_EQ(list->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 2);

    // The user's arrow key moves the current entry, which is told as selected and focused.
    SendMessageW(Hwnd(form->l1), WM_KEYDOWN, VK_UP, 1);
    told = Heard();
    EXPECT_EQ(form->l1->ItemIndex(), 0);
    EXPECT_EQ(Of(told, EVENT_OBJECT_SELECTION, form->l1),
              std::vector<Event>{Client(EVENT_OBJECT_SELECTION, form->l1, 1)});
    EXPECT_EQ(Of(told, EVENT_OBJECT_FOCUS, form->l1), std::vector<Event>{Client(EVENT_OBJECT_FOCUS, form->l1, 1)});

    SetFocus(Hwnd(form->PlayButton));
    EXPECT_EQ(Of(Heard(), EVENT_OBJECT_FOCUS, form->PlayButton),
              std::vector<Event>{Client(EVENT_OBJECT_FOCUS, form->PlayButton)});
    EXPECT_TRUE(Object(form->PlayButton).State() & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(list.State(1) & STATE_SYSTEM_FOCUSED);
}

}  // namespace
