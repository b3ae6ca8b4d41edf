#pragma once
// The main window: the playlist above, the commands below it, the progress bar,
// the search box and the links at the foot.

#include <memory>
#include <string>
#include <vector>

#include "controls/UrlText.h"
#include "media/MediaPlayer.h"
#include "vcl/Bevel.h"
#include "vcl/CheckListBox.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/NoticeWatch.h"
#include "vcl/ProgressBar.h"
#include "vcl/Timer.h"

using vcl::TObject;

class TForm1 : public vcl::TForm {
public:
    TForm1();
    ~TForm1() override;

    // The components, owned by the window. Every TUrlText is a link label; the "commands" are
    // the labels that serve as buttons.
    media::TMediaPlayer* play1;    // the media player: plays the loaded entry's file
    vcl::TOpenDialog* open1;       // file dialog of "Get Music...": picks music files
    vcl::TCheckListBox* l1;        // the playlist: a path and a tick per entry; its current entry is the cursor
    TUrlText* usa1;                // command "Unselect All"
    TUrlText* OpenButton;          // command "Get Music..."
    vcl::TBevel* Bevel1;           // the rule above the playback commands
    vcl::TProgressBar* Progress;   // position in the loaded track; maximum 0 while none is loaded
    vcl::TTimer* Timer1;           // the playback monitor: 500 ms ticks while a track is loaded
    TUrlText* PlayButton;          // command "Play"
    TUrlText* PauseButton;         // command "Pause", "Continue" while paused
    TUrlText* StopButton;          // command "Stop"
    vcl::TTimer* t2;               // blinks the Pause command while paused: 750 ms ticks
    TUrlText* sa1;                 // command "Select all"; its press handlers serve every command
    TUrlText* MoveUpbutton;        // command "Move Up"
    TUrlText* MoveDownButton;      // command "Move Down"
    TUrlText* RemoveButton;        // command "Remove", disabled from the start of a track until Stop
    TUrlText* LoadButton;          // command "Load Playlist..."
    TUrlText* SaveButton;          // command "Save Playlist..."
    vcl::TBevel* Bevel2;           // the rule below the playlist
    vcl::TOpenDialog* OD2;         // file dialog of "Load Playlist..."
    vcl::TSaveDialog* sd1;         // file dialog of "Save Playlist..."
    TUrlText* mail;                // the footer notice, a mail link
    TUrlText* SkipNextButton;      // command "Skip Next ->"
    TUrlText* SkipPreviousButton;  // command "<- Skip Previous"
    TUrlText* UrlText1;            // web link "Burn your DVD's to CD!"
    TUrlText* UrlText2;            // web link "Download unlimited MP3's"
    vcl::TEdit* Edit1;             // the search box
    TUrlText* UrlText3;            // command "Search": the search service's page for Edit1's text

    void sa1MouseDown(TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void sa1MouseUp(TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void OpenButtonClick(TObject* Sender);
    void sa1Click(TObject* Sender);
    void usa1Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void l1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void PlayButtonClick(TObject* Sender);
    void PauseButtonClick(TObject* Sender);
    void StopButtonClick(TObject* Sender);
    void t2Timer(TObject* Sender);
    void MoveUpbuttonClick(TObject* Sender);
    void MoveDownButtonClick(TObject* Sender);
    void RemoveButtonClick(TObject* Sender);
    void LoadButtonClick(TObject* Sender);
    void SaveButtonClick(TObject* Sender);
    void playtune(int index);
    void ResetPause();
    void ResetAll();
    int selectnext();
    int selectprevious();
    void SkipNextButtonClick(TObject* Sender);
    void SkipPreviousButtonClick(TObject* Sender);
    void l1ClickCheck(TObject* Sender);
    void ToFront();
    void UrlText3Click(TObject* Sender);
    void hideremove();
    void showremove();
    // Files and folders dropped onto the playlist; a playlist file's existing entries appended.
    void l1DropFiles(TObject* Sender, const std::vector<std::string>& Files);
    void AppendPlaylist(const std::string& FileName);

    // Gapless playback, beside the commands: near the end of a track the entry that the
    // end-of-track advance will choose is opened ahead, chained after the playing one.
    int PeekNext();      // the entry selectnext would choose, found without changing anything; -1: none
    void PrepareNext();  // chains that entry when the playing track is near its end
    void TrackEnded();   // the player's end notice: the monitor's tick runs at once

private:
    void CreateComponents();
    struct Place {
        int left, top, width, height, tabOrder;
    };
    struct Look {
        int height;
        vcl::TColor color;
        vcl::TFontStyles style;
    };
    // A link label at its place, with its own font, its highlight font and its target.
    TUrlText* LinkLabel(const char* caption, Place place, Look look, Look highlight, const char* url);
    // A command label: white, red and underlined under the pointer, no target, press feedback.
    TUrlText* CommandLabel(const char* caption, int left, int top, int width, int tabOrder);
    std::unique_ptr<media::TMediaPlayer> player_;
    std::unique_ptr<vcl::TNoticeWatch> endWatch_;
    // Runs the monitor's tick once the end of a track with its successor chained is heard, so
    // that the window changes with the sound rather than ahead of it by the output's latency.
    vcl::TTimer* endHeard_ = nullptr;
    bool advancing_ = false;  // an end-of-track advance is under way: it adopts the chained track
};

// The program's title: the application's, and the window's while nothing plays.
inline constexpr const char* kProgramTitle = "Quilby MP3 Player";
// While a track is loaded the title names its state and file; the Skips look for the
// playing mark in it.
inline const std::string kPlayingMark = "Playing:";
inline const std::string kPlayingTitle = std::string(kProgramTitle) + ": " + kPlayingMark + "  ";
inline const std::string kPausedTitle = std::string(kProgramTitle) + ": Paused:  ";

// The one main window, or nullptr while it does not exist.
extern TForm1* Form1;
// True while playback is paused.
extern bool IsPaused;
