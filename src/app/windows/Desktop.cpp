/*
 * On Windows, TDesktop only owns a Glue. Glue's constructor routes each media key the form reports
 * to the matching command, and its destructor clears that handler again.
 */
#include "app/Desktop.h"

#include "app/MediaCommands.h"
#include "app/Unit1.h"

// The media keys run the commands that the desktop's remote control runs on Linux.
struct TDesktop::Glue {
    explicit Glue(TForm1& form) : form(form) {
        form.OnMediaKey = [&form](vcl::TMediaKey key) {
            // A key value outside the six cases leaves the switch and does nothing.
            switch (key) {
                case vcl::TMediaKey::mkPlayPause:
                    return PlayPauseCommand(form);
                case vcl::TMediaKey::mkPlay:
                    return PlayCommand(form);
                case vcl::TMediaKey::mkPause:
                    return PauseCommand(form);
                case vcl::TMediaKey::mkStop:
                    return StopCommand(form);
                case vcl::TMediaKey::mkNext:
                    return NextCommand(form);
                case vcl::TMediaKey::mkPrevious:
                    return PreviousCommand(form);
            }
        };
    }
    ~Glue() { form.OnMediaKey = nullptr; }
    TForm1& form;
};

TDesktop::TDesktop(TForm1& form) : glue_(std::make_unique<Glue>(form)) {}
TDesktop::~TDesktop() = default;
