// MIDI and RIFF MIDI files as the player reads and plays them: the Standard MIDI File, found in
// the "data" chunk of a RIFF MIDI file, its messages in time order through the tempo map, and
// the sequencer that sends them to the synthesizer at their frames. Any file is read without
// fault; a file that is refused says why; a length that is told is one the player can hold; the
// messages never go back in time nor past the length; and the sequencer sends each message
// that falls within the length at its frame, in order, and renders the length exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "media/engine/MidiFile.h"
#include "media/engine/MidiSequencer.h"
#include "media/engine/RiffMidi.h"

namespace {

// A rate that keeps the frames of a file that lasts for days countable in a fuzzing run.
constexpr int kRate = 1000;
constexpr long kBlock = 1 << 20;

std::string_view file;

class CheckingSynth final : public media::MidiSynth {
public:
    void reset() override { FUZZ_CHECK(rendered == 0); }
    void send(const media::MidiMessage& message) override {
        FUZZ_CHECK((message.status >= 0x80 && message.status < 0xF0) || message.status == 0xF0);
        FUZZ_CHECK(message.data1 < 0x80 && message.data2 < 0x80);
        if (message.status == 0xF0) {
            FUZZ_CHECK(message.sysex.empty() ||
                       (message.sysex.data() >= file.data() &&
                        message.sysex.data() + message.sysex.size() <= file.data() + file.size()));
        }
        sentAt.push_back(rendered);
    }
    bool render(float* out, long frames) override {
        FUZZ_CHECK(frames > 0 && frames <= kBlock);
        out[0] = out[2 * frames - 1] = 0;  // the block is as large as promised
        rendered += frames;
        return true;
    }

    long long rendered = 0;
    std::vector<long long> sentAt;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    file = std::string_view(reinterpret_cast<const char*>(data), size);
    std::string_view smf = file;
    std::string error;
    if (media::IsRiffMidi(file)) {
        if (!media::FindRiffMidiData(file, smf, error)) {
            FUZZ_CHECK(!error.empty());
            return 0;
        }
        FUZZ_CHECK(smf.data() >= file.data() && smf.data() + smf.size() <= file.data() + file.size());
    }
    media::MidiEvents events;
    if (!events.open(smf, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const long long lengthUs = events.lengthUs();
    FUZZ_CHECK(lengthUs >= 0 && lengthUs / 1000 <= 2147483647LL);

    // The frames the messages fall at, in time order.
    std::vector<long long> due;
    long long last = 0;
    for (media::MidiEvent event; events.next(event);) {
        FUZZ_CHECK(event.us >= last && event.us <= lengthUs);
        last = event.us;
        if (const long long frame = event.us * kRate / 1000000; frame < lengthUs * kRate / 1000000)
            due.push_back(frame);
    }

    CheckingSynth synth;
    media::MidiSequencer sequencer(events, kRate, synth);
    static std::vector<float> block(2 * std::size_t(kBlock));
    long long made = 0;
    while (const long got = sequencer.render(block.data(), kBlock)) {
        FUZZ_CHECK(got > 0);
        made += got;
    }
    FUZZ_CHECK(made == sequencer.frames() && synth.rendered == made);
    FUZZ_CHECK(synth.sentAt == due);
    return 0;
}
