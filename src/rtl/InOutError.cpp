/*
 * Word turns the code and path into a code and a message. The private constructor stores both, so
 * ErrorCode and what() come from one Wording.
 */
#include "rtl/InOutError.h"

namespace rtl {

EInOutError::EInOutError(Wording wording) : std::runtime_error(wording.message), ErrorCode(wording.code) {}

EInOutError::EInOutError(int error, const std::string& path) : EInOutError(Word(error, path)) {}

EInOutError::Wording EInOutError::ByCode(int code) {
    switch (code) {
        case 2:
            return {code, "File not found"};
        case 3:
            return {code, "Invalid filename"};
        case 4:
            return {code, "Too many open files"};
        case 5:
            return {code, "File access denied"};
        default:
            // Any other code, such as 32, reads "I/O error 32".
            return {code, "I/O error " + std::to_string(code)};
    }
}

}  // namespace rtl
