#pragma once
// The transport commands as a media player's remote control gives them (the desktop's media
// keys, its sound menu), each running the window's own command that fits the playback state.

class TForm1;

enum class TPlayState { Stopped, Playing, Paused };

// The playback state that the window's title tells.
TPlayState PlayState(const TForm1& form);

// Starts a track when stopped; otherwise the Pause command, which pauses or continues.
void PlayPauseCommand(TForm1& form);
// Continues a paused track and starts one when stopped; a playing track plays on.
void PlayCommand(TForm1& form);
// Pauses a playing track; nothing otherwise.
void PauseCommand(TForm1& form);
void StopCommand(TForm1& form);
void NextCommand(TForm1& form);
void PreviousCommand(TForm1& form);
