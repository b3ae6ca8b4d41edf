#pragma once
// The end notice: what the media threads signal when a track's last frame has been handed to
// the output, and the owner's event loop watches. On Linux an eventfd; on Windows the handle of
// a manual-reset event object, whose value fits an int as every kernel handle's does. The
// engine signals it, the media player makes, takes and closes it.

namespace media {

int MakeEndNotice();  // -1 when none can be made
void SignalEndNotice(int notice);
bool TakeEndNotice(int notice);  // empties it; whether it had been signalled
void CloseEndNotice(int notice);

}  // namespace media
