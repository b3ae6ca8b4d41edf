#pragma once
// Where the engine's shared output is opened, counted, watched and closed.
//
// The output opens with the first file, not with the program: on the sound server when there
// is one (and SDL is not told to use another driver), otherwise on SDL. Closing an SDL device
// joins SDL's audio thread, which first lets the output drain for two periods: a device per file
// would make every close wait that long, so every open file shares the one output. An output
// that no file has used for a few seconds is closed by a thread of the engine's own, which lives
// as long as the program once audio has started, so that a player that stands still costs
// neither this program nor the sound server anything; the next open opens a new one. The same
// thread watches the output while it is used and replaces a lost backend (SharedOutput::recover).
//
// Acquire and Release belong to the owners' threads. Opening an output waits for the system's
// sound service for a bounded time, and not under the lock that the thread needs.

#include <string>

namespace media {

class SharedOutput;

class OutputRegistry {
public:
    // The engine's output, opened on the first call, and opened anew after it was closed for
    // want of use or when it failed. Counts a use until Release(). nullptr with the reason when
    // there is no output.
    static SharedOutput* Acquire(std::string& error);
    static void Release(SharedOutput& output);

private:
    static void Watch();  // the registry's thread
};

}  // namespace media
