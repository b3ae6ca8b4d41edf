/*
 * Maps the remote control's transport commands onto the window's click handlers, reading the
 * playback state from the prefix of the window's title.
 */
#include "app/MediaCommands.h"

#include "app/Unit1.h"

TPlayState PlayState(const TForm1& form) {
    const std::string title = form.Caption();
    // rfind from position 0 can only match at the start, so a title that begins with kPlayingTitle
    // and then names the file counts as Playing; any title matching neither prefix counts as
    // Stopped.
    if (title.rfind(kPlayingTitle, 0) == 0) return TPlayState::Playing;
    if (title.rfind(kPausedTitle, 0) == 0) return TPlayState::Paused;
    return TPlayState::Stopped;
}

void PlayPauseCommand(TForm1& form) {
    if (PlayState(form) == TPlayState::Stopped)
        form.PlayButtonClick(form.PlayButton);
    else
        form.PauseButtonClick(form.PauseButton);
}

void PlayCommand(TForm1& form) {
    const TPlayState state = PlayState(form);
    if (state == TPlayState::Stopped)
        form.PlayButtonClick(form.PlayButton);
    else if (state == TPlayState::Paused)
        form.PauseButtonClick(form.PauseButton);
}

void PauseCommand(TForm1& form) {
    if (PlayState(form) == TPlayState::Playing) form.PauseButtonClick(form.PauseButton);
}

void StopCommand(TForm1& form) { form.StopButtonClick(form.StopButton); }
void NextCommand(TForm1& form) { form.SkipNextButtonClick(form.SkipNextButton); }
void PreviousCommand(TForm1& form) { form.SkipPreviousButtonClick(form.SkipPreviousButton); }
