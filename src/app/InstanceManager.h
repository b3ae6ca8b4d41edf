#pragma once
// Keeps the program to one running copy. A copy started while another runs
// hands its command line, working folder and activation token to the running copy and ends;
// the running copy appends the file named by parameter 1, ticked, and comes
// to the front through OnHandOver.

#include <functional>
#include <string>

#include "handover/Frame.h"

namespace InstanceManager {

// Set by the main window to bring itself to the front; called after every hand-over.
extern std::function<void()> OnHandOver;

// What a hand-over of the file does: the file is appended to the playlist,
// ticked, and the window comes to the front. Nothing while there is no main window.
void TakeFile(const std::string& path);

// While a hand-over is being handled, the activation token that the second copy's
// launcher gave it, with which the window may come to the front; empty otherwise.
const std::string& HandOverToken();

// What the running copy does with a second copy's message: parameter 1 of its command line,
// taken as seen from its working folder, becomes a ticked entry (TakeFile), and with no
// parameter the window only comes to the front. False, and nothing is done, while there is
// no main window.
bool TakeHandOver(const handover::Message& message);

// Each system's own (src/app/linux, src/app/windows).
// Runs before the application object exists. Returns false when this copy
// handed its command line to a running copy, or found the start of copies
// held up for five seconds; the program then ends with exit code 0 and shows
// nothing. Otherwise this copy runs, listening for hand-overs unless the
// meeting folder cannot be used or a running copy failed to answer.
bool Startup(int argc, char** argv);
// Once the application object exists: takes hand-overs inside its event loop.
void Listen();
// At program end: stops listening and removes this copy's socket.
void Finish();

}  // namespace InstanceManager
