// The window by keyboard alone: Tab and Shift+Tab walk the controls in the
// window's tab order, past what is unavailable; Space and Enter on a focused
// command or link run it as a click does, errors and all; the focused label
// shows a dotted frame; and a click of the mouse leaves the focus where it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "support/PlaybackFixture.h"
#include "vcl/Application.h"
#include "vcl/qt/Widget.h"
#include "web/LinkTargets.h"

namespace {

// Drives the shown form by keys through Qt. Each Key goes to whichever widget holds the focus at
// that moment, and FocusName maps that widget back to a name in TabStops, so a control missing
// from TabStops reads as another widget.
class Keyboard : public PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        form->Show();
        vcl::WidgetOf(form.get())->activateWindow();
        // Key clicks go to QApplication::focusWidget(), so the form's window has to be active
        // before any test starts; ASSERT_TRUE ends the test here if it never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::WidgetOf(form.get())));
    }

    // The controls that take the focus, named as the window names them, in its tab order.
    std::vector<std::pair<std::string, vcl::TControl*>> TabStops() const {
        // The list is built again on each call, so a loop that filters it by Enabled() sees each
        // control's state at that moment.
        return {{"l1", form->l1},
                {"usa1", form->usa1},
                {"OpenButton", form->OpenButton},
                {"PlayButton", form->PlayButton},
                {"PauseButton", form->PauseButton},
                {"StopButton", form->StopButton},
                {"sa1", form->sa1},
                {"MoveUpbutton", form->MoveUpbutton},
                {"MoveDownButton", form->MoveDownButton},
                {"RemoveButton", form->RemoveButton},
                {"LoadButton", form->LoadButton},
                {"SaveButton", form->SaveButton},
                {"mail", form->mail},
                {"SkipNextButton", form->SkipNextButton},
                {"SkipPreviousButton", form->SkipPreviousButton},
                {"UrlText1", form->UrlText1},
                {"UrlText2", form->UrlText2},
                {"Edit1", form->Edit1},
                {"UrlText3", form->UrlText3}};
    }
    // Searches TabStops in order, comparing each control's widget with the focused one; the first
    // match gives the name.
    std::string FocusName() const {
        for (const auto& [name, control] : TabStops())
            if (vcl::WidgetOf(control) == QApplication::focusWidget()) return name;
        // These two fallbacks keep a failed comparison readable: the focus is on a widget outside
        // TabStops, or no widget has it.
        return QApplication::focusWidget() ? "another widget" : "nothing";
    }
    // Passes Qt::TabFocusReason with the focus change, as a Tab would, instead of the reason of a
    // click.
    void Focus(vcl::TControl* control) { vcl::WidgetOf(control)->setFocus(Qt::TabFocusReason); }
    // The target is read when the call is made, so a series of Tab keys follows the focus as it
    // moves.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The pixels of the label's top row that show its text's colour.
    int FramedPixels(TUrlText* label) {
        // Renders only the label's rectangle of the form's window, so the pixels counted are the
        // label's own as drawn.
        const QImage image = vcl::WidgetOf(form.get())->grab(vcl::WidgetOf(label)->geometry()).toImage();
        // Splits the label's font colour into red, green and blue to build a QColor that can be
        // compared with each pixel.
        const QColor text(vcl::GetRValue(label->Font()->Color()), vcl::GetGValue(label->Font()->Color()),
                          vcl::GetBValue(label->Font()->Color()));
        int count = 0;
        // Only row 0 is scanned, and each bool adds 0 or 1. FocusedLabelShowsAFrame expects 0
        // there while the label is unfocused, so a count above 0 comes from the frame.
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, 0) == text;
        return count;
    }
};

TEST_F(Keyboard, TabWalksTheTabOrderPastUnavailableCommands) {
    for (const bool removeAvailable : {true, false}) {
        SCOPED_TRACE(removeAvailable ? "Remove available" : "Remove unavailable, as while a track is loaded");
        // The conditional only chooses which form method runs; its value is unused.
        removeAvailable ? form->showremove() : form->hideremove();
        std::vector<std::string> order;
        // The expected order is TabStops filtered by Enabled(), so Tab is expected to pass over a
        // disabled control, not stop on it.
        for (const auto& [name, control] : TabStops())
            if (control->Enabled()) order.push_back(name);
        // Tab is expected to wrap from the last enabled stop to the first. With all 19 stops
        // enabled, the order holds 20 names and the walk makes 19 Tabs.
        order.push_back(order.front());  // round to the start

        Focus(form->l1);
        std::vector<std::string> forward{FocusName()};
        for (std::size_t i = 1; i < order.size(); ++i) {
            Key(Qt::Key_Tab);
            forward.push_back(FocusName());
        }
        EXPECT_EQ(forward, order);

        // The backward walk starts where the forward one ended, at the first stop again, so
        // Shift+Tab should give the same names in reverse, wrapping from the first stop to the
        // last.
        std::vector<std::string> backward{FocusName()};
        for (std::size_t i = 1; i < order.size(); ++i) {
            Key(Qt::Key_Tab, Qt::ShiftModifier);
            backward.push_back(FocusName());
        }
        EXPECT_EQ(backward, std::vector<std::string>(order.rbegin(), order.rend()));
    }
}

// Each key runs Play and then Stop, so every pass starts from idle, and the Stop check shows the
// key also works on a second command.
TEST_F(Keyboard, SpaceAndEnterRunTheFocusedCommand) {
    Fill({"a.mp3", "b.mp3"});
    form->l1->SetItemIndex(1);
    // Enter of the number block arrives with KeypadModifier; Return is the main key and has no
    // modifier.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Space", Qt::Key_Space, Qt::NoModifier},
                {"Return", Qt::Key_Return, Qt::NoModifier},
                {"Enter of the number block", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        Focus(form->PlayButton);
        Key(k.key, k.modifiers);
        ExpectPlaying(1, "b.mp3");
        Focus(form->StopButton);
        Key(k.key, k.modifiers);
        ExpectIdle();
    }
    // Another key, or one of these with Ctrl, runs nothing.
    Focus(form->PlayButton);
    Key(Qt::Key_P);
    Key(Qt::Key_Space, Qt::ControlModifier);
    // Play had the focus, so an open play1 would mean that P or Ctrl+Space ran it; no link may
    // open either.
    EXPECT_FALSE(form->play1->IsOpen());
    EXPECT_TRUE(links.opened.empty());
}

TEST_F(Keyboard, FocusedLinkOpensItsTarget) {
    // Return is used on one link and Space on another. The order in links.opened shows that each
    // key opened its own target when it was pressed.
    Focus(form->UrlText2);
    Key(Qt::Key_Return);
    Focus(form->mail);
    Key(Qt::Key_Space);
    EXPECT_EQ(links.opened, (std::vector<std::string>{web::kDownloadLink, web::kFooterMail}));
}

TEST_F(Keyboard, ErrorOfAKeyedCommandIsReported) {
    Fill({"a.mp3"});
    form->l1->SetItemIndex(0);
    // The message is given without a full stop; the box is expected to show it with one.
    media.Fail(form->l1->Text(0), "The file cannot be played");
    Focus(form->PlayButton);
    Key(Qt::Key_Space);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The file cannot be played.");
    EXPECT_EQ(boxes.boxes[0].caption, "Quilby MP3 Player");
    // The error box must leave the focus on the command that was keyed.
    EXPECT_EQ(FocusName(), "PlayButton");
}

TEST_F(Keyboard, MouseClickLeavesTheFocusWhereItWas) {
    Fill({"a.mp3", "b.mp3"});
    form->l1->SetItemIndex(0);
    Focus(form->l1);
    // The click goes straight to the PlayButton widget and does not go through Key. Playback must
    // start, yet the focus must stay on l1.
    QTest::mouseClick(vcl::WidgetOf(form->PlayButton), Qt::LeftButton);
    ExpectPlaying(0, "a.mp3");
    EXPECT_EQ(FocusName(), "l1");
    // The playlist keeps its own keys: Space ticks the current entry.
    Key(Qt::Key_Space);
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
}

TEST_F(Keyboard, FocusedLabelShowsAFrame) {
    // PlayButton is a TUrlText like the two links, so the frame is checked on a command as well as
    // on links.
    for (TUrlText* label : {form->PlayButton, form->UrlText1, form->UrlText3}) {
        SCOPED_TRACE(label->Caption());
        Focus(form->l1);
        // Putting the focus on l1 first makes each label start unfocused, with no frame.
        EXPECT_EQ(FramedPixels(label), 0);
        Focus(label);
        // The frame must cover more than a quarter of the top row: for a label 100 pixels wide
        // that is over 25. Integer division rounds the limit down.
        EXPECT_GT(FramedPixels(label), label->Width() / 4);
    }
}

}  // namespace
