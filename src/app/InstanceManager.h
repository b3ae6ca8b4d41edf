#pragma once
// Keeps the program to one running copy. A copy started while another runs
// hands its command line, working folder and activation token to the running copy and ends;
// the running copy appends the file named by parameter 1, ticked, and comes
// to the front through OnHandOver.

#include <functional>
#include <string>

namespace InstanceManager {

// Set by the main window to bring itself to the front; called after every hand-over.
extern std::function<void()> OnHandOver;

// What a hand-over of the file does: the file is appended to the playlist,
// ticked, and the window comes to the front. Nothing while there is no main window.
void TakeFile(const std::string& path);

// While a hand-over is being handled, the activation token that the second copy's
// launcher gave it, with which the window may come to the front; empty otherwise.
const std::string& HandOverToken();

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
