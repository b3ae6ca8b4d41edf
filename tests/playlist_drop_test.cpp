// Files, folders and playlist files dropped onto the playlist, as a file manager
// drops them: synthesised drag and drop events carrying a text/uri-list.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

#include "support/FormFixture.h"
#include "vcl/qt/Widget.h"

namespace {

// The URLs as the lines of a text/uri-list.
void SetUris(QMimeData& data, const std::vector<std::string>& urls) {
    QByteArray list;
    for (const std::string& url : urls) list += QByteArray::fromStdString(url) + "\r\n";
    data.setData("text/uri-list", list);
}

class Drop : public FormFixture {
protected:
    QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(vcl::WidgetOf(form->l1))->viewport(); }

    // Whether the list takes a drag of the URLs; the drag then leaves.
    bool DragEnters(const std::vector<std::string>& urls) {
        QMimeData data;
        SetUris(data, urls);
        const bool taken = Enter(data);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(Viewport(), &leave);
        return taken;
    }

    // A drag of the URLs that enters the list and is dropped there.
    void DropUrls(const std::vector<std::string>& urls) {
        QMimeData data;
        SetUris(data, urls);
        ASSERT_TRUE(Enter(data));
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    bool Enter(const QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &enter);
        return enter.isAccepted();
    }

    std::string Url(const std::string& name) const { return "file://" + dir / name; }
};

TEST_F(Drop, OnlyDragsThatBringLocalFilesAreTaken) {
    EXPECT_TRUE(DragEnters({Url("a.mp3")}));
    EXPECT_TRUE(DragEnters({"https://example.org/a.mp3", "file://localhost" + dir / "a.mp3"}));
    EXPECT_FALSE(DragEnters({"https://example.org/a.mp3", "file://otherhost/a.mp3"}));
    QMimeData text;
    text.setText("/music/a.mp3");
    EXPECT_FALSE(Enter(text));
}

// A folder gives its music files as a file manager lists them; a playlist file its
// existing entries; other names are passed over. All after what was there, ticked.
TEST_F(Drop, FilesFoldersAndPlaylistsAreAppendedInTheOrderGiven) {
    Fill({"old1.mp3", "-old2.wav"});
    form->l1->SetItemIndex(1);
    for (const char* folder : {"Album/CD2", "Album/bonus", "Album/.cache"}) dir.MakeDir(folder);
    for (const char* name : {"Album/Track 10.mp3", "Album/track 2.MP3", "Album/Track 1.wav", "Album/cover.jpg",
                             "Album/.hidden.mp3", "Album/CD2/a.mid", "Album/bonus/z.rmi", "Album/bonus/y.flac",
                             "Album/.cache/x.mp3", "Album/007.mid", "Album/7.mid", "song.Mp3", "notes.txt"})
        dir.Write(name);
    dir.Write("list.QPL", dir / "song.Mp3" + "\r\n" + dir / "missing.mp3" + "\r\n" + dir / "notes.txt" + "\r\n");

    DropUrls({Url("song.Mp3"), Url("Album/"), "https://example.org/x.mp3", Url("notes.txt"), Url("list.QPL"),
              Url("unknown.mid")});

    EXPECT_EQ(Texts(), (std::vector<std::string>{dir / "old1.mp3", dir / "old2.wav", dir / "song.Mp3",
                                                 dir / "Album/bonus/z.rmi", dir / "Album/CD2/a.mid",
                                                 dir / "Album/007.mid", dir / "Album/7.mid", dir / "Album/Track 1.wav",
                                                 dir / "Album/track 2.MP3", dir / "Album/Track 10.mp3",
                                                 dir / "song.Mp3", dir / "notes.txt", dir / "unknown.mid"}));
    EXPECT_EQ(Ticks(),
              (std::vector<bool>{true, false, true, true, true, true, true, true, true, true, true, true, true}));
    // Nothing plays and the current entry stays.
    EXPECT_EQ(form->l1->ItemIndex(), 1);
    EXPECT_EQ(form->Caption(), "Quilby MP3 Player");
    EXPECT_FALSE(form->play1->IsOpen());
    EXPECT_TRUE(boxes.boxes.empty());
}

// Paths go in with their bytes; a playlist file that cannot be read is reported by the
// error report, and what was dropped before it stays.
TEST_F(Drop, BytePathsAndUnreadablePlaylists) {
    dir.Write("caf\xE9 #1.wav");
    DropUrls({Url("caf%E9%20%231.wav"), Url("gone.qpl"), Url("after.mp3")});
    EXPECT_EQ(Texts(), (std::vector<std::string>{dir / "caf\xE9 #1.wav"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File not found.");
}

}  // namespace
