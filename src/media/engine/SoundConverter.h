#pragma once
// Converts a file's sound to the shared output's: from its own rate and channel count to
// 32-bit float stereo at the output's rate. SDL's audio stream does it on Linux; on Windows a
// resampler of the engine's own (windows/SoundConverter.cpp). Used by one thread at a time.

#include <memory>
#include <string>

namespace media {

class SoundConverter {
public:
    // nullptr with the reason when the sound cannot be converted.
    static std::unique_ptr<SoundConverter> Make(int rate, int channels, int outputRate, std::string& error);
    ~SoundConverter();
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;

    void put(const float* frames, long count);  // interleaved, in the input's channels
    // No more input: what the converter holds back comes out, followed by silence; the caller
    // takes no more than the converted length of what was put in.
    void flush();
    long available() const;             // stereo frames ready
    long get(float* out, long frames);  // takes up to `frames` stereo frames; returns how many
    void clear();                       // drops everything, as when new

private:
    struct State;
    explicit SoundConverter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace media
