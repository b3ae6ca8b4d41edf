#pragma once
// Text at the Windows API's boundary: paths and messages are UTF-8 inside the program and
// UTF-16 in the wide API.

#include <string>

namespace media {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The system's own words for an error code (GetLastError, or an HRESULT), without the line end.
std::string SystemMessage(unsigned long code);

}  // namespace media
