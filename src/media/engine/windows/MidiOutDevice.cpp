/*
 * Plays a MIDI file on the system synthesizer in real time. Open reads and sequences the file,
 * opens the MIDI mapper and starts a thread. While playing, that thread renders the sequencer
 * against the wall clock, so its messages go out when due. The sequencer runs at 1000 frames a
 * second, so a frame is a millisecond, and the audio rendered is only zeros. The position is
 * heldMs_, plus the time since since_ while playing. lock_ guards the shared state, and changed_
 * wakes the thread after each change of mode, rewind or quit.
 */
#include "media/engine/windows/MidiOutDevice.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <system_error>

#include "media/EndNotice.h"
#include "media/engine/MediaFile.h"
#include "media/engine/RiffMidi.h"
#include "media/windows/SystemMessage.h"
#include "rtl/windows/WideText.h"

namespace media {

namespace {

// The sequence counts in milliseconds: it is a frame of the sequencer's.
constexpr int kSequenceRate = 1000;
// How often the thread looks at the clock while playing, and how much it sends at a time.
constexpr auto kTick = std::chrono::milliseconds(1);
// At most 64 ms of sequence per render call; scratch holds twice this many floats because render
// fills two channels.
constexpr long kSendFrames = 64;
// How long a system exclusive message may take to reach the synthesizer.
constexpr auto kLongMessageBound = std::chrono::milliseconds(200);

// Falls back to the bare code when the system has no text for it.
std::string MidiError(MMRESULT code) {
    wchar_t text[MAXERRORLENGTH] = {};
    if (midiOutGetErrorTextW(code, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
        return "MIDI error " + std::to_string(code);
    return rtl::Narrow(text);
}

}  // namespace

// The system's MIDI synthesizer as the sequencer's: messages go out as they come; the "sound"
// it renders is the time that passes, so it renders nothing.
class MidiOutSynth final : public MidiSynth {
public:
    // Owns the handle: destruction silences the synthesizer and closes it.
    explicit MidiOutSynth(HMIDIOUT out) : out_(out) {}
    ~MidiOutSynth() override {
        midiOutReset(out_);
        midiOutClose(out_);
    }

    void reset() override {
        midiOutReset(out_);  // every note off
        for (DWORD channel = 0; channel < 16; ++channel) {
            // Status goes in the low byte, the first data byte at bits 8 to 15 and the second at
            // 16 to 23. For example, channel 3 and controller 121 give 0x79B3.
            midiOutShortMsg(out_, 0xB0 | channel | (121 << 8));    // controllers as at power-on
            midiOutShortMsg(out_, 0xC0 | channel);                 // the first program
            midiOutShortMsg(out_, 0xE0 | channel | (0x40 << 16));  // pitch bend at the centre
        }
    }

    // Unlike reset, it leaves programs and controllers as they are, cutting only what sounds when
    // playing stops or pauses.
    void silence() {
        for (DWORD channel = 0; channel < 16; ++channel) {
            midiOutShortMsg(out_, 0xB0 | channel | (64 << 8));   // sustain pedal up
            midiOutShortMsg(out_, 0xB0 | channel | (120 << 8));  // all sound off
            midiOutShortMsg(out_, 0xB0 | channel | (123 << 8));  // all notes off
        }
    }

    // The sysex bytes carry neither F0 nor F7, so both are added. The header and buffer are
    // locals, so it waits up to kLongMessageBound for the driver to mark them done before
    // unpreparing. A message that cannot be prepared is dropped.
    void send(const MidiMessage& message) override {
        if (message.status != 0xF0) {
            midiOutShortMsg(out_, DWORD(message.status) | DWORD(message.data1) << 8 | DWORD(message.data2) << 16);
            return;
        }
        std::string bytes;
        bytes.reserve(message.sysex.size() + 2);
        bytes += '\xF0';
        bytes.append(message.sysex);
        bytes += '\xF7';
        MIDIHDR header{};
        header.lpData = bytes.data();
        header.dwBufferLength = DWORD(bytes.size());
        if (midiOutPrepareHeader(out_, &header, sizeof header) != MMSYSERR_NOERROR) return;
        if (midiOutLongMsg(out_, &header, sizeof header) == MMSYSERR_NOERROR) {
            const auto limit = std::chrono::steady_clock::now() + kLongMessageBound;
            while (!(header.dwFlags & MHDR_DONE) && std::chrono::steady_clock::now() < limit) Sleep(1);
        }
        midiOutUnprepareHeader(out_, &header, sizeof header);
    }

    // The wall clock paces playing, so this only fills the sequencer's frames with silence and
    // never reports an end.
    bool render(float* out, long frames) override {
        std::fill(out, out + 2 * frames, 0.0f);
        return true;
    }

private:
    HMIDIOUT out_;
};

// Reads and parses the file before opening the synthesizer, so a bad file never opens it. The
// thread starts last, so run sees every field set. If starting the thread fails, `device` is
// destroyed with no thread to join.
std::unique_ptr<MidiOutDevice> MidiOutDevice::Open(const std::string& path, int endNotice, std::string& error) {
    std::unique_ptr<MidiOutDevice> device(new MidiOutDevice);
    if (!ReadMidiFile(path, device->file_, error)) return nullptr;
    MidiEvents events;
    std::string reason;
    if (!OpenMidiEvents(device->file_, events, reason)) {
        error = FileError(path, reason);
        return nullptr;
    }
    if (midiOutGetNumDevs() == 0) {
        error = FileError(path, "the system has no MIDI synthesizer to play it on");
        return nullptr;
    }
    HMIDIOUT out = nullptr;
    const MMRESULT opened = midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) {
        error = FileError(path, "the system's MIDI synthesizer cannot be opened (" + MidiError(opened) + ")");
        return nullptr;
    }
    device->synth_ = std::make_unique<MidiOutSynth>(out);
    // For example, 125,500,000 µs gives 125,500 ms.
    device->lengthMs_ = int(events.lengthUs() / 1000);
    device->endNotice_ = endNotice;
    device->sequencer_ = std::make_unique<MidiSequencer>(events, kSequenceRate, *device->synth_);
    try {
        device->thread_ = std::thread([raw = device.get()] { raw->run(); });
    } catch (const std::system_error& e) {
        error = FileError(path, std::string("the MIDI file cannot be played (") + e.what() + ")");
        return nullptr;
    }
    return device;
}

// quit_ is set under the lock, so the thread cannot miss the notify between its check and its
// wait. The join happens before any member is destroyed, since run uses them.
MidiOutDevice::~MidiOutDevice() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Called with lock_ held. With heldMs_ 5000 and 2500 ms since since_, it gives 7500, capped at
// lengthMs_.
long long MidiOutDevice::elapsedMs() const {
    if (mode_ != TMPModes::mpPlaying) return heldMs_;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since_).count();
    return std::min<long long>(heldMs_ + since, lengthMs_);
}

// Sends the messages that are due, as the clock goes on; silences the synthesizer when the
// sequence stops short of its end.
void MidiOutDevice::run() {
    float scratch[2 * kSendFrames];
    std::unique_lock<std::mutex> guard(lock_);
    // True between timeBeginPeriod(1) and its matching timeEndPeriod(1), so each raise of the
    // timer resolution is undone exactly once.
    bool sounding = false;
    while (!quit_) {
        if (mode_ != TMPModes::mpPlaying || ended_) {
            if (sounding) {
                synth_->silence();
                timeEndPeriod(1);
            }
            sounding = false;
            // Sleeps with the lock released until play, rewind or the destructor notifies.
            changed_.wait(guard);
            continue;
        }
        if (!sounding) timeBeginPeriod(1);  // the clock's finest step while playing
        sounding = true;
        const long long due = elapsedMs();
        // Catches up in chunks: with due 1000 and sent_ 870, it renders 64, 64 and 2 frames. A
        // render that makes nothing ends the catch-up, so a stalled sequencer does not spin.
        while (sent_ < due) {
            const long made = sequencer_->render(scratch, long(std::min<long long>(due - sent_, kSendFrames)));
            if (made <= 0) break;
            sent_ += made;
        }
        // Ends only when both the clock and the sequencer have reached the end. heldMs_ becomes
        // lengthMs_ so the position reads the length. The next pass sees ended_, silences and
        // waits, so the end notice is signalled once per play-through.
        if (due >= lengthMs_ && sent_ >= sequencer_->frames()) {
            ended_ = true;
            heldMs_ = lengthMs_;
            if (endNotice_ >= 0) SignalEndNotice(endNotice_);
            continue;
        }
        // Wakes after kTick to send what has come due, or sooner on a change.
        changed_.wait_for(guard, kTick);
    }
    if (sounding) timeEndPeriod(1);
}

void MidiOutDevice::play() {
    std::lock_guard<std::mutex> guard(lock_);
    // After the end, only rewind makes playing possible again.
    if (ended_ || mode_ == TMPModes::mpPlaying) return;
    mode_ = TMPModes::mpPlaying;
    // Restarts the count from now, so elapsedMs continues from heldMs_.
    since_ = Clock::now();
    changed_.notify_all();
}

void MidiOutDevice::pause() {
    std::lock_guard<std::mutex> guard(lock_);
    if (mode_ != TMPModes::mpPlaying || ended_) return;
    // Freezes the position where the clock stands, for play to continue from.
    heldMs_ = elapsedMs();
    mode_ = TMPModes::mpPaused;
    changed_.notify_all();
}

bool MidiOutDevice::resume() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The lock is released before play, which takes the same non-recursive mutex.
        if (mode_ != TMPModes::mpPaused) return false;
    }
    play();
    return true;
}

void MidiOutDevice::stop() {
    std::lock_guard<std::mutex> guard(lock_);
    // The position is kept, not reset; only rewind goes back to the start.
    if (mode_ == TMPModes::mpPlaying) heldMs_ = elapsedMs();
    if (!ended_) mode_ = TMPModes::mpStopped;
    changed_.notify_all();
}

TMPModes MidiOutDevice::mode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ended_ ? TMPModes::mpStopped : mode_;
}

int MidiOutDevice::positionMs() const {
    std::lock_guard<std::mutex> guard(lock_);
    if (ended_) return lengthMs_;
    // Held below the length until the end is reached, so positionMs reports the length only once
    // ended; max keeps a zero-length file at 0.
    return int(std::min<long long>(elapsedMs(), std::max(lengthMs_ - 1, 0)));
}

void MidiOutDevice::rewind() {
    std::lock_guard<std::mutex> guard(lock_);
    mode_ = TMPModes::mpStopped;
    heldMs_ = 0;
    sent_ = 0;
    ended_ = false;
    // The sequencer is rewound under the lock, so the thread is not rendering it at the same
    // moment.
    sequencer_->rewind();
    changed_.notify_all();
}

}  // namespace media
