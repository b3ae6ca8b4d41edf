// The window as a screen reader sees it through Qt's accessibility: every
// command a button and every web or mail label a link, each with a press action
// that runs it as a click does; the controls without a caption named; the
// playlist's entries with their ticks and a Toggle action. What a screen
// reader is told of changes is seen through the real bridge (atspi test).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "support/PlaybackFixture.h"
#include "vcl/Application.h"
#include "vcl/qt/Widget.h"
#include "web/LinkTargets.h"

namespace {

QAccessibleInterface* Of(const vcl::TControl* control) {
    return QAccessible::queryAccessibleInterface(vcl::WidgetOf(control));
}
std::string Name(QAccessibleInterface* item) { return item->text(QAccessible::Name).toStdString(); }
bool Offers(QAccessibleInterface* item, const QString& action) {
    return item->actionInterface() && item->actionInterface()->actionNames().contains(action);
}

class ScreenReader : public PlaybackFixture {
protected:
    // The press action as an assistive technology performs it: the command runs once the
    // caller has had its answer.
    void Press(const TUrlText* label) {
        Of(label)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    }
};

TEST_F(ScreenReader, CommandsAreButtonsAndWebLabelsLinks) {
    const struct {
        TUrlText* TForm1::*field;
        std::string name;
        QAccessible::Role role;
        std::string description;
    } cases[] = {
        {&TForm1::OpenButton, "Get Music...", QAccessible::Button, ""},
        {&TForm1::LoadButton, "Load Playlist...", QAccessible::Button, ""},
        {&TForm1::SaveButton, "Save Playlist...", QAccessible::Button, ""},
        {&TForm1::sa1, "Select all", QAccessible::Button, ""},
        {&TForm1::usa1, "Unselect All", QAccessible::Button, ""},
        {&TForm1::MoveUpbutton, "Move Up", QAccessible::Button, ""},
        {&TForm1::MoveDownButton, "Move Down", QAccessible::Button, ""},
        {&TForm1::RemoveButton, "Remove", QAccessible::Button, ""},
        {&TForm1::PlayButton, "Play", QAccessible::Button, ""},
        {&TForm1::PauseButton, "Pause", QAccessible::Button, ""},
        {&TForm1::StopButton, "Stop", QAccessible::Button, ""},
        {&TForm1::SkipNextButton, "Skip Next ->", QAccessible::Button, ""},
        {&TForm1::SkipPreviousButton, "<- Skip Previous", QAccessible::Button, ""},
        {&TForm1::UrlText3, "Search", QAccessible::Button, ""},
        {&TForm1::UrlText1, "Burn your DVD's to CD!", QAccessible::Link, web::kBurnLink},
        {&TForm1::UrlText2, "Download unlimited MP3's", QAccessible::Link, web::kDownloadLink},
        {&TForm1::mail, std::string("\xC2\xA9") + web::kFooterNotice, QAccessible::Link, web::kFooterMail},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* label = Of((*form).*c.field);
        SCOPED_TRACE(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->role(), c.role);
        EXPECT_EQ(Name(label), c.name);
        EXPECT_EQ(label->text(QAccessible::Description).toStdString(), c.description);
        EXPECT_TRUE(Offers(label, QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(label->state().focusable);
        EXPECT_EQ(label->parent(), Of(form.get()->l1)->parent()) << "a child of the window";
    }
}

TEST_F(ScreenReader, ControlsWithoutCaptionAreNamed) {
    const struct {
        vcl::TControl* control;
        std::string name;
        QAccessible::Role role;
    } cases[] = {
        {form->Edit1, "Search text", QAccessible::EditableText},
        {form->l1, "Playlist", QAccessible::List},
        {form->Progress, "Position", QAccessible::ProgressBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Name(Of(c.control)), c.name);
        EXPECT_EQ(Of(c.control)->role(), c.role);
    }

    // The bar reports the position in the track, out of its length.
    form->Progress->SetMax(60000);
    form->Progress->SetPosition(15000);
    QAccessibleValueInterface* value = Of(form->Progress)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 15000);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 60000);
}

TEST_F(ScreenReader, PressRunsTheCommandOnceTheCallerHasItsAnswer) {
    Fill({"a.mp3", "b.mp3"});
    form->l1->SetItemIndex(1);
    Of(form->PlayButton)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(form->play1->IsOpen()) << "not before the event loop runs again";
    QCoreApplication::processEvents();
    ExpectPlaying(1, "b.mp3");

    // While a track is loaded Remove is unavailable: it offers no press, and a press does nothing.
    EXPECT_FALSE(Offers(Of(form->RemoveButton), QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(Of(form->RemoveButton)->state().disabled);
    Press(form->RemoveButton);
    EXPECT_EQ(Texts().size(), 2u);

    Press(form->StopButton);
    ExpectIdle();
    EXPECT_TRUE(Offers(Of(form->RemoveButton), QAccessibleActionInterface::pressAction()));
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

TEST_F(ScreenReader, PauseCommandIsNamedContinueWhilePaused) {
    Play({"a.mp3"}, 0);
    Press(form->PauseButton);
    EXPECT_EQ(Name(Of(form->PauseButton)), "Continue");
    Press(form->PauseButton);
    EXPECT_EQ(Name(Of(form->PauseButton)), "Pause");
}

TEST_F(ScreenReader, PlaylistEntriesShowTheirTicksAndToggleThem) {
    Fill({"a.mp3", "-b.mp3", "c.mp3"});
    form->l1->SetItemIndex(2);
    QAccessibleInterface* list = Of(form->l1);
    ASSERT_EQ(list->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* entry = list->child(i);
        SCOPED_TRACE(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_EQ(Name(entry), Texts()[i]);
        EXPECT_TRUE(entry->state().checkable);
        EXPECT_EQ(entry->state().checked, Ticks()[i]);
        EXPECT_EQ(entry->state().selected, i == 2) << "the current entry";
        EXPECT_EQ(list->indexOfChild(entry), i);
        EXPECT_EQ(entry->parent(), list);
    }
    EXPECT_EQ(list->child(3), nullptr);

    // Toggle is a click in the entry's box: the entry becomes current and its tick changes, and
    // the list's rule of at least one tick holds.
    const auto toggle = [&](int i) {
        list->child(i)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCoreApplication::processEvents();
    };
    toggle(1);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_TRUE(list->child(1)->state().checked);
    toggle(0);
    toggle(2);
    toggle(1);
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false})) << "the last tick stays";

    // The entries follow the list's changes.
    form->l1->Delete(0);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(Name(list->child(0)), Texts()[0]);
    EXPECT_EQ(list->child(2), nullptr);
}

}  // namespace
