#pragma once
// The object /org/mpris/MediaPlayer2 with its two interfaces: the root (identity,
// Raise, Quit) and the player (transport, state, metadata). Every method runs one of
// the window's own commands, posted to the event loop and dispatched through the
// error report like a click: the caller has its answer at once, and an error report
// never keeps it waiting. The state is read from the window: the title tells
// playing, paused or stopped; the player's file and the progress bar's range tell
// the track; the playlist tells whether there is anything to play. The title
// and the playlist report their changes; once the command or tick that made them
// has run, what differs from the last announcement is sent as PropertiesChanged.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <string>

class TForm1;

namespace mpris {

inline constexpr const char* BusName = "org.mpris.MediaPlayer2.quilby";
inline constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

class PlayerObject : public QObject {
    Q_OBJECT
public:
    // Makes both interfaces and follows the window's title and playlist from now on.
    PlayerObject(TForm1& form, const QDBusConnection& bus);

    TForm1& form;

    // "Playing", "Paused" or "Stopped", from the window's title.
    QString Status() const;
    QVariantMap Metadata() const;
    // Play, Pause and the Skips are offered while the playlist has entries.
    bool HasEntries() const;
    // Runs a command of the window from the event loop, through the error report.
    void Post(std::function<void()> command);
    // Answers a call with an error in place of its reply.
    void Refuse(const QDBusMessage& call, QDBusError::ErrorType error, const QString& message);

private:
    struct Announced {
        QString status;
        QVariantMap metadata;
        bool hasEntries = false;
    };
    void TitleChanged();
    void Changed();
    void Announce();

    QDBusConnection bus_;
    QString lastStatus_;  // as the title last showed it, while a command runs
    std::string lastFile_;
    unsigned track_ = 0;  // counts the tracks opened
    bool announcing_ = false;
    Announced announced_;
};

// org.mpris.MediaPlayer2
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit RootAdaptor(PlayerObject* player);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const;
    QStringList SupportedMimeTypes() const;

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    PlayerObject* player_;
};

// org.mpris.MediaPlayer2.Player. Seeking, volume and rate are not offered.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(bool Shuffle READ Shuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ HasEntries)
    Q_PROPERTY(bool CanGoPrevious READ HasEntries)
    Q_PROPERTY(bool CanPlay READ HasEntries)
    Q_PROPERTY(bool CanPause READ HasEntries)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit PlayerAdaptor(PlayerObject* player);

    QString PlaybackStatus() const { return player_->Status(); }
    QString LoopStatus() const { return QStringLiteral("Playlist"); }  // the list wraps at its ends
    double Rate() const { return 1.0; }
    bool Shuffle() const { return false; }
    QVariantMap Metadata() const { return player_->Metadata(); }
    double Volume() const { return 1.0; }
    qlonglong Position() const;
    bool HasEntries() const { return player_->HasEntries(); }
    bool CanSeek() const { return false; }
    // Always: clients offer no command at all, OpenUri included, to a player that cannot be controlled.
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri, const QDBusMessage& call);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    PlayerObject* player_;
};

}  // namespace mpris
