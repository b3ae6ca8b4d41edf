/*
 * With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending the
 * process.
 */
#include "rtl/Process.h"

#include <csignal>

#include "rtl/Params.h"

namespace rtl {

void StartProcess(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);
    SetCmdLine(BuildCommandLine(argc, argv));
}

}  // namespace rtl
