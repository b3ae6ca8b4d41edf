#pragma once
// Case changes of the ASCII letters alone: every other byte, including each byte of a
// multi-byte character, stays as it is, so paths keep their bytes.

#include <string>

namespace rtl {

std::string AsciiUpperCase(std::string text);
std::string AsciiLowerCase(std::string text);

}  // namespace rtl
