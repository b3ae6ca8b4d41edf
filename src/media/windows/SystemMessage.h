#pragma once
// The system's own words for an error, at the Windows API's boundary.

#include <string>

namespace media {

// The system's own words for an error code (GetLastError, or an HRESULT), without the line end.
std::string SystemMessage(unsigned long code);

}  // namespace media
