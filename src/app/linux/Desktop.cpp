/*
 * On Linux the desktop glue holds only the MPRIS connection, made with the window.
 */
#include "app/Desktop.h"

#include "app/linux/Mpris.h"

struct TDesktop::Glue {
    explicit Glue(TForm1& form) : mpris(form) {}
    TMpris mpris;
};

TDesktop::TDesktop(TForm1& form) : glue_(std::make_unique<Glue>(form)) {}
TDesktop::~TDesktop() = default;
