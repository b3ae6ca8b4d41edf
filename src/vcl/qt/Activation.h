#pragma once
// Bringing a window to the front with the activation token that a launcher gave a start of
// the program, so that desktops that keep windows from taking the focus on their own (focus
// stealing prevention) still let it come: the user asked for it.

#include <string>

class QWidget;

namespace vcl {

// Activates the top-level window with the token. On Wayland the token goes to the compositor
// through xdg-activation: Qt 6.5 and later take it from XDG_ACTIVATION_TOKEN when a window asks
// to be activated (Qt 6.4's Wayland plugin offers programs no way to give it one). On X11 the
// token is a startup notification ID: it is set as the window's _NET_STARTUP_ID, the window asks
// the window manager for the focus with the time of the launch that the ID carries ("_TIME..."),
// and the launch is announced as complete, which ends the launcher's busy cursor. Elsewhere the
// window is activated as usual.
void ActivateWithToken(QWidget* window, const std::string& token);

// The time of the launch that a startup notification ID carries after "_TIME"; 0 when none.
unsigned long LaunchTime(const std::string& startupId);

}  // namespace vcl
