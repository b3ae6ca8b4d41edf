/*
 * Builds the main window: the constructor registers the global Form1, creates every component in
 * CreateComponents, then runs FormCreate, which takes a file from the command line and routes
 * hand-overs to ToFront. Command labels come from the kCommands table, made in slices among the
 * other components, and each gets sa1's press handlers. The player's end notice and the endHeard_
 * timer feed the playback monitor Timer1, and list changes cancel a chained next track unless an
 * advance is under way.
 */
#include "app/Unit1.h"

#include <functional>
#include <span>

#include "app/InstanceManager.h"
#include "rtl/Params.h"
#include "vcl/Application.h"
#include "web/LinkTargets.h"

using namespace vcl;

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TForm1* Form1 = nullptr;
bool IsPaused = false;

namespace {

// Every call sets the dialog font face, so only height, colour and style differ between fonts.
void SetFont(TFont* font, int height, TColor color, TFontStyles style) {
    font->SetName(kDialogFont);
    font->SetHeight(height);
    font->SetColor(color);
    font->SetStyle(style);
}

// A command label: the field that holds it, its caption, place and tab position, and what a
// click runs.
struct Command {
    // A pointer to member: CreateComponents stores the new label through this->*field.
    TUrlText* TForm1::*field;
    const char* caption;
    int left, top, width, tabOrder;
    // Bound to the window with std::bind_front to become the label's OnClick.
    void (TForm1::*click)(TObject*);
};

// The command labels in the order the window makes them; other components are made between them.
constexpr Command kCommands[] = {
    {&TForm1::usa1, "Unselect All", 128, 408, 60, 2, &TForm1::usa1Click},
    {&TForm1::OpenButton, "Get Music...", 8, 392, 61, 3, &TForm1::OpenButtonClick},
    {&TForm1::PlayButton, "Play", 8, 456, 24, 5, &TForm1::PlayButtonClick},
    {&TForm1::PauseButton, "Pause", 72, 456, 34, 6, &TForm1::PauseButtonClick},
    {&TForm1::StopButton, "Stop", 144, 456, 34, 7, &TForm1::StopButtonClick},
    {&TForm1::sa1, "Select all", 128, 392, 47, 8, &TForm1::sa1Click},
    {&TForm1::MoveUpbutton, "Move Up", 232, 392, 48, 9, &TForm1::MoveUpbuttonClick},
    {&TForm1::MoveDownButton, "Move Down", 232, 408, 62, 10, &TForm1::MoveDownButtonClick},
    {&TForm1::RemoveButton, "Remove", 360, 392, 44, 11, &TForm1::RemoveButtonClick},
    {&TForm1::LoadButton, "Load Playlist...", 8, 408, 72, 12, &TForm1::LoadButtonClick},
    {&TForm1::SaveButton, "Save Playlist...", 8, 424, 73, 13, &TForm1::SaveButtonClick},
    {&TForm1::SkipNextButton, "Skip Next ->", 216, 456, 62, 15, &TForm1::SkipNextButtonClick},
    {&TForm1::SkipPreviousButton, "<- Skip Previous", 304, 456, 81, 16, &TForm1::SkipPreviousButtonClick},
};

// The playlist dialogs' file type.
constexpr const char* kPlaylistExt = "qpl";
constexpr const char* kPlaylistFilter = "Quilby Playlist files|*.qpl";

}  // namespace

// player_ exists before CreateComponents runs, so play1 can point at it; Form1 is set before any
// component is made.
TForm1::TForm1() : player_(std::make_unique<media::TMediaPlayer>()) {
    Form1 = this;
    CreateComponents();
    FormCreate(this);
}

TForm1::~TForm1() {
    // Only clears Form1 if no other window has registered since.
    if (Form1 == this) Form1 = nullptr;
}

// Both fonts come from the Look values; url is stored as given, TUrlText::kNoLink for labels whose
// click runs a command instead.
TUrlText* TForm1::LinkLabel(const char* caption, Place place, Look look, Look highlight, const char* url) {
    auto* label = Own<TUrlText>(this);
    label->SetBounds(place.left, place.top, place.width, place.height);
    SetFont(label->Font(), look.height, look.color, look.style);
    label->SetCaption(caption);
    label->SetTabOrder(place.tabOrder);
    SetFont(label->HighLightFont(), highlight.height, highlight.color, highlight.style);
    label->Url = url;
    return label;
}

TUrlText* TForm1::CommandLabel(const char* caption, int left, int top, int width, int tabOrder) {
    // Height 17, a white 11 font, a red underlined highlight and no target, so a click runs only
    // the OnClick the caller sets.
    TUrlText* label = LinkLabel(caption, {left, top, width, 17, tabOrder}, {11, clWhite, 0}, {11, clRed, fsUnderline},
                                TUrlText::kNoLink);
    label->OnMouseDown = std::bind_front(&TForm1::sa1MouseDown, this);
    label->OnMouseUp = std::bind_front(&TForm1::sa1MouseUp, this);
    return label;
}

void TForm1::CreateComponents() {
    // A shrinking view of kCommands: each makeCommands call takes its first count entries, so the
    // calls' counts 2, 3, 6 and 2 must add up to the table's 13 entries and follow its order, and
    // no call may ask for more than remain.
    std::span<const Command> commands = kCommands;
    // Makes the next `count` command labels of kCommands.
    const auto makeCommands = [&](std::size_t count) {
        for (const Command& c : commands.first(count)) {
            TUrlText* label = CommandLabel(c.caption, c.left, c.top, c.width, c.tabOrder);
            label->OnClick = std::bind_front(c.click, this);
            this->*c.field = label;
        }
        commands = commands.subspan(count);
    };

    SetCaption(kProgramTitle);
    SetBounds(207, 69, 465, 567);
    SetColor(clBlack);
    SetFont(Font(), 11, clWhite, 0);

    play1 = player_.get();
    play1->AutoRewind = false;
    endWatch_ = std::make_unique<TNoticeWatch>(play1->EndNotice(), [this] { TrackEnded(); });
    endHeard_ = Own<TTimer>();
    // Fires once per enabling: the handler disables itself first, then runs the monitor's tick
    // only while Timer1 is running.
    endHeard_->SetEnabled(false);
    endHeard_->OnTimer = [this](TObject*) {
        endHeard_->SetEnabled(false);
        if (Timer1->Enabled()) Timer1Timer(Timer1);
    };

    open1 = Own<TOpenDialog>();
    open1->DefaultExt = "mp3";
    open1->FileName = "*.mp3";
    open1->Filter =
        "MP3 Music Files|*.mp3|Wave Files|*.wav|RMI files|*.rmi|Midi Music|*.mid|All Music|*.mp3;*.wav;*.rmi;*.mid";
    open1->Options = ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofHideReadOnly | ofEnableSizing;

    l1 = Own<TCheckListBox>(this);
    l1->SetBounds(0, 0, 465, 377);
    l1->SetColor(clBlack);
    SetFont(l1->Font(), 11, clWhite, 0);
    l1->SetTabOrder(1);
    l1->SetAccessibleName("Playlist");
    l1->OnClick = [this](TObject* sender) { l1Click(sender); };
    l1->OnClickCheck = [this](TObject* sender) { l1ClickCheck(sender); };
    // What comes next may change with the list: a track chained for it must not be heard.
    l1->OnChange = [this] {
        // During an advance the chained track is the one being taken up, so cancelling it then
        // would drop it.
        if (!advancing_) play1->CancelNext();
    };
    l1->OnDropFiles = [this](TObject* sender, const std::vector<std::string>& files) { l1DropFiles(sender, files); };

    makeCommands(2);  // usa1, OpenButton

    Bevel1 = Own<TBevel>(this);
    Bevel1->SetBounds(8, 440, 449, 9);

    Progress = Own<TProgressBar>(this);
    Progress->SetBounds(8, 480, 449, 16);
    Progress->SetMin(0);
    Progress->SetMax(0);
    Progress->SetTabOrder(4);
    Progress->SetAccessibleName("Position");

    Timer1 = Own<TTimer>();
    Timer1->SetEnabled(false);
    Timer1->SetInterval(500);
    Timer1->OnTimer = [this](TObject* sender) { Timer1Timer(sender); };

    makeCommands(3);  // PlayButton, PauseButton, StopButton

    t2 = Own<TTimer>();
    t2->SetEnabled(false);
    t2->SetInterval(750);
    t2->OnTimer = [this](TObject* sender) { t2Timer(sender); };

    makeCommands(6);  // sa1, MoveUpbutton, MoveDownButton, RemoveButton, LoadButton, SaveButton

    Bevel2 = Own<TBevel>(this);
    Bevel2->SetBounds(6, 384, 449, 9);

    OD2 = Own<TOpenDialog>();
    OD2->Title = "Load a playlist";
    OD2->DefaultExt = kPlaylistExt;
    OD2->Filter = kPlaylistFilter;

    sd1 = Own<TSaveDialog>();
    sd1->Title = "Save Playlist";
    sd1->DefaultExt = kPlaylistExt;
    sd1->FileName = "*.qpl";
    sd1->Filter = kPlaylistFilter;

    mail = LinkLabel(web::kFooterNotice, {8, 552, 137, 17, 14}, {11, clLime, 0}, {11, clRed, fsUnderline},
                     web::kFooterMail);

    makeCommands(2);  // SkipNextButton, SkipPreviousButton

    UrlText1 = LinkLabel("Burn your DVD's to CD!", {328, 512, 115, 17, 17}, {11, clYellow, fsUnderline},
                         {11, clRed, fsUnderline}, web::kBurnLink);
    UrlText2 = LinkLabel("Download unlimited MP3's", {328, 528, 128, 17, 18}, {11, clAqua, fsUnderline},
                         {11, clFuchsia, fsUnderline}, web::kDownloadLink);

    Edit1 = Own<TEdit>(this);
    Edit1->SetBounds(8, 504, 113, 17);
    SetFont(Edit1->Font(), 11, clMaroon, 0);
    Edit1->SetText("Music");
    Edit1->SetTabOrder(19);
    Edit1->SetAccessibleName("Search text");

    UrlText3 = LinkLabel("Search", {128, 504, 47, 20, 20}, {13, clSkyBlue, fsUnderline}, {13, clAqua, fsUnderline},
                         TUrlText::kNoLink);
    UrlText3->OnClick = [this](TObject* sender) { UrlText3Click(sender); };
}

void TForm1::FormCreate(TObject*) {
    // Later copies' hand-overs bring this window forward through ToFront.
    InstanceManager::OnHandOver = [this] { ToFront(); };
    // Parameter 1 of this copy's own command line becomes a ticked entry, as in a hand-over, but
    // the path is used as given rather than made absolute.
    if (rtl::ParamCount() != 0) {
        const int i = l1->Add(rtl::ParamStr(1));
        l1->SetChecked(i, true);
    }
    Progress->SetBarColor(clRed);
    IsPaused = false;
    // Prepends to the caption set in CreateComponents, so each FormCreate call adds the sign once
    // more.
    mail->SetCaption("\xC2\xA9" + mail->Caption());
}

// After a hand-over, with the token that the second copy's launcher gave it, so that
// desktops that keep windows from taking the focus on their own still let it come.
void TForm1::ToFront() {
    // The window is restored before it is raised; outside a hand-over the token passed is empty.
    Application->Restore();
    Application->BringToFront(InstanceManager::HandOverToken());
}
