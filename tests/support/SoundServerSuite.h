#pragma once
// A suite of tests that play through one private sound server of `Rate` Hz, started before its
// first test and ended after its last.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/SoundServer.h"

template <int Rate>
class SoundServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        server = new SoundServer(Rate);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static inline SoundServer* server = nullptr;
};
