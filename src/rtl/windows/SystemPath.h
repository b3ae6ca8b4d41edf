#pragma once
// A UTF-8 path as the wide file functions of Windows take it.

#include <string>

namespace rtl {

// The path in UTF-16. A path too long for the system's classic limit is made full and
// given the "\\?\" form, which lifts that limit. A path that is no UTF-8 raises
// EInOutError with the system's code for an invalid name (123).
std::wstring SystemPath(const std::string& path);

}  // namespace rtl
