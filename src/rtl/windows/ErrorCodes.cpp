#include "rtl/InOutError.h"

namespace rtl {

// The system's own codes, worded as they are: 2 a missing file, 3 a missing
// folder on the path, 4 no handle left, 5 access denied (also a folder opened
// as a file, or a read-only file opened to write).
EInOutError::Wording EInOutError::Word(int error, const std::string&) { return ByCode(error); }

}  // namespace rtl
