#pragma once
// The error of a failed file operation. It carries the error code and is worded
// by it: 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", any other code "I/O error <code>".

#include <stdexcept>
#include <string>

namespace rtl {

class EInOutError : public std::runtime_error {
public:
    // From the system's error code of a failed operation on `path`: on Windows
    // its own code; on Linux an errno, where a missing entry is a missing file (2)
    // when its folder exists and an invalid name (3) when not.
    EInOutError(int error, const std::string& path);

    int ErrorCode;

private:
    struct Wording {
        int code;
        std::string message;
    };
    explicit EInOutError(Wording wording);
    // Each system's own (src/rtl/posix, src/rtl/windows).
    static Wording Word(int error, const std::string& path);
    // The code, worded: 2 to 5 by their names, any other by its number.
    static Wording ByCode(int code);
};

}  // namespace rtl
