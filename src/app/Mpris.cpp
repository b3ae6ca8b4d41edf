#include "app/Mpris.h"

#include <QTimer>

#include "app/MprisPlayer.h"

struct TMpris::Connection {
    QObject pending;  // the start waiting in the event loop goes with it
    std::unique_ptr<mpris::PlayerObject> player;
};

TMpris::TMpris(TForm1& form) : connection_(std::make_unique<Connection>()) {
    // Connecting waits for the bus's answers: the window is shown first.
    QTimer::singleShot(0, &connection_->pending, [this, &form] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        auto player = std::make_unique<mpris::PlayerObject>(form, bus);
        if (!bus.registerObject(mpris::ObjectPath, player.get(), QDBusConnection::ExportAdaptors)) return;
        if (!bus.registerService(mpris::BusName)) {
            bus.unregisterObject(mpris::ObjectPath);
            return;
        }
        connection_->player = std::move(player);
    });
}

TMpris::~TMpris() {
    if (!connection_->player) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(mpris::BusName);
    bus.unregisterObject(mpris::ObjectPath);
}
