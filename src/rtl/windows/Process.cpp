/*
 * Stores the command line as the system gives it, in UTF-8; argv is not used.
 */
#include "rtl/Process.h"

#include <windows.h>

#include "rtl/Params.h"
#include "rtl/windows/WideText.h"

namespace rtl {

void StartProcess(int, char**) { SetCmdLine(Narrow(GetCommandLineW())); }

}  // namespace rtl
