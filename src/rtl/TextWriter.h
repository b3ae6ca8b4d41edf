#pragma once
// Writes a text file that replaces its target only when it is whole: the lines
// go to a new file in the target's folder, which is flushed to disk and then put
// in the target's place in one step, keeping the target's permissions. Until
// then, and after any failure, the target stays exactly as it was and the new
// file is removed. Only a regular file is ever replaced. On Linux a target that
// is a symbolic link is written through: the file it names is replaced, or
// created when missing, and the link stays; a folder fails with EISDIR, a device,
// named pipe or socket with ENXIO. On Windows the system's own replace is used,
// and a folder fails with its code 5. Failures raise EInOutError.

#include <string>

#include "rtl/InOutError.h"
#include "rtl/SystemFiles.h"

namespace rtl {

class TTextWriter {
public:
    // Fails as creating the target would: a missing folder, a read-only file,
    // or something other than a regular file in its place.
    explicit TTextWriter(const std::string& path);
    // Without Commit, removes the new file.
    ~TTextWriter();
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Writes the text followed by CR LF.
    void WriteLine(const std::string& text);
    // Writes out what is buffered, flushes it to disk and puts the file in the target's place.
    void Commit();

private:
    void Flush();
    sys::Replacement file_;
    std::string buffer_;
};

}  // namespace rtl
