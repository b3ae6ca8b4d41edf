#pragma once
// Reading a Standard MIDI File as the messages it plays, in the order and at the times they
// sound: formats 0 and 1 (tracks played together, one tempo map for all) and 2 (independent
// sequences, one after another, each with its own tempo), with either kind of time division
// (ticks a quarter note through the tempo map, or time code frames a second and ticks a frame).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// One message for the synthesizer.
struct MidiMessage {
    std::uint8_t status = 0;  // a channel message (0x80 to 0xEF), or 0xF0: system exclusive
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::string_view sysex;  // for 0xF0: the bytes after F0, without the closing F7
};

struct MidiEvent {
    long long us = 0;  // when it sounds, from the start of the file
    MidiMessage message;
};

class MidiEvents {
public:
    // Reads the header and walks every track once, so that a damaged file is refused here and
    // not half-way through playing; false with the reason when the file cannot be played.
    // `smf` must outlive the reader.
    bool open(std::string_view smf, std::string& error);
    // The time of the file's last event, end of track and tempo events included, in
    // microseconds; at most what a length in int milliseconds holds.
    long long lengthUs() const { return lengthUs_; }
    // The next message to sound, in time order; false after the last.
    bool next(MidiEvent& event);
    void rewind();  // back to the first message

private:
    enum class Kind { Message, Tempo, Other, End, Damaged };
    struct Track {
        std::string_view bytes;
        std::size_t at = 0;
        std::uint8_t running = 0;
        long long tick = 0;  // of the event read last
        Kind kind = Kind::End;
        MidiMessage message;
        long long tempo = 0;  // of a tempo event
    };
    struct Item {  // what walk() hands over: any event, with its time
        Kind kind;
        long long us;
        MidiMessage message;
        std::size_t track;
    };

    static void ReadEvent(Track& track);
    bool walk(Item& item);
    void startSequence(std::size_t first, std::size_t end);
    long long timeOf(long long tick) const;
    bool later(std::size_t a, std::size_t b) const;

    std::vector<Track> tracks_;
    bool sequences_ = false;  // format 2: the tracks play one after another
    bool timeCode_ = false;
    long double usPerTick_ = 0;  // time code division
    int ticksPerQuarter_ = 0;
    long long lengthUs_ = 0;

    // The tracks that sound now (all of them, or format 2's current one), ordered as a heap by
    // the time of their next event, and the tempo map walked so far.
    std::vector<std::size_t> heap_;
    std::size_t nextSequence_ = 0;
    long long sequenceStartUs_ = 0;
    long long lastUs_ = 0;
    long long tempoTick_ = 0;
    long double tempoUs_ = 0;
    long long usPerQuarter_ = 0;
};

}  // namespace media
