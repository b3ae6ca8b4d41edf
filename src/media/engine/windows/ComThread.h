#pragma once
// Media Foundation needs COM on every thread that calls it: a thread without it (the decoding
// thread, the registry's) joins the multithreaded apartment at its first call and leaves it when
// it ends; a thread that has its own apartment (the window's) keeps it.

namespace media {

void EnsureComThread();

}  // namespace media
