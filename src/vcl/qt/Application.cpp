/*
 * Wraps QApplication behind TApplication. The constructor publishes the object as the global
 * Application, names the desktop entry and installs the accessibility factory. Run shows the main
 * form and then enters Qt's event loop. Restore un-minimizes the main form's window, and
 * BringToFront raises it and activates it, with or without a launcher's token.
 */
#include "vcl/Application.h"

#include <QApplication>

#include "vcl/qt/Accessible.h"
#include "vcl/qt/Activation.h"
#include "vcl/qt/Widget.h"

namespace vcl {

struct TApplication::Native {
    Native(int& argc, char** argv) : qt(argc, argv) {}
    QApplication qt;
};

TApplication::TApplication(int& argc, char** argv) : native_(std::make_unique<Native>(argc, argv)) {
    Application = this;
    // Desktops match the window to its desktop entry (icon, task bar) by this name.
    QGuiApplication::setDesktopFileName("quilby-mp3-player");
    // This runs after Native has constructed the QApplication, which the factory installation
    // requires.
    InstallAccessibility();
}

TApplication::~TApplication() {
    // The global is cleared only if it still points at this object.
    if (Application == this) Application = nullptr;
}

int TApplication::Run() {
    if (MainForm) MainForm->Show();
    return native_->qt.exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::Restore() {
    if (!MainForm || !MainForm->Minimized()) return;
    QWidget* window = WidgetOf(MainForm);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

void TApplication::BringToFront(const std::string& activationToken) {
    if (!MainForm) return;
    QWidget* window = WidgetOf(MainForm);
    // A hidden or disabled main window is neither raised nor activated.
    if (!window->isVisible() || !window->isEnabled()) return;
    window->raise();
    if (activationToken.empty())
        window->activateWindow();
    else
        ActivateWithToken(window, activationToken);
}

}  // namespace vcl
