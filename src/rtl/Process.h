#pragma once
// What the process sets up first, before any other part of the program runs.

namespace rtl {

// Sets the process's command line (CmdLine): on Linux the arguments joined; on Windows
// the system's own command line in UTF-8, since the C run-time's arguments are in the
// ANSI code page and have lost what it cannot hold. On Linux a file-size limit is made
// to fail the write with an error the user sees, instead of ending the program.
void StartProcess(int argc, char** argv);

}  // namespace rtl
