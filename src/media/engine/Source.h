#pragma once
// Decoded sound that a device plays: interleaved 32-bit float frames at a fixed rate.
// A source is used by one thread at a time.

#include <string>

namespace media {

class Source {
public:
    virtual ~Source() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual int lengthMs() const = 0;
    // Decodes up to `frames` frames into `out`; returns how many it wrote. 0 means the end,
    // or the point where the data can no longer be decoded: failure() tells them apart.
    virtual long read(float* out, long frames) = 0;
    // Once read() has returned 0: why the sound could not be decoded further, in plain words;
    // empty when it reached its end.
    virtual std::string failure() const = 0;
    // Back to the first frame, with no failure; false when the source cannot go back.
    virtual bool rewind() = 0;
};

}  // namespace media
