/*
 * Activates a top-level window with a launcher's token. On X11 it uses raw xcb requests to set the
 * startup ID, to ask the window manager for the focus with the launch time, and to announce the
 * launch as complete. On Wayland it hands the token to Qt through the environment, and elsewhere
 * it falls back to plain activation. LaunchTime pulls the time out of the ID, and a zero result
 * decides that no X11 focus request is sent. If the X11 path does not request the focus, control
 * continues to the generic route.
 */
#include "vcl/qt/Activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <charconv>
#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace vcl {

namespace {

#if QT_CONFIG(xcb)

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // With only_if_exists set to 0 the server creates the atom when it is missing. The reply is
    // allocated by xcb and freed here, and a failed request yields XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask,
                const xcb_client_message_event_t& message) {
    // Propagate is 0. The mask picks which clients of the root window receive the message, and
    // EWMH client messages are addressed to the root.
    xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&message));
}

// True when the window has asked the window manager for the focus with the time of the launch.
bool ActivateOnX11(xcb_connection_t* connection, xcb_window_t window, const std::string& id) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_STARTUP_ID"),
                        Atom(connection, "UTF8_STRING"), 8, std::uint32_t(id.size()), id.data());

    // With no usable time in the ID, no focus request is sent, but the startup ID is still set and
    // the launch is still announced as complete.
    const unsigned long time = LaunchTime(id);
    if (time != 0) {
        xcb_client_message_event_t activate{};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = window;
        activate.type = Atom(connection, "_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = 1;  // asked for by an application
        activate.data.data32[1] = std::uint32_t(time);
        // The substructure masks are the ones the window manager selects on the root, so it
        // receives the request.
        SendToRoot(connection, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   activate);
    }

    // The launch is complete: "remove: ID=..." in pieces of 20 bytes, the terminating zero included.
    std::string text = "remove: ID=\"";
    for (const char c : id) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
    // The terminating zero is sent as part of the text, so the receiver knows where the message
    // ends.
    text += '\0';
    xcb_client_message_event_t piece{};
    piece.response_type = XCB_CLIENT_MESSAGE;
    piece.format = 8;
    piece.window = window;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN"), more = Atom(connection, "_NET_STARTUP_INFO");
    // Each message carries 20 bytes. For example, a 35-byte text goes out as one BEGIN piece
    // holding bytes 0–19 and one continuation holding bytes 20–34; the memset zeroes the unused
    // tail of the last piece.
    for (std::size_t at = 0; at < text.size(); at += sizeof piece.data.data8) {
        piece.type = at == 0 ? begin : more;
        std::memset(piece.data.data8, 0, sizeof piece.data.data8);
        text.copy(reinterpret_cast<char*>(piece.data.data8), sizeof piece.data.data8, at);
        SendToRoot(connection, root, XCB_EVENT_MASK_PROPERTY_CHANGE, piece);
    }
    xcb_flush(connection);
    // True only when the focus was requested, which lets the caller skip plain activation.
    return time != 0;
}

#endif

}  // namespace

unsigned long LaunchTime(const std::string& startupId) {
    // The last "_TIME" in the ID counts, and 5 is that marker's length. For example, "x_TIME12345"
    // gives 12345, while "x_TIME12a", "x_TIME" or an ID without the marker gives 0.
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string::npos) return 0;
    const char* first = startupId.data() + at + 5;
    const char* last = startupId.data() + startupId.size();
    unsigned long time = 0;
    const auto [end, error] = std::from_chars(first, last, time);
    // Everything after the marker must be digits, and the value must fit the 32-bit field of the
    // X11 message; otherwise the result is 0.
    return error == std::errc() && end == last && time <= 0xFFFFFFFFul ? time : 0;
}

void ActivateWithToken(QWidget* window, const std::string& token) {
    const QString platform = QGuiApplication::platformName();
#if QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        // A false result, from a missing native X11 interface or an ID without a time, falls
        // through to activateWindow below.
        if (x11 && ActivateOnX11(x11->connection(), xcb_window_t(window->winId()), token)) return;
    }
#endif
    if (platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    window->activateWindow();
}

}  // namespace vcl
