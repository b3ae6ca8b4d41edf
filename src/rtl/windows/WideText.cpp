/*
 * Converts between the program's UTF-8 and the system's UTF-16. Decode and the two Append
 * overloads do the work for one character at a time. Narrow joins surrogate pairs and writes lone
 * surrogates as they stand. Widen fails on any bad byte, and WidenShown replaces each bad byte
 * with U+FFFD.
 */
#include "rtl/windows/WideText.h"

namespace rtl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void Append(std::string& out, char32_t c) {
    // The byte count follows the value: one byte below 0x80, two below 0x800, three below 0x10000
    // (lone surrogates too), else four; U+00E9 gives C3 A9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void Append(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += wchar_t(c);
    } else {
        // U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
        c -= 0x10000;
        out += wchar_t(0xD800 | (c >> 10));
        out += wchar_t(0xDC00 | (c & 0x3FF));
    }
}

// The character at `pos`, which moves past it; nothing when the bytes there are no
// character (a stray or missing continuation byte, an overlong form, past U+10FFFF).
std::optional<char32_t> Decode(std::string_view text, std::size_t& pos) {
    const unsigned char lead = text[pos];
    int length;
    char32_t c;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // On every failure pos is left where it was, so the caller decides how far to step.
    if (pos + length > text.size()) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = text[pos + i];
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong three- and four-byte forms are caught here, but surrogate values in three-byte form
    // pass, so a lone surrogate that Narrow wrote comes back the same.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF))) return std::nullopt;
    pos += length;
    return c;
}

}  // namespace

std::string Narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        Append(out, c);
    }
    return out;
}

std::optional<std::wstring> Widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = Decode(text, pos);
        // One bad sequence anywhere makes the whole result nothing.
        if (!c) return std::nullopt;
        Append(out, *c);
    }
    return out;
}

std::wstring WidenShown(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = Decode(text, pos);
        // A byte that starts no character is skipped by itself and shown as U+FFFD, and decoding
        // resumes at the next byte.
        if (!c) ++pos;
        Append(out, c.value_or(kReplacement));
    }
    return out;
}

}  // namespace rtl
