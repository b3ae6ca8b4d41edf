#include "app/linux/Mpris.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/Unit1.h"
#include "app/linux/MprisPlayer.h"
#include "vcl/qt/Widget.h"

// Connecting waits for the bus's answers, a few milliseconds: it is done once the window
// has been drawn for the first time, or after a second when it is not drawn at once.
struct TMpris::Connection : QObject {
    QWidget* window = nullptr;
    std::function<void()> connect;
    std::unique_ptr<mpris::PlayerObject> player;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) Soon();
        return false;
    }

    void Soon() {
        if (!window) return;
        window->removeEventFilter(this);
        window = nullptr;
        QTimer::singleShot(0, this, connect);
    }
};

TMpris::TMpris(TForm1& form) : connection_(std::make_unique<Connection>()) {
    Connection* c = connection_.get();
    c->connect = [c, &form] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        auto player = std::make_unique<mpris::PlayerObject>(form, bus);
        if (!bus.registerObject(mpris::ObjectPath, player.get(), QDBusConnection::ExportAdaptors)) return;
        if (!bus.registerService(mpris::BusName)) {
            bus.unregisterObject(mpris::ObjectPath);
            return;
        }
        c->player = std::move(player);
    };
    c->window = vcl::WidgetOf(&form);
    c->window->installEventFilter(c);
    QTimer::singleShot(1000, c, [c] { c->Soon(); });
}

TMpris::~TMpris() {
    if (connection_->window) connection_->window->removeEventFilter(connection_.get());
    if (!connection_->player) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(mpris::BusName);
    bus.unregisterObject(mpris::ObjectPath);
}
