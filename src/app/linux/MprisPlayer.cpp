/*
 * PlayerObject carries both D-Bus adaptors. They read its Status, Metadata and HasEntries, and
 * they pass every call to Post, so each command reaches the window through the event loop. The
 * window's title and the model's row and reset signals feed Changed, which queues one Announce for
 * a whole burst of signals. Announce compares the current state with the last announced one and
 * sends one PropertiesChanged signal holding only the differences. TitleChanged also counts opened
 * tracks, so that each track gets its own track id.
 */
#include "app/linux/MprisPlayer.h"

#include <QAbstractItemView>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include "app/InstanceManager.h"
#include "app/MediaCommands.h"
#include "app/Unit1.h"
#include "rtl/FilePath.h"
#include "vcl/Application.h"
#include "vcl/qt/FileUrl.h"
#include "vcl/qt/Widget.h"

namespace mpris {
namespace {

// These are the exact PlaybackStatus values. Stopped also serves as the test in Metadata, Position
// and TitleChanged.
const QString Playing = QStringLiteral("Playing");
const QString Paused = QStringLiteral("Paused");
const QString Stopped = QStringLiteral("Stopped");

}  // namespace

PlayerObject::PlayerObject(TForm1& form, const QDBusConnection& bus) : form(form), bus_(bus) {
    // Each adaptor takes this object as its Qt parent, so it is deleted with it, and
    // registerObject with ExportAdaptors exposes both.
    new RootAdaptor(this);
    new PlayerAdaptor(this);
    // The baseline is taken before any signal is connected, so the first Announce reports only
    // what changed after construction.
    lastStatus_ = Status();
    announced_ = {lastStatus_, Metadata(), HasEntries()};
    connect(vcl::WidgetOf(&form), &QWidget::windowTitleChanged, this, &PlayerObject::TitleChanged);
    // The widget behind form.l1 is cast to a QAbstractItemView to reach its model, whose insert,
    // remove and reset signals then trigger Changed.
    const QAbstractItemModel* list = static_cast<QAbstractItemView*>(vcl::WidgetOf(form.l1))->model();
    connect(list, &QAbstractItemModel::rowsInserted, this, &PlayerObject::Changed);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &PlayerObject::Changed);
    connect(list, &QAbstractItemModel::modelReset, this, &PlayerObject::Changed);
}

QString PlayerObject::Status() const {
    // A TPlayState value not listed here leaves the switch and reads as Stopped.
    switch (PlayState(form)) {
        case TPlayState::Playing:
            return Playing;
        case TPlayState::Paused:
            return Paused;
        case TPlayState::Stopped:
            break;
    }
    return Stopped;
}

// The track's own tags where it has them; the file name stands for a missing title.
QVariantMap PlayerObject::Metadata() const {
    // The empty map means Announce sees a Metadata change whenever playback stops or starts.
    if (Status() == Stopped) return {};
    const std::string& path = form.play1->FileName;
    const media::TrackTags& tags = form.play1->Tags();
    // mpris:length is in microseconds, so the progress bar's Max is read as milliseconds: 180000
    // becomes 180000000. The trackid includes track_, so reopening the same file still gives a new
    // id.
    QVariantMap metadata = {
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/quilby/MP3Player/Track/%1").arg(track_)))},
        {QStringLiteral("mpris:length"), qlonglong(form.Progress->Max()) * 1000},
        {QStringLiteral("xesam:url"), vcl::FileUrl(path)},
        {QStringLiteral("xesam:title"), tags.title.empty() ? QFile::decodeName(rtl::ExtractFileName(path).c_str())
                                                           : QString::fromStdString(tags.title)},
    };
    // The three helpers add a key only for a non-empty text, a non-empty list or a positive
    // number, so absent tags stay out of the map instead of appearing as blanks or zeros.
    const auto text = [&](const char* key, const std::string& value) {
        if (!value.empty()) metadata.insert(QString::fromLatin1(key), QString::fromStdString(value));
    };
    const auto list = [&](const char* key, const std::vector<std::string>& values) {
        QStringList texts;
        for (const std::string& value : values) texts << QString::fromStdString(value);
        if (!texts.isEmpty()) metadata.insert(QString::fromLatin1(key), texts);
    };
    const auto number = [&](const char* key, int value) {
        if (value > 0) metadata.insert(QString::fromLatin1(key), value);
    };
    list("xesam:artist", tags.artists);
    text("xesam:album", tags.album);
    list("xesam:albumArtist", tags.albumArtists);
    list("xesam:genre", tags.genres);
    number("xesam:trackNumber", tags.trackNumber);
    number("xesam:discNumber", tags.discNumber);
    if (!tags.coverPath.empty()) metadata.insert(QStringLiteral("mpris:artUrl"), vcl::FileUrl(tags.coverPath));
    return metadata;
}

bool PlayerObject::HasEntries() const { return form.l1->Count() > 0; }

void PlayerObject::Post(std::function<void()> command) {
    // The queued call returns at once, so the D-Bus caller gets its reply before the command runs.
    // The lambda owns the moved command until a later loop pass hands it to vcl::Dispatch.
    QMetaObject::invokeMethod(
        this, [command = std::move(command)] { vcl::Dispatch(command); }, Qt::QueuedConnection);
}

void PlayerObject::Refuse(const QDBusMessage& call, QDBusError::ErrorType error, const QString& message) {
    // Marking the reply as delayed stops QtDBus from sending its own empty reply when the slot
    // returns, so this error is the only answer.
    call.setDelayedReply(true);
    bus_.send(call.createErrorReply(error, message));
}

// Every start of a track passes through the idle title, so a playing or paused title
// that follows it, or that names another file, stands for a newly opened track.
void PlayerObject::TitleChanged() {
    const QString status = Status();
    const std::string& file = form.play1->FileName;
    // Example: going from Stopped to Playing a.mp3 raises track_ from 4 to 5; pausing a.mp3 keeps
    // it at 5; then playing b.mp3 while lastStatus_ is Playing raises it to 6.
    if (status != Stopped && (lastStatus_ == Stopped || file != lastFile_)) ++track_;
    lastStatus_ = status;
    lastFile_ = file;
    Changed();
}

// A command changes the title and the playlist in several steps; the announcement
// waits until it has run, and then tells only what differs from the last one.
void PlayerObject::Changed() {
    // The flag folds any number of title and model signals into one queued Announce. Announce
    // clears it when it runs.
    if (announcing_) return;
    announcing_ = true;
    QMetaObject::invokeMethod(this, &PlayerObject::Announce, Qt::QueuedConnection);
}

void PlayerObject::Announce() {
    announcing_ = false;
    // Metadata is rebuilt and compared as a whole, so a changed tag or a new track id sends the
    // full map.
    const Announced now{Status(), Metadata(), HasEntries()};
    QVariantMap changed;
    if (now.status != announced_.status) changed.insert(QStringLiteral("PlaybackStatus"), now.status);
    if (now.metadata != announced_.metadata) changed.insert(QStringLiteral("Metadata"), now.metadata);
    // The four Can flags share one value and are sent together only when HasEntries flips.
    if (now.hasEntries != announced_.hasEntries)
        for (const char* flag : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"})
            changed.insert(QString::fromLatin1(flag), now.hasEntries);
    // The state is recorded even when nothing changed, so the next comparison starts from it.
    announced_ = now;
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The signal's arguments are the interface name, the changed values and an empty list of
    // invalidated properties.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}

RootAdaptor::RootAdaptor(PlayerObject* player) : QDBusAbstractAdaptor(player), player_(player) {}

QString RootAdaptor::Identity() const { return QStringLiteral("Quilby MP3 Player"); }

QString RootAdaptor::DesktopEntry() const { return QGuiApplication::desktopFileName(); }

QStringList RootAdaptor::SupportedUriSchemes() const { return {QStringLiteral("file")}; }

// The types that the desktop entry names.
QStringList RootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
            QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")};
}

void RootAdaptor::Raise() {
    player_->Post([form = &player_->form] { form->ToFront(); });
}

void RootAdaptor::Quit() {
    player_->Post([form = &player_->form] { form->Close(); });
}

PlayerAdaptor::PlayerAdaptor(PlayerObject* player) : QDBusAbstractAdaptor(player), player_(player) {}

qlonglong PlayerAdaptor::Position() const {
    // The value is in microseconds, taken from play1's Position as milliseconds: 2500 gives
    // 2500000. While stopped it is always 0.
    return player_->Status() == Stopped ? 0 : qlonglong(player_->form.play1->Position()) * 1000;
}

void PlayerAdaptor::Next() {
    player_->Post([form = &player_->form] { NextCommand(*form); });
}

void PlayerAdaptor::Previous() {
    player_->Post([form = &player_->form] { PreviousCommand(*form); });
}

void PlayerAdaptor::Pause() {
    player_->Post([form = &player_->form] { PauseCommand(*form); });
}

void PlayerAdaptor::PlayPause() {
    player_->Post([form = &player_->form] { PlayPauseCommand(*form); });
}

void PlayerAdaptor::Stop() {
    player_->Post([form = &player_->form] { StopCommand(*form); });
}

void PlayerAdaptor::Play() {
    player_->Post([form = &player_->form] { PlayCommand(*form); });
}

// The position cannot be changed (CanSeek is false); both calls do nothing.
void PlayerAdaptor::Seek(qlonglong) {}

void PlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

// A local file is taken as a second start of the program with that file hands it over.
void PlayerAdaptor::OpenUri(const QString& Uri, const QDBusMessage& call) {
    // In StrictMode a malformed URI becomes invalid instead of being repaired. An empty path, from
    // such a URI or from one that is not a local file, is refused.
    const std::string path = vcl::LocalFilePath(QUrl(Uri, QUrl::StrictMode));
    if (path.empty()) {
        // Unlike the other commands, which always succeed at once, this call answers with a
        // NotSupported error.
        player_->Refuse(call, QDBusError::NotSupported, QStringLiteral("Only local files can be opened: ") + Uri);
        return;
    }
    // The lambda takes a copy of the path, because the local string ends with this call.
    player_->Post([path] { InstanceManager::TakeFile(path); });
}

}  // namespace mpris
