#pragma once
// The desktop's own ways into the running player, made once the main window exists: on Linux
// the player on the session bus (MPRIS), on Windows the keyboard's media keys.

#include <memory>

class TForm1;

class TDesktop {
public:
    explicit TDesktop(TForm1& form);
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

private:
    struct Glue;
    std::unique_ptr<Glue> glue_;
};
