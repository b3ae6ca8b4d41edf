// The program's entry, on Linux and on Windows: the single-instance guard decides
// whether this copy runs; then the application object, the main window and the event
// loop. On Windows the program is a windowed one, and its command line is the system's
// wide one (rtl::StartProcess).

#include "app/Desktop.h"
#include "app/InstanceManager.h"
#include "app/Unit1.h"
#include "rtl/Process.h"
#include "vcl/Application.h"

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv);
    if (!InstanceManager::Startup(argc, argv)) return 0;
    int exitCode = 0;
    {
        vcl::TApplication application(argc, argv);
        application.Title = kProgramTitle;
        TForm1 form;
        application.MainForm = &form;
        InstanceManager::Listen();
        TDesktop desktop(form);
        exitCode = application.Run();
        InstanceManager::Finish();
        application.MainForm = nullptr;
    }
    return exitCode;
}
