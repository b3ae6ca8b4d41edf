/*
 * Decodes audio through a Media Foundation source reader. Open checks the file, starts Media
 * Foundation, selects only the first audio stream as 32-bit float, records rate, channel count and
 * duration, and then decodes one stretch. read hands out interleaved frames from pending_, calling
 * decodeMore whenever that buffer is used up; rewind seeks the reader to the start and drops what
 * was pending. Each path that touches the reader first calls EnsureComThread, since read may run
 * on a thread other than the one that opened.
 */
#include "media/engine/windows/MfSource.h"

#include <io.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <propvarutil.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/engine/MediaFile.h"
#include "media/engine/windows/ComThread.h"
#include "media/windows/SystemMessage.h"
#include "rtl/windows/WideText.h"

namespace media {

namespace {

constexpr DWORD kAudio = DWORD(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// Gives the failure as "what (system message)".
std::string Reason(const char* what, HRESULT result) {
    return std::string(what) + " (" + SystemMessage(static_cast<unsigned long>(result)) + ")";
}

// Sets the pointer to null, so a second call, or a call on one never set, releases nothing.
template <class Interface>
void Release(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

std::unique_ptr<MfSource> MfSource::Open(const std::string& path, std::string& error) {
    // The file itself first: a missing file, a folder or one that cannot be read is told as such.
    const int fd = OpenMediaFile(path, error);
    if (fd < 0) return nullptr;
    _close(fd);  // Media Foundation opens it itself
    EnsureComThread();
    // Created before MFStartup, so the destructor handles every later early return: it releases
    // the reader, and calls MFShutdown only when started_ says MFStartup succeeded.
    std::unique_ptr<MfSource> source(new MfSource);
    HRESULT result = MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET);
    if (FAILED(result)) {
        error = FileError(path, Reason("the system's media decoders cannot be started", result));
        return nullptr;
    }
    source->started_ = true;
    result = MFCreateSourceReaderFromURL(rtl::WidenShown(path).c_str(), nullptr, &source->reader_);
    if (FAILED(result)) {
        error = FileError(path, Reason("the file cannot be decoded", result));
        return nullptr;
    }
    IMFSourceReader* reader = source->reader_;
    IMFMediaType* wanted = nullptr;
    IMFMediaType* given = nullptr;
    // Deselects every stream first, so that only the first audio stream is decoded; the result of
    // this call is not checked.
    reader->SetStreamSelection(DWORD(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    result = reader->SetStreamSelection(kAudio, TRUE);
    // Each step runs only while all earlier ones succeeded, so `result` keeps the first failure.
    // wanted and given are released either way, since Release ignores null.
    if (SUCCEEDED(result)) result = MFCreateMediaType(&wanted);
    if (SUCCEEDED(result)) result = wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(result)) result = wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_Float);
    // Only the major type and subtype are asked for, so the decoder keeps the file's rate and
    // channel count and converts the samples to float.
    if (SUCCEEDED(result)) result = reader->SetCurrentMediaType(kAudio, nullptr, wanted);
    if (SUCCEEDED(result)) result = reader->GetCurrentMediaType(kAudio, &given);
    UINT32 rate = 0, channels = 0, bits = 0;
    if (SUCCEEDED(result)) result = given->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate);
    if (SUCCEEDED(result)) result = given->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
    if (SUCCEEDED(result)) result = given->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits);
    Release(wanted);
    Release(given);
    // This result is the one SetStreamSelection gives when the file has no first audio stream.
    if (result == MF_E_INVALIDSTREAMNUMBER) {
        error = FileError(path, "the file holds no sound");
        return nullptr;
    }
    // Exactly 32 bits are required, because decodeMore copies the buffer straight into floats.
    if (FAILED(result) || rate == 0 || channels == 0 || bits != 32) {
        error = FileError(path, FAILED(result) ? Reason("the sound cannot be decoded", result)
                                               : "the sound cannot be decoded to samples");
        return nullptr;
    }
    source->rate_ = int(rate);
    source->channels_ = int(channels);
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(reader->GetPresentationAttribute(DWORD(MF_SOURCE_READER_MEDIASOURCE), MF_PD_DURATION, &duration)) &&
        duration.vt == VT_UI8) {
        // 100 ns units, at most what an int of milliseconds holds.
        source->lengthMs_ = int(std::min<ULONGLONG>(duration.uhVal.QuadPart / 10000, 0x7fffffff));
    }
    PropVariantClear(&duration);
    // A false result with no failure_ means the file ended before any sample. Such a file opens as
    // an empty source; only a decoding failure refuses it.
    if (!source->decodeMore() && !source->failure_.empty()) {
        error = FileError(path, source->failure_);
        return nullptr;
    }
    return source;
}

MfSource::~MfSource() {
    Release(reader_);
    if (started_) MFShutdown();
}

// Loops past reads that bring no sample or less than one frame, and returns true with at least one
// whole frame in pending_. Once ended_ is set, every later call returns false at once.
bool MfSource::decodeMore() {
    pending_.clear();
    taken_ = 0;
    while (!ended_) {
        EnsureComThread();
        DWORD flags = 0;
        IMFSample* sample = nullptr;
        HRESULT result = reader_->ReadSample(kAudio, 0, nullptr, &flags, nullptr, &sample);
        if (FAILED(result) || (flags & MF_SOURCE_READERF_ERROR)) {
            failure_ = Reason("the sound cannot be decoded further", FAILED(result) ? result : E_FAIL);
            ended_ = true;
            Release(sample);
            return false;
        }
        // rate_ and channels_ from Open are used by read and by the caller, so a change mid-file
        // ends decoding. If the new type cannot be read, rate and channels stay 0, which also
        // counts as a change.
        if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
            IMFMediaType* type = nullptr;
            UINT32 rate = 0, channels = 0;
            if (SUCCEEDED(reader_->GetCurrentMediaType(kAudio, &type))) {
                type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate);
                type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
                Release(type);
            }
            if (int(rate) != rate_ || int(channels) != channels_) {
                failure_ = "the sound changes its format part of the way through";
                ended_ = true;
                Release(sample);
                return false;
            }
        }
        // The end flag can come with a last sample, so that sample is still copied before the loop
        // stops.
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) ended_ = true;
        if (!sample) continue;
        IMFMediaBuffer* buffer = nullptr;
        result = sample->ConvertToContiguousBuffer(&buffer);
        Release(sample);
        BYTE* data = nullptr;
        DWORD bytes = 0;
        if (SUCCEEDED(result)) result = buffer->Lock(&data, nullptr, &bytes);
        if (FAILED(result)) {
            Release(buffer);
            failure_ = Reason("the sound cannot be decoded further", result);
            ended_ = true;
            return false;
        }
        // Rounded down to whole frames, so taken_ always stays on a frame boundary. With 2
        // channels, 1004 bytes is 251 floats, of which 250 are kept.
        const std::size_t samples = bytes / sizeof(float) / std::size_t(channels_) * std::size_t(channels_);
        pending_.resize(samples);
        std::memcpy(pending_.data(), data, samples * sizeof(float));
        buffer->Unlock();
        Release(buffer);
        if (samples > 0) return true;
    }
    return false;
}

// frames counts frames, while taken_ and pending_ count samples. With 2 channels, 100 frames
// wanted and 150 samples left, it copies 150 samples (75 frames) and then decodes more. It returns
// fewer than `frames` only at the end or on a failure.
long MfSource::read(float* out, long frames) {
    long done = 0;
    while (done < frames) {
        if (taken_ == pending_.size() && !decodeMore()) break;
        const std::size_t count =
            std::min(std::size_t(frames - done) * std::size_t(channels_), pending_.size() - taken_);
        std::copy_n(pending_.begin() + std::ptrdiff_t(taken_), count, out + std::size_t(done) * std::size_t(channels_));
        taken_ += count;
        done += long(count / std::size_t(channels_));
    }
    return done;
}

bool MfSource::rewind() {
    EnsureComThread();
    PROPVARIANT start;
    InitPropVariantFromInt64(0, &start);
    // With GUID_NULL the position is in 100 ns units, so 0 is the start.
    const HRESULT result = reader_->SetCurrentPosition(GUID_NULL, start);
    PropVariantClear(&start);
    pending_.clear();
    taken_ = 0;
    failure_.clear();
    // A failed seek leaves the source ended, so read returns nothing, even though failure_ has
    // been cleared.
    ended_ = FAILED(result);
    return SUCCEEDED(result);
}

}  // namespace media
