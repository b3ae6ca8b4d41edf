// The real file dialogs as a user meets them: the names they show first, the
// names typed or pasted into the name box whatever filter is shown, a typed
// pattern, the filter that stays when a typed name turns out to be a folder, and
// a dialog whose parts Qt has named otherwise.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "support/FormFixture.h"

namespace {

template <class Window>
Window* Shown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

// Runs `step` on the window of that kind as soon as it is shown, unless
// `scope` has gone by then.
template <class Window>
void WhenShown(QObject* scope, std::function<void(Window&)> step) {
    QTimer::singleShot(10, scope, [scope, step] {
        Window* window = Shown<Window>();
        if (!window) return WhenShown(scope, step);
        step(*window);
    });
}

QLineEdit* NameBox(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit"); }
QComboBox* FilterBox(QFileDialog& dialog) { return dialog.findChild<QComboBox*>("fileTypeCombo"); }
QPushButton* AcceptButton(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    return buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                          : QDialogButtonBox::Open);
}

// The names that the dialog's list shows, sorted.
QStringList Listed(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>("listView");
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

// Waits until the dialog's list shows `names`.
void ExpectListed(QFileDialog& dialog, QStringList names) {
    names.sort();
    for (int i = 0; i < 500 && Listed(dialog) != names; ++i) QTest::qWait(10);
    EXPECT_EQ(Listed(dialog), names);
}

void Type(QFileDialog& dialog, const QString& text) {
    NameBox(dialog)->setFocus();
    NameBox(dialog)->clear();
    QTest::keyClicks(NameBox(dialog), text);
}

void Paste(QFileDialog& dialog, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    NameBox(dialog)->setFocus();
    NameBox(dialog)->selectAll();
    QTest::keyClick(NameBox(dialog), Qt::Key_V, Qt::ControlModifier);
}

void PressReturn(QFileDialog& dialog) { QTest::keyClick(NameBox(dialog), Qt::Key_Return); }

class FileDialogs : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        vcl::SetFileDialogService(nullptr);  // the real dialogs
    }

    // Runs a command whose dialog `step` works; a dialog still open after it is cancelled.
    void Run(void (TForm1::*command)(vcl::TObject*), std::function<void(QFileDialog&)> step) {
        bool shown = false;
        WhenShown<QFileDialog>(&scope, [&](QFileDialog& dialog) {
            shown = true;
            // As on a desktop, the dialog that comes up takes the keyboard.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            step(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
        ((*form).*command)(nullptr);
        EXPECT_TRUE(shown);
    }
    // Shows the test's folder in the dialog and waits until its list holds `names`.
    void ShowFolder(QFileDialog& dialog, const QStringList& names) {
        dialog.setDirectory(QString::fromStdString(dir.path()));
        ExpectListed(dialog, names);
    }

    QObject scope;  // what waits for a window ends with the test
};

TEST_F(FileDialogs, FirstNamesAndFilters) {
    struct Case {
        void (TForm1::*command)(vcl::TObject*);
        QString title, name;
        QStringList filters;
    };
    const Case cases[] = {
        {&TForm1::OpenButtonClick,
         "Open",
         "*.mp3",
         {"MP3 Music Files (*.mp3)", "Wave Files (*.wav)", "RMI files (*.rmi)", "Midi Music (*.mid)",
          "All Music (*.mp3 *.wav *.rmi *.mid)"}},
        {&TForm1::LoadButtonClick, "Load a playlist", "", {"Quilby Playlist files (*.qpl)"}},
        {&TForm1::SaveButtonClick, "Save Playlist", "*.qpl", {"Quilby Playlist files (*.qpl)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Run(c.command, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(NameBox(dialog)->text(), c.name);
            EXPECT_EQ(AcceptButton(dialog)->isEnabled(), !c.name.isEmpty());
            EXPECT_EQ(dialog.nameFilters(), c.filters);
            EXPECT_EQ(FilterBox(dialog)->currentText(), c.filters.front());
        });
    }
}

TEST_F(FileDialogs, GetMusicTakesEveryExistingFileNamedWhateverTheFilter) {
    dir.Write("a.mp3");
    dir.Write("b.wav");
    dir.Write("c.mid");
    dir.Write("notes.txt");
    // Pasted, several in double quotes, into a dialog that has listed the folder
    // and hides all but the MP3 file. The command keeps the music files.
    Run(&TForm1::OpenButtonClick, [&](QFileDialog& dialog) {
        ShowFolder(dialog, {"a.mp3"});
        Paste(dialog, "\"b.wav\" \"notes.txt\" \"a.mp3\" \"c.mid\"");
        EXPECT_TRUE(AcceptButton(dialog)->isEnabled());
        AcceptButton(dialog)->click();
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{dir / "b.wav", dir / "a.mp3", dir / "c.mid"}));

    // The next use opens in that folder, lists it again, with the file chosen
    // first shown as well, and still takes a typed name.
    Run(&TForm1::OpenButtonClick, [&](QFileDialog& dialog) {
        ExpectListed(dialog, {"a.mp3", "b.wav"});
        Type(dialog, "c.mid");
        EXPECT_TRUE(AcceptButton(dialog)->isEnabled());
        PressReturn(dialog);
    });
    EXPECT_EQ(Texts().size(), 4u);
    EXPECT_EQ(Texts().back(), dir / "c.mid");

    // A missing file among them: the dialog refuses the choice and stays open.
    Run(&TForm1::OpenButtonClick, [&](QFileDialog& dialog) {
        ExpectListed(dialog, {"a.mp3", "c.mid"});
        Paste(dialog, "\"a.mp3\" \"gone.wav\"");
        EXPECT_FALSE(AcceptButton(dialog)->isEnabled());
        QString warning;
        WhenShown<QMessageBox>(&scope, [&](QMessageBox& box) {
            warning = box.text();
            box.accept();
        });
        PressReturn(dialog);
        EXPECT_TRUE(warning.startsWith("gone.wav\n")) << warning.toStdString();
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(Texts().size(), 4u);
}

TEST_F(FileDialogs, LoadTakesATypedFileThatTheFilterHides) {
    const std::string song = dir.Write("a.mp3");
    dir.Write("list.txt", song + "\r\n");
    dir.Write("other.qpl");
    Run(&TForm1::LoadButtonClick, [&](QFileDialog& dialog) {
        ShowFolder(dialog, {"other.qpl"});
        Type(dialog, "list.txt");
        EXPECT_TRUE(AcceptButton(dialog)->isEnabled());
        PressReturn(dialog);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{song});
}

TEST_F(FileDialogs, TypedPatternListsTheFolderThroughIt) {
    dir.Write("a.mp3");
    dir.Write("b.wav");
    dir.Write("c.wav");
    Run(&TForm1::OpenButtonClick, [&](QFileDialog& dialog) {
        ShowFolder(dialog, {"a.mp3"});
        Type(dialog, "*.wav");
        EXPECT_TRUE(AcceptButton(dialog)->isEnabled());
        PressReturn(dialog);
        EXPECT_TRUE(dialog.isVisible());
        ExpectListed(dialog, {"b.wav", "c.wav"});
        EXPECT_EQ(FilterBox(dialog)->currentText(), "MP3 Music Files (*.mp3)");
    });
    EXPECT_TRUE(Texts().empty());

    // The save dialog's first name is such a pattern: confirming it saves nothing.
    dir.Write("old.qpl");
    Run(&TForm1::SaveButtonClick, [&](QFileDialog& dialog) {
        ShowFolder(dialog, {"old.qpl"});
        EXPECT_EQ(NameBox(dialog)->text(), "*.qpl");
        AcceptButton(dialog)->click();
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "*.qpl"));
}

TEST_F(FileDialogs, FolderNamedLikeAPlaylistKeepsTheFilter) {
    dir.MakeDir("x.qpl");
    const std::string song = dir.Write("a.mp3");
    dir.Write("x.qpl/inner.qpl", song + "\r\n");
    Run(&TForm1::LoadButtonClick, [&](QFileDialog& dialog) {
        ShowFolder(dialog, {"x.qpl"});
        Type(dialog, "x");
        PressReturn(dialog);
        EXPECT_EQ(dialog.directory().path().toStdString(), dir / "x.qpl");
        ExpectListed(dialog, {"inner.qpl"});
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Quilby Playlist files (*.qpl)"});
        EXPECT_EQ(FilterBox(dialog)->currentText(), "Quilby Playlist files (*.qpl)");
        EXPECT_TRUE(FilterBox(dialog)->isEnabled());
        EXPECT_EQ(NameBox(dialog)->text(), "");
        Type(dialog, "inner");
        PressReturn(dialog);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{song});
}

TEST_F(FileDialogs, PartsUnderOtherNamesAreFoundOrLeftToQt) {
    const std::string mp3 = dir.Write("a.mp3");
    const std::string wav = dir.Write("b.wav");
    const auto getMusic = [&](const QString& names, bool secondLineEdit, const QStringList& listed) {
        Run(&TForm1::OpenButtonClick, [&](QFileDialog& dialog) {
            QLineEdit* nameBox = NameBox(dialog);
            nameBox->setObjectName("renamed");
            dialog.findChild<QDialogButtonBox*>("buttonBox")->setObjectName("renamed");
            if (secondLineEdit) new QLineEdit(nameBox->parentWidget());
            ShowFolder(dialog, listed);
            nameBox->setFocus();
            nameBox->clear();
            QTest::keyClicks(nameBox, names);
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
    };
    // Found all the same: a typed file that the filter hides is taken.
    getMusic("\"b.wav\" \"a.mp3\"", false, {"a.mp3"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{wav, mp3}));
    // Not to be told apart: the dialog is Qt's own, which takes a file that its list shows.
    getMusic("a.mp3", true, {"a.mp3", "b.wav"});  // the file chosen first is listed too
    EXPECT_EQ(Texts(), (std::vector<std::string>{wav, mp3, mp3}));
}

}  // namespace
