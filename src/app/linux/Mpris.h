#pragma once
// The player on the desktop's session bus as an MPRIS 2 media player, so that the
// media keys, the desktop's sound menu and playerctl run the window's own commands
// and see its playback state. The connection is made once the window has been drawn,
// so that it never holds up the window's first appearance. Without a session bus, or
// when another program holds the name, the player runs as before, without it, and
// says nothing.

#include <memory>

class TForm1;

class TMpris {
public:
    explicit TMpris(TForm1& form);
    ~TMpris();
    TMpris(const TMpris&) = delete;
    TMpris& operator=(const TMpris&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
