#include "media/engine/SndfileSource.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "media/engine/MediaFile.h"

namespace media {

namespace {

// Devices convert at most this many channels.
constexpr int kMaxChannels = 8;
// Rates that sound is recorded at. Far outside them, converting to the output's
// rate takes work without bound: at 1 Hz one block of frames becomes gigabytes.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;

}  // namespace

std::unique_ptr<SndfileSource> SndfileSource::Open(const std::string& path, std::string& error) {
    const int fd = OpenMediaFile(path, error);
    if (fd < 0) return nullptr;
    SF_INFO info{};
    // The source keeps and closes the descriptor itself, whether or not libsndfile takes it.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        ::close(fd);
        error = FileError(path, "the file is damaged or is not in a sound format that can be played");
        return nullptr;
    }
    std::string refusal;
    if (info.channels <= 0 || info.channels > kMaxChannels)
        refusal = "the sound has " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                  " Hz, which cannot be played";
    else if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
        refusal = "the sound's rate of " + std::to_string(info.samplerate) +
                  " Hz is outside the 1,000 to 768,000 Hz that can be played";
    else if (info.frames < 0 || info.frames == SF_COUNT_MAX)
        refusal = "the length of its sound cannot be told: the file is damaged or cut short";
    if (!refusal.empty()) {
        sf_close(file);
        ::close(fd);
        error = FileError(path, refusal);
        return nullptr;
    }
    std::unique_ptr<SndfileSource> source(new SndfileSource(fd, file, info.samplerate, info.channels, info.frames));
    // What opens but does not decode would play as nothing at all.
    float first[kMaxChannels];
    if (info.frames > 0 && (source->read(first, 1) != 1 || !source->rewind())) {
        error = FileError(path, "its sound cannot be decoded: the file is damaged");
        return nullptr;
    }
    return source;
}

SndfileSource::SndfileSource(int fd, sf_private_tag* file, int rate, int channels, long long frames)
    : fd_(fd),
      file_(file),
      rate_(rate),
      channels_(channels),
      lengthMs_(int(std::min<long double>((long double)frames * 1000 / rate, INT_MAX))) {}

SndfileSource::~SndfileSource() {
    if (file_) sf_close(file_);
    ::close(fd_);
}

long SndfileSource::read(float* out, long frames) {
    if (!file_) return 0;
    const sf_count_t got = sf_readf_float(file_, out, frames);
    if (got > 0) return long(got);
    // Where the decoder gives up on damaged data (a FLAC or MPEG stream that loses its sync),
    // libsndfile says so; the end of the sound leaves no error.
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        failure_ = std::string("its sound cannot be decoded further (") + sf_strerror(file_) + ")";
    }
    return 0;
}

bool SndfileSource::rewind() {
    failure_.clear();
    if (file_ && sf_seek(file_, 0, SEEK_SET) == 0) return true;
    // libsndfile cannot seek in some coded sounds (GSM 6.10): it reads them anew from the start.
    if (file_) sf_close(file_);
    SF_INFO info{};
    file_ = ::lseek(fd_, 0, SEEK_SET) == 0 ? sf_open_fd(fd_, SFM_READ, &info, SF_FALSE) : nullptr;
    return file_ != nullptr;
}

}  // namespace media
