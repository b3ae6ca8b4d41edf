#pragma once
// MIDI and RIFF MIDI files on Windows, played by our own sequencer on the system's MIDI
// synthesizer (the MIDI mapper's output, through midiOut short and long messages): a thread of
// the device sends each message at its time. The synthesizer sounds by itself, outside the
// engine's mixer, so a MIDI file is never chained to another track without a gap. Where the
// system has no MIDI output at all, the file cannot be opened, rather than play in silence.
//
// The position is the time of the sequence, from the system's clock while it plays; the length
// is the time of the file's last event, and at the end the position is the length exactly.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "media/Device.h"
#include "media/engine/MidiFile.h"
#include "media/engine/MidiSequencer.h"

namespace media {

class MidiOutSynth;

class MidiOutDevice final : public Device {
public:
    // nullptr with a readable error text when the file cannot be played, or the system has no
    // MIDI synthesizer to play it on.
    static std::unique_ptr<MidiOutDevice> Open(const std::string& path, int endNotice, std::string& error);
    ~MidiOutDevice() override;  // silences the synthesizer and lets it go

    void play() override;
    void pause() override;
    bool resume() override;
    void stop() override;
    TMPModes mode() const override;
    int lengthMs() const override { return lengthMs_; }
    int positionMs() const override;
    void rewind() override;

private:
    using Clock = std::chrono::steady_clock;
    MidiOutDevice() = default;
    void run();                   // the device's thread
    long long elapsedMs() const;  // with the lock held: the sequence's time now

    std::string file_;  // the bytes that the events point into
    int lengthMs_ = 0;
    int endNotice_ = -1;
    std::unique_ptr<MidiOutSynth> synth_;
    std::unique_ptr<MidiSequencer> sequencer_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    TMPModes mode_ = TMPModes::mpStopped;
    long long heldMs_ = 0;       // the sequence's time when it last stood still
    long long sent_ = 0;         // the sequence's time up to which its messages were sent
    Clock::time_point since_{};  // when it went on from there, while playing
    bool ended_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace media
