// Every test program runs offscreen with the dummy audio driver and one application object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Application.h"

namespace {

// Sets a variable of the environment unless it is set already.
void Default(const char* name, const char* assignment) {
    if (!std::getenv(name)) putenv(const_cast<char*>(assignment));
}

}  // namespace

int main(int argc, char** argv) {
    Default("QT_QPA_PLATFORM", "QT_QPA_PLATFORM=offscreen");
    Default("SDL_AUDIODRIVER", "SDL_AUDIODRIVER=dummy");
    vcl::TApplication application(argc, argv);
    application.Title = "Quilby MP3 Player";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
