#pragma once
// Reads a text file line by line, in large blocks. Lines end at LF; a CR is never
// part of a line's text (before an LF it belongs to the line end, elsewhere it is
// dropped); the last line needs no line end; a byte 26 where a line would begin
// ends the file. A line may be of any length, but one longer than the reader's
// line limit is not kept: its bytes are stepped over and it reads as no line,
// so that a file that never ends a line takes no more memory than one block and
// the limit. Only regular files are read. Failures raise EInOutError.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rtl/InOutError.h"
#include "rtl/SystemFiles.h"

namespace rtl {

class TTextReader {
public:
    static constexpr std::size_t kBlockSize = 1 << 16;
    // Sixteen times the longest path the system takes, so every real path is kept whole.
    static constexpr std::size_t kLineLimit = 1 << 16;

    // Opens the file for reading, without waiting on a named pipe or a device; a folder
    // or anything else that is not a regular file is refused.
    explicit TTextReader(const std::string& path, std::size_t lineLimit = kLineLimit);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // True when no line follows: no bytes are left, or a byte 26 stands where the next line begins.
    bool Eof();
    // The next line's text, without its line end, which is stepped over; nothing
    // when the text is longer than the line limit.
    std::optional<std::string> ReadLine();
    void Close();

private:
    bool Fill();  // false at the end of the file
    std::string path_;
    std::size_t lineLimit_;
    sys::FileHandle file_;
    std::vector<char> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

}  // namespace rtl
