/*
 * Serves lines from a regular file through one fixed block. Fill reloads the block whenever pos_
 * reaches end_. ReadLine scans for LF across as many blocks as a line needs, and Eof looks at the
 * byte where the next line would begin.
 */
#include "rtl/TextReader.h"

#include <algorithm>
#include <cstring>

namespace rtl {

TTextReader::TTextReader(const std::string& path, std::size_t lineLimit)
    : path_(path), lineLimit_(lineLimit), file_(sys::OpenForReading(path)), block_(kBlockSize) {}

TTextReader::~TTextReader() {
    if (file_ == sys::kNoFile) return;
    try {
        sys::CloseFile(file_, path_);
    } catch (const EInOutError&) {
        // Nothing was written: a failed close loses nothing.
    }
}

bool TTextReader::Fill() {
    pos_ = 0;
    end_ = sys::ReadSome(file_, block_.data(), block_.size(), path_);
    return end_ > 0;
}

bool TTextReader::Eof() {
    if (pos_ == end_ && !Fill()) return true;
    return block_[pos_] == 26;
}

std::optional<std::string> TTextReader::ReadLine() {
    std::string line;
    bool tooLong = false;
    // A line can span blocks: each pass appends what lies before the next LF, or the rest of the
    // block, and Fill loads the next block.
    while (pos_ < end_ || Fill()) {
        const char* start = block_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length = lf ? std::size_t(lf - start) : available;
        if (!tooLong) {
            const std::size_t kept = line.size();
            line.append(start, length);
            // CRs are removed only from the piece just appended, from kept onward; "ab\r" at a
            // block's end followed by "\n" in the next block reads as "ab".
            if (std::memchr(start, '\r', length))
                line.erase(std::remove(line.begin() + kept, line.end(), '\r'), line.end());
            if (line.size() > lineLimit_) {
                tooLong = true;
                // Swapping with an empty string frees the memory, while the rest of the line is
                // still stepped over up to its LF.
                std::string().swap(line);
            }
        }
        pos_ += lf ? length + 1 : length;
        if (lf) break;
    }
    if (tooLong) return std::nullopt;
    return line;
}

void TTextReader::Close() {
    if (file_ == sys::kNoFile) return;
    const sys::FileHandle file = file_;
    // file_ is cleared before closing, so after a failed close the destructor does not close the
    // handle a second time.
    file_ = sys::kNoFile;
    sys::CloseFile(file, path_);
}

}  // namespace rtl
