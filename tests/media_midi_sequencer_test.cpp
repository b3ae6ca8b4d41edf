// The MIDI sequencer: each message reaches the synthesizer at the frame where it falls, however
// the sound is asked for, exactly the file's length is rendered, and a rewind starts again from
// a reset synthesizer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "media/engine/MidiSequencer.h"
#include "support/Fixtures.h"

using namespace fixtures;

namespace {

constexpr int kRate = 44100;

// Notes what it is sent, and at how many frames rendered.
class RecordingSynth final : public media::MidiSynth {
public:
    void reset() override { sent.push_back({rendered, 0xFF}); }
    void send(const media::MidiMessage& message) override { sent.push_back({rendered, message.status}); }
    bool render(float* out, long frames) override {
        if (fails) return false;
        for (long i = 0; i < 2 * frames; ++i) out[i] = 0.5f;
        rendered += frames;
        return true;
    }

    struct Sent {
        long long frame;
        int status;  // 0xFF: a reset
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    long long rendered = 0;
    bool fails = false;
};

void PrintTo(const RecordingSynth::Sent& sent, std::ostream* out) {
    *out << std::hex << sent.status << std::dec << " at " << sent.frame;
}

// 500 ticks a quarter at 120 beats a minute, one tick a millisecond (44.1 frames), with half a
// millisecond a tick for one tick: notes on channels 1 to 4 at 0, 10, 10.5 (frame 463.05) and
// 99.5 ms (4387.95), and the end of the track at 100.5 ms (4432.05).
std::string Tune() {
    const std::string events = Vlq(0) + "\x90\x3C\x64" + Vlq(10) + "\x91\x3C\x64" + TempoEvent(0, 250000) + Vlq(1) +
                               "\x92\x3C\x64" + TempoEvent(0, 500000) + Vlq(89) + "\x93\x3C\x64";
    return MidiHeader(0, 1, 500) + MidiTrack(events + EndOfTrack(1));
}

class Sequencer : public ::testing::TestWithParam<long> {};

TEST_P(Sequencer, SendsEachMessageAtItsFrameAndRendersTheLengthExactly) {
    const std::string smf = Tune();
    media::MidiEvents events;
    std::string error;
    ASSERT_TRUE(events.open(smf, error)) << error;
    RecordingSynth synth;
    media::MidiSequencer sequencer(events, kRate, synth);
    ASSERT_EQ(sequencer.frames(), 4432);

    std::vector<float> out(std::size_t(2 * GetParam()));
    long long total = 0;
    while (const long made = sequencer.render(out.data(), GetParam())) {
        ASSERT_GT(made, 0);
        ASSERT_LE(made, GetParam());
        total += made;
    }
    EXPECT_EQ(total, sequencer.frames());
    EXPECT_EQ(synth.rendered, total);
    using Sent = RecordingSynth::Sent;
    const std::vector<Sent> expected = {{0, 0xFF}, {0, 0x90}, {441, 0x91}, {463, 0x92}, {4387, 0x93}};
    EXPECT_EQ(synth.sent, expected);

    // Again from the start, from a reset synthesizer.
    synth.sent.clear();
    synth.rendered = 0;
    sequencer.rewind();
    EXPECT_EQ(sequencer.render(out.data(), 1), 1);
    EXPECT_EQ(synth.sent, (std::vector<Sent>{{0, 0xFF}, {0, 0x90}}));
}

// Whole blocks, single frames, and blocks that end just before, at and after a message.
INSTANTIATE_TEST_SUITE_P(BlockSizes, Sequencer, ::testing::Values(4096L, 1L, 441L, 442L, 463L, 64L));

TEST(SequencerFailure, AFailingSynthesizerIsReported) {
    const std::string smf = MidiTone(100);
    media::MidiEvents events;
    std::string error;
    ASSERT_TRUE(events.open(smf, error)) << error;
    RecordingSynth synth;
    media::MidiSequencer sequencer(events, kRate, synth);
    std::vector<float> out(2 * 512);
    EXPECT_EQ(sequencer.render(out.data(), 512), 512);
    synth.fails = true;
    EXPECT_EQ(sequencer.render(out.data(), 512), -1);
}

}  // namespace
