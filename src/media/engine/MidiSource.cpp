/*
 * Builds a playable Source from a MIDI file: it reads the bytes, checks the events, borrows a
 * synthesizer and sets up a sequencer that renders from them.
 */
#include "media/engine/MidiSource.h"

#include <algorithm>

#include "media/engine/MediaFile.h"
#include "media/engine/MidiFile.h"
#include "media/engine/MidiSequencer.h"
#include "media/engine/RiffMidi.h"
#include "media/engine/Synthesizers.h"

namespace media {

std::unique_ptr<MidiSource> MidiSource::Open(const std::string& path, std::string& error) {
    std::string file, reason;
    if (!ReadMidiFile(path, file, error)) return nullptr;
    // The events point into the bytes, which stay where they are from here on.
    std::unique_ptr<MidiSource> source(new MidiSource(std::move(file)));
    // The sequencer keeps its own copy of these events, whose views point into `file_`.
    MidiEvents events;
    if (!OpenMidiEvents(source->file_, events, reason)) {
        error = FileError(path, reason);
        return nullptr;
    }
    source->synthesizer_ = TakeSynthesizer(reason);
    if (!source->synthesizer_) {
        error = FileError(path, reason);
        return nullptr;
    }
    // Truncates: 2500999 us gives 2500 ms.
    source->lengthMs_ = int(events.lengthUs() / 1000);
    source->sequencer_ = std::make_unique<MidiSequencer>(events, kSynthesizerRate, *source->synthesizer_);
    return source;
}

MidiSource::MidiSource(std::string file) : file_(std::move(file)) {}

MidiSource::~MidiSource() {
    // The sequencer holds a reference to the synthesizer, so it goes first.
    sequencer_.reset();
    if (synthesizer_) GiveBackSynthesizer(std::move(synthesizer_));
}

int MidiSource::rate() const { return kSynthesizerRate; }

long MidiSource::read(float* out, long frames) {
    const long made = sequencer_->render(out, frames);
    if (made >= 0) return made;
    // A failed render reads as the end of the sound; failure() then gives the reason, until
    // rewind() clears it.
    failure_ = "the MIDI synthesizer has failed";
    return 0;
}

bool MidiSource::rewind() {
    failure_.clear();
    sequencer_->rewind();
    return true;
}

}  // namespace media
