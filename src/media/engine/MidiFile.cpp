#include "media/engine/MidiFile.h"

#include <algorithm>

namespace media {

namespace {

constexpr long long kDefaultTempo = 500000;               // microseconds per quarter note: 120 beats a minute
constexpr long double kLongestUs = 2147483647.0L * 1000;  // lengths are told in int milliseconds

// Reads big-endian numbers and variable-length quantities from a range of bytes; every read
// fails instead of running past the end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes), pos_(at) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }

    bool byte(std::uint8_t& out) {
        if (atEnd()) return false;
        out = std::uint8_t(bytes_[pos_++]);
        return true;
    }
    bool peek(std::uint8_t& out) const {
        if (atEnd()) return false;
        out = std::uint8_t(bytes_[pos_]);
        return true;
    }
    bool number(int width, std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < width; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            out = (out << 8) | b;
        }
        return true;
    }
    // At most four bytes of seven bits each.
    bool varLength(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool skip(std::size_t count) {
        if (count > left()) return false;
        pos_ += count;
        return true;
    }
    bool take(std::size_t count, std::string_view& out) {
        if (count > left()) return false;
        out = bytes_.substr(pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// `us` to the nearest microsecond, as far as a length can tell it.
long long Clamped(long double us) { return us >= kLongestUs ? (long long)kLongestUs : (long long)(us + 0.5L); }

}  // namespace

void MidiEvents::ReadEvent(Track& track) {
    ByteReader in(track.bytes, track.at);
    if (in.atEnd()) {  // a track may end without an end of track event
        track.kind = Kind::End;
        return;
    }
    track.kind = Kind::Damaged;
    std::uint32_t delta;
    std::uint8_t status;
    if (!in.varLength(delta) || !in.peek(status)) return;
    track.tick += delta;
    if (status & 0x80)
        in.byte(status);
    else if (track.running)
        status = track.running;
    else
        return;  // a data byte with no status to run on

    if (status < 0xF0) {
        track.running = status;
        std::uint8_t first = 0, second = 0;
        if (!in.byte(first)) return;
        if ((status & 0xE0) != 0xC0 && !in.byte(second)) return;  // program and pressure: 1 byte
        track.message = {status, std::uint8_t(first & 0x7F), std::uint8_t(second & 0x7F), {}};
        track.kind = Kind::Message;
    } else if (status == 0xF0 || status == 0xF7) {
        track.running = 0;
        std::uint32_t length;
        std::string_view data;
        if (!in.varLength(length) || !in.take(length, data)) return;
        // F7 packets carry the rest of a divided message, or bytes sent as they are; neither is
        // a whole system exclusive message that the synthesizer knows.
        if (status == 0xF0) {
            if (!data.empty() && std::uint8_t(data.back()) == 0xF7) data.remove_suffix(1);
            track.message = {0xF0, 0, 0, data};
            track.kind = Kind::Message;
        } else {
            track.kind = Kind::Other;
        }
    } else if (status == 0xFF) {
        track.running = 0;
        std::uint8_t type;
        std::uint32_t length;
        std::string_view data;
        if (!in.byte(type) || !in.varLength(length) || !in.take(length, data)) return;
        track.kind = Kind::Other;
        if (type == 0x51 && length >= 3) {
            track.tempo = (std::uint8_t(data[0]) << 16) | (std::uint8_t(data[1]) << 8) | std::uint8_t(data[2]);
            track.kind = Kind::Tempo;
        } else if (type == 0x2F) {
            track.kind = Kind::End;  // what follows is not played
        }
    } else {
        return;  // system common and real-time messages do not belong in a file
    }
    track.at = in.position();
}

bool MidiEvents::open(std::string_view smf, std::string& error) {
    ByteReader in(smf);
    std::string_view id;
    std::uint32_t headerLength, format, count, division;
    if (!in.take(4, id) || id != "MThd" || !in.number(4, headerLength) || headerLength < 6 || !in.number(2, format) ||
        !in.number(2, count) || !in.number(2, division) || !in.skip(headerLength - 6)) {
        error = "it is not a Standard MIDI File";
        return false;
    }
    if (format > 2) {
        error = "MIDI files of format " + std::to_string(format) + " cannot be played";
        return false;
    }
    if (count == 0) {
        error = "the MIDI file holds no tracks";
        return false;
    }
    // Time code division: frames a second (negative, 29 meaning 29.97) and ticks a frame.
    timeCode_ = division & 0x8000;
    const int framesPerSecond = timeCode_ ? -std::int8_t(division >> 8) : 0;
    const int ticksPerUnit = timeCode_ ? int(division & 0xFF) : int(division);
    if (ticksPerUnit == 0 || (timeCode_ && framesPerSecond <= 0)) {
        error = "the MIDI file's time division is invalid";
        return false;
    }
    ticksPerQuarter_ = ticksPerUnit;
    if (timeCode_) {
        const long double frameRate = framesPerSecond == 29 ? 30000.0L / 1001 : framesPerSecond;
        usPerTick_ = 1e6L / (frameRate * ticksPerUnit);
    }
    sequences_ = format == 2;

    tracks_.clear();
    while (tracks_.size() < count) {
        std::string_view chunk;
        std::uint32_t length;
        if (!in.take(4, id) || !in.number(4, length)) {
            error = "the MIDI file ends before all its tracks";
            return false;
        }
        if (!in.take(length, chunk)) {
            error = "a chunk of the MIDI file runs past the end of the file";
            return false;
        }
        if (id != "MTrk") continue;  // chunks of other kinds are skipped
        tracks_.emplace_back();
        tracks_.back().bytes = chunk;
    }

    rewind();
    Item item;
    while (walk(item)) {
        if (item.kind == Kind::Damaged) {
            error = "track " + std::to_string(item.track + 1) + " of the MIDI file is damaged";
            return false;
        }
    }
    lengthUs_ = lastUs_;
    rewind();
    return true;
}

void MidiEvents::rewind() {
    lastUs_ = 0;
    sequenceStartUs_ = 0;
    startSequence(0, sequences_ ? 1 : tracks_.size());
}

bool MidiEvents::next(MidiEvent& event) {
    Item item;
    while (walk(item)) {
        if (item.kind == Kind::Message) {
            event = {item.us, item.message};
            return true;
        }
    }
    return false;
}

// Orders the heap of tracks by the tick of their next event, the first track first at a tie.
bool MidiEvents::later(std::size_t a, std::size_t b) const {
    const long long ta = tracks_[a].tick, tb = tracks_[b].tick;
    return ta != tb ? ta > tb : a > b;
}

void MidiEvents::startSequence(std::size_t first, std::size_t end) {
    heap_.clear();
    tempoTick_ = 0;
    tempoUs_ = 0;
    usPerQuarter_ = kDefaultTempo;
    for (std::size_t i = first; i < end; ++i) {
        Track& track = tracks_[i];
        track.at = 0;
        track.running = 0;
        track.tick = 0;
        ReadEvent(track);
        heap_.push_back(i);
    }
    std::make_heap(heap_.begin(), heap_.end(), [this](std::size_t a, std::size_t b) { return later(a, b); });
    nextSequence_ = end;
}

long long MidiEvents::timeOf(long long tick) const {
    if (timeCode_) return Clamped(sequenceStartUs_ + tick * usPerTick_);
    return Clamped(sequenceStartUs_ + tempoUs_ + (long double)(tick - tempoTick_) * usPerQuarter_ / ticksPerQuarter_);
}

// Hands over the next event of any kind in time order, and follows the tempo map.
bool MidiEvents::walk(Item& item) {
    while (heap_.empty()) {
        if (nextSequence_ >= tracks_.size()) return false;
        sequenceStartUs_ = lastUs_;  // the next sequence begins where the last one ended
        startSequence(nextSequence_, nextSequence_ + 1);
    }
    std::pop_heap(heap_.begin(), heap_.end(), [this](std::size_t a, std::size_t b) { return later(a, b); });
    const std::size_t index = heap_.back();
    Track& track = tracks_[index];
    item = {track.kind, timeOf(track.tick), track.message, index};
    lastUs_ = item.us;
    if (track.kind == Kind::Tempo) {
        tempoUs_ += (long double)(track.tick - tempoTick_) * usPerQuarter_ / ticksPerQuarter_;
        tempoTick_ = track.tick;
        usPerQuarter_ = track.tempo;
    }
    if (track.kind == Kind::End || track.kind == Kind::Damaged) {
        heap_.pop_back();
    } else {
        ReadEvent(track);
        std::push_heap(heap_.begin(), heap_.end(), [this](std::size_t a, std::size_t b) { return later(a, b); });
    }
    return true;
}

}  // namespace media
