#pragma once
// Three General MIDI arrangements of one tune, of growing density, written as Standard MIDI
// Files (format 1, 480 ticks a quarter, 120 beats a minute, 32 bars of 4/4: 64 s) on first use
// and kept beside the other benchmark files:
//  - piano: a solo piano, melody, broken chords and held chords;
//  - band: drums, bass, piano chords, a string pad and a lead line, as a pop song's mix;
//  - orchestra: a tutti of strings, brass, horns, choir, flute, timpani, drums, bass, piano
//    arpeggios and a trumpet lead, as dense as General MIDI files get.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "media_files.h"

namespace media_bench {

namespace midi {

constexpr int kQuarter = 480;
constexpr int kBar = 4 * kQuarter;
constexpr int kBars = 32;

struct Note {
    int start;  // tick
    int length;
    int key;
    int velocity;
};

inline std::string Vlq(std::uint32_t v) {
    std::string bytes(1, char(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), char(0x80 | (v & 0x7F)));
    return bytes;
}

inline std::string Chunk(const std::string& id, const std::string& body) {
    const auto n = std::uint32_t(body.size());
    return id + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + body;
}

// A track of one channel: program, volume and pan first, then the notes.
inline std::string Track(int channel, int program, int volume, int pan, const std::vector<Note>& notes) {
    struct Event {
        int tick;
        int order;  // note offs before note ons at the same tick
        std::string bytes;
    };
    std::vector<Event> events;
    events.push_back({0, 0, std::string{char(0xC0 | channel), char(program)}});
    events.push_back({0, 0, std::string{char(0xB0 | channel), 7, char(volume)}});
    events.push_back({0, 0, std::string{char(0xB0 | channel), 10, char(pan)}});
    for (const Note& n : notes) {
        events.push_back({n.start, 2, std::string{char(0x90 | channel), char(n.key), char(n.velocity)}});
        events.push_back({n.start + n.length, 1, std::string{char(0x80 | channel), char(n.key), 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    int at = 0;
    for (const Event& e : events) {
        body += Vlq(std::uint32_t(e.tick - at)) + e.bytes;
        at = e.tick;
    }
    return Chunk("MTrk", body + Vlq(std::uint32_t(kBars * kBar - at)) + std::string("\xFF\x2F\x00", 3));
}

// I vi IV V in C, a bar each: the chord's root and the two notes above it.
inline std::vector<int> Chord(int bar) {
    static const int roots[] = {60, 57, 53, 55};
    static const int thirds[] = {4, 3, 4, 4};
    const int root = roots[bar % 4];
    return {root, root + thirds[bar % 4], root + 7};
}

// Notes of the tune: eighths and quarters over the chord, so that each bar differs a little.
inline std::vector<Note> Melody(int octave, int velocity) {
    std::vector<Note> notes;
    static const int steps[] = {0, 2, 4, 7, 9, 7, 4, 2};
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = Chord(bar)[0] + 12 * octave;
        for (int i = 0; i < 8; i += (bar % 3 == 0 && i % 4 == 2) ? 2 : 1) {
            const int length = (bar % 3 == 0 && i % 4 == 2) ? kQuarter : kQuarter / 2;
            notes.push_back(
                {bar * kBar + i * kQuarter / 2, length - 10, root + steps[(i + bar) % 8], velocity - 10 + 5 * (i % 3)});
        }
    }
    return notes;
}

inline std::vector<Note> Chords(int octave, int per, int velocity, int extra = 0) {
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        for (int at = 0; at < kBar; at += per) {
            for (const int key : Chord(bar)) notes.push_back({bar * kBar + at, per - 20, key + 12 * octave, velocity});
            if (extra) notes.push_back({bar * kBar + at, per - 20, Chord(bar)[0] + 12 * (octave + extra), velocity});
        }
    }
    return notes;
}

inline std::vector<Note> Bass(int per, int velocity) {
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        for (int at = 0; at < kBar; at += per) {
            notes.push_back({bar * kBar + at, per - 20, Chord(bar)[0] - 24 + (at / per % 4 == 3 ? 7 : 0), velocity});
        }
    }
    return notes;
}

inline std::vector<Note> Arpeggio(int octave, int per, int velocity) {
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const std::vector<int> chord = Chord(bar);
        for (int at = 0, i = 0; at < kBar; at += per, ++i) {
            notes.push_back({bar * kBar + at, per, chord[std::size_t(i % 3)] + 12 * (octave + i / 3 % 2), velocity});
        }
    }
    return notes;
}

// Channel 10: kick, snare, hi-hat (and a crash on every bar when `crash`).
inline std::vector<Note> Drums(int velocity, bool crash, int kicksPerBar) {
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const int start = bar * kBar;
        for (int k = 0; k < kicksPerBar; ++k) notes.push_back({start + k * kBar / kicksPerBar, 60, 36, velocity});
        notes.push_back({start + kQuarter, 60, 38, velocity});
        notes.push_back({start + 3 * kQuarter, 60, 38, velocity});
        for (int h = 0; h < 8; ++h) notes.push_back({start + h * kQuarter / 2, 60, 42, velocity - 20});
        if (crash) notes.push_back({start, 400, 49, velocity});
    }
    return notes;
}

inline std::vector<Note> Timpani(int velocity) {
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        for (int q = 0; q < 4; ++q) notes.push_back({bar * kBar + q * kQuarter, 300, Chord(bar)[0] - 24, velocity});
    }
    return notes;
}

inline std::string File(const std::vector<std::string>& tracks) {
    const std::string tempo =
        Chunk("MTrk", Vlq(0) + "\xFF\x51\x03\x07\xA1\x20" + Vlq(kBars * kBar) + std::string("\xFF\x2F\x00", 3));
    const int count = int(tracks.size()) + 1;
    std::string smf =
        Chunk("MThd", std::string{0, 1, char(count >> 8), char(count), char(kQuarter >> 8), char(kQuarter & 0xFF)}) +
        tempo;
    for (const std::string& track : tracks) smf += track;
    return smf;
}

}  // namespace midi

struct Arrangement {
    const char* name;
    std::string path;
};

// Writes the three arrangements, unless they are there already.
inline std::vector<Arrangement> MidiArrangements() {
    using namespace midi;
    // Channel volumes at General MIDI's default of 100, velocities as players play.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"piano", File({Track(0, 0, 100, 64, Melody(1, 85)), Track(1, 0, 100, 64, Arpeggio(-1, kQuarter / 2, 70)),
                        Track(2, 0, 100, 64, Chords(-1, kBar, 65))})},
        {"band", File({Track(0, 80, 100, 70, Melody(1, 100)), Track(1, 33, 100, 64, Bass(kQuarter / 2, 100)),
                       Track(2, 0, 100, 50, Chords(0, 2 * kQuarter, 80)), Track(3, 48, 100, 80, Chords(0, kBar, 70)),
                       Track(9, 0, 100, 64, Drums(100, false, 2))})},
        {"orchestra",
         File({Track(0, 56, 100, 64, Melody(1, 100)), Track(1, 48, 100, 40, Chords(0, kBar, 90, -1)),
               Track(2, 73, 100, 88, Melody(2, 85)), Track(3, 61, 100, 70, Chords(0, 2 * kQuarter, 95)),
               Track(4, 60, 100, 50, Chords(-1, 2 * kQuarter, 85)), Track(5, 52, 100, 64, Chords(0, kBar, 80)),
               Track(6, 47, 100, 64, Timpani(90)), Track(7, 33, 100, 64, Bass(kQuarter / 2, 100)),
               Track(8, 0, 100, 80, Arpeggio(0, kQuarter / 2, 85)), Track(9, 0, 100, 64, Drums(100, true, 2))})},
    };
    std::vector<Arrangement> made;
    for (const auto& [name, smf] : files) {
        const std::string path = BenchFolder() + "/" + name + ".mid";
        if (!std::filesystem::exists(path)) {
            const std::string partial = path + ".part";
            std::FILE* out = std::fopen(partial.c_str(), "wb");
            if (!out) throw std::runtime_error("cannot write " + partial);
            std::fwrite(smf.data(), 1, smf.size(), out);
            std::fclose(out);
            std::filesystem::rename(partial, path);
        }
        made.push_back({name, path});
    }
    return made;
}

}  // namespace media_bench
