#include "media/engine/MidiSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "media/engine/MediaFile.h"
#include "media/engine/MidiFile.h"
#include "media/engine/MidiSequencer.h"
#include "media/engine/RiffMidi.h"
#include "media/engine/Synthesizers.h"

namespace media {

namespace {

constexpr off_t kLargestMidiFile = 64 << 20;

// Reads the whole file behind `fd` and closes it; false with the reason when it cannot.
bool ReadWhole(int fd, std::string& bytes, std::string& reason) {
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size > kLargestMidiFile) {
        reason = "the file is too large to be a MIDI file";
        ok = false;
    } else if (ok) {
        bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got <= 0) break;
            done += std::size_t(got);
        }
        bytes.resize(done);
        if (done < std::size_t(st.st_size)) {
            reason = "the file cannot be read";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::unique_ptr<MidiSource> MidiSource::Open(const std::string& path, std::string& error) {
    const int fd = OpenMediaFile(path, error);
    if (fd < 0) return nullptr;
    std::string file, reason;
    if (!ReadWhole(fd, file, reason)) {
        error = FileError(path, reason);
        return nullptr;
    }
    // The events point into the bytes, which stay where they are from here on.
    std::unique_ptr<MidiSource> source(new MidiSource(std::move(file)));
    // A RIFF MIDI file is recognised by its content, whatever its extension.
    std::string_view smf = source->file_;
    MidiEvents events;
    if ((IsRiffMidi(smf) && !FindRiffMidiData(source->file_, smf, reason)) || !events.open(smf, reason)) {
        error = FileError(path, reason);
        return nullptr;
    }
    source->synthesizer_ = TakeSynthesizer(reason);
    if (!source->synthesizer_) {
        error = FileError(path, reason);
        return nullptr;
    }
    source->lengthMs_ = int(events.lengthUs() / 1000);
    source->sequencer_ = std::make_unique<MidiSequencer>(events, kSynthesizerRate, *source->synthesizer_);
    return source;
}

MidiSource::MidiSource(std::string file) : file_(std::move(file)) {}

MidiSource::~MidiSource() {
    sequencer_.reset();
    if (synthesizer_) GiveBackSynthesizer(std::move(synthesizer_));
}

int MidiSource::rate() const { return kSynthesizerRate; }

long MidiSource::read(float* out, long frames) {
    const long made = sequencer_->render(out, frames);
    if (made >= 0) return made;
    failure_ = "the MIDI synthesizer has failed";
    return 0;
}

bool MidiSource::rewind() {
    failure_.clear();
    sequencer_->rewind();
    return true;
}

}  // namespace media
