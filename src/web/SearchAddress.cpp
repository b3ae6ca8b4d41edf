/*
 * Builds the search result address from the base, the path, the affiliate number and the search
 * text. The text is percent-encoded byte by byte in groups, so all the bytes of one UTF-8
 * character are appended together or not at all.
 */
#include "web/SearchAddress.h"

#include "web/LinkTargets.h"

namespace web {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// True for a UTF-8 continuation byte (10xxxxxx). Such a byte joins the group of the lead byte
// before it, so "é" (C3 A9) becomes the single group "%C3%A9".
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string SearchAddress(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = std::string(kSearchBase) + kSearchPath + "?aff=" + std::to_string(kAffiliateNumber) + "&q=";
    std::size_t i = 0;
    while (i < text.size()) {
        std::string encoded;
        do {
            const unsigned char c = text[i++];
            if (Unreserved(c)) {
                encoded += char(c);
            } else {
                encoded += '%';
                encoded += kHex[c >> 4];
                encoded += kHex[c & 0xF];
            }
        } while (i < text.size() && Continuation(text[i]));
        // The first group that would pass the limit ends the address, and the rest of the text is
        // dropped.
        if (address.size() + encoded.size() > kMaxAddressLength) break;
        address += encoded;
    }
    return address;
}

}  // namespace web
