#pragma once
// MIDI and RIFF MIDI files, played by our own sequencer on the FluidSynth software synthesizer.
// The length is the time of the file's last event, and exactly that much sound is made.

#include <memory>
#include <string>

#include "media/engine/Source.h"

namespace media {

struct Synthesizer;
class MidiSequencer;

class MidiSource final : public Source {
public:
    // Reads the file at `path`; nullptr with a readable error text when it cannot be played.
    static std::unique_ptr<MidiSource> Open(const std::string& path, std::string& error);
    ~MidiSource() override;

    int rate() const override;
    int channels() const override { return 2; }
    int lengthMs() const override { return lengthMs_; }
    long read(float* out, long frames) override;
    bool rewind() override;
    std::string failure() const override { return failure_; }

private:
    explicit MidiSource(std::string file);

    const std::string file_;  // the bytes that the sequencer's events are read from
    int lengthMs_ = 0;
    std::unique_ptr<Synthesizer> synthesizer_;
    std::unique_ptr<MidiSequencer> sequencer_;
    std::string failure_;
};

}  // namespace media
