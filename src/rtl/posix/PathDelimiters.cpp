#include "rtl/FilePath.h"

namespace rtl {

const char kPathDelimiters[] = "/";

}  // namespace rtl
