/*
 * Each function works on its own copy, taken by value. A letter moves by the distance between 'a'
 * and 'A', and bytes above 127 are never touched.
 */
#include "rtl/Ascii.h"

namespace rtl {

std::string AsciiUpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string AsciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace rtl
