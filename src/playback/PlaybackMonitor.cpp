// The playback monitor: Timer1 follows the loaded track with the progress bar and
// moves on to the next playable entry at its end; t2 blinks the Pause command
// while playback is paused.

#include "app/Unit1.h"

namespace {

// How near its end a track has the next one opened and chained after it: time enough to open
// and decode ahead on a loaded machine, and at least two of Timer1's ticks.
constexpr int kPrepareAheadMs = 3000;

}  // namespace

// A track that has played out stays at its end position, so the end test holds
// from the first tick after it; the player's end notice runs the tick at once.
// A paused track stands still and is not advanced unless it was paused exactly
// at its end. A track whose sound went away for good ends the playback with the
// player's reason, and the window is idle.
void TForm1::Timer1Timer(TObject*) {
    // An emptied playlist ends the tick before the player is asked anything.
    if (l1->Count() == 0) {
        ResetAll();
        return;
    }
    if (const std::string failure = play1->ErrorMessage(); !failure.empty()) {
        ResetAll();
        throw media::EMCIDeviceError(failure);
    }
    if (Progress->Max() != 0) Progress->SetPosition(play1->Position());
    if (play1->Position() == play1->Length()) {
        // The next track may already sound, chained after this one; playtune adopts it
        // when it is the entry chosen here, and closes it otherwise.
        advancing_ = true;
        struct Over {
            bool& advancing;
            ~Over() { advancing = false; }
        } over{advancing_};
        ResetAll();
        selectnext();
        playtune(l1->ItemIndex());
        return;
    }
    PrepareNext();
    // The window follows the sound: the last frame is on its way through the output, and
    // the advance comes when it is heard.
    if (const int wait = play1->MsUntilEndHeard(); wait > 0) {
        endHeard_->SetInterval(wait);
        endHeard_->SetEnabled(true);
    }
}

void TForm1::TrackEnded() {
    if (play1->TakeEndNotice() && Timer1->Enabled()) Timer1Timer(Timer1);
}

void TForm1::PrepareNext() {
    if (!Timer1->Enabled() || IsPaused || !play1->IsOpen() || !play1->NextFileName().empty()) return;
    const int length = play1->Length();
    const int position = play1->Position();
    if (position == length || length - position > kPrepareAheadMs) return;
    const int next = PeekNext();
    if (next >= 0) play1->OpenNext(l1->Text(next));
}

// Any colour but white turns white, so the blink settles into white and red.
void TForm1::t2Timer(TObject*) {
    vcl::TFont* font = PauseButton->Font();
    font->SetColor(font->Color() == vcl::clWhite ? vcl::clRed : vcl::clWhite);
}
