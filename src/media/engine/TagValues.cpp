/*
 * Converts raw tag bytes and tag strings into bounded text, numbers and gains, using a few local
 * helpers: a UTF-8 checker that walks one character at a time, a trimmer of spaces and tabs, and a
 * decimal reader that accepts a comma as the point. TagText checks the whole input first, so bytes
 * that are not valid UTF-8 throughout are all read as Latin-1. The ReplayGain and R128 readers
 * yield decibels, which GainFactor turns into one multiplier.
 */
#include "media/engine/TagValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace media {

namespace {

// Bounds past which a gain, a peak or a track number is treated as unreadable rather than clamped.
constexpr double kGainLimitDb = 64;
constexpr double kPeakLimit = 100;
constexpr int kNumberLimit = 99999;
// Where R128 gains aim (EBU R128) and where ReplayGain's do.
constexpr double kR128ToReplayGainDb = 5;

// Only space and tab count as blank; control characters have already become spaces by the time
// TagText trims.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The length of the valid UTF-8 character at the start of `text`; 0 when there is none.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8Length(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

// The character as UTF-8, with control characters (C0, DEL and C1) as a blank.
void AppendCharacter(std::string& out, std::string_view character) {
    // A C1 control (U+0080 to U+009F) is encoded as C2 80 to C2 9F, so a lead of C2 with a second
    // byte below A0 marks one; valid UTF-8 guarantees that second byte exists.
    const auto lead = static_cast<unsigned char>(character[0]);
    const bool control =
        lead < 0x20 || lead == 0x7F || (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
    if (control)
        out += ' ';
    else
        out += character;
}

// A decimal number with a point or a comma, and an optional sign; nothing when `text` holds
// anything else.
std::optional<double> Decimal(std::string_view text) {
    // Builds a copy for from_chars, which takes neither '+' nor ',': "-6,2" becomes "-6.2" and
    // "+1.5" becomes "1.5". A second separator, as in "1,2.3", or any other character gives
    // nothing, and so does a bare "." with no digits.
    std::string number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') number += '-';
        text.remove_prefix(1);
    }
    bool digits = false, point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            number += c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            number += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Stops copying once the output exceeds the limit by 8 bytes, so a huge tag costs little, while
// enough is left to trim and to cut at a character boundary.
std::string TagText(std::string_view bytes) {
    std::string text;
    if (IsUtf8(bytes)) {
        while (!bytes.empty()) {
            const std::size_t length = Utf8Length(bytes);
            AppendCharacter(text, bytes.substr(0, length));
            bytes.remove_prefix(length);
            if (text.size() > kTagTextLimit + 8) break;  // enough to cut from
        }
    } else {
        for (const char c : bytes) {
            const auto latin1 = static_cast<unsigned char>(c);
            // Latin-1 byte to two-byte UTF-8: 0xE9 gives C3 A9, because 0xE9 >> 6 is 3 and 0xE9 &
            // 0x3F is 0x29.
            const char utf8[2] = {char(0xC0 | (latin1 >> 6)), char(0x80 | (latin1 & 0x3F))};
            AppendCharacter(text, latin1 < 0x80 ? std::string_view(&c, 1) : std::string_view(utf8, 2));
            if (text.size() > kTagTextLimit + 8) break;
        }
    }
    std::string_view kept = Trimmed(text);
    if (kept.size() > kTagTextLimit) {
        // If the byte at the limit is a continuation byte, the cut moves back to that character's
        // lead byte and drops the whole character. For example, a three-byte character at bytes
        // 1023 to 1025 leaves 1023 bytes kept.
        std::size_t cut = kTagTextLimit;
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
        kept = Trimmed(kept.substr(0, cut));
    }
    return std::string(kept);
}

void AddTagValue(std::vector<std::string>& values, std::string_view bytes) {
    // The limit is checked before converting, so a full list costs no work; duplicates are
    // compared after conversion, so byte forms that become the same text count once.
    if (values.size() >= kTagValuesLimit) return;
    std::string text = TagText(bytes);
    if (!text.empty() && std::find(values.begin(), values.end(), text) == values.end())
        values.push_back(std::move(text));
}

// from_chars takes no leading '+', so "+7" gives 0, as do "-3", "7a" and an out-of-range
// "999999999999". "07" gives 7, and "7/12" gives 7 because the rest starts with '/'.
int TagNumber(std::string_view text) {
    text = Trimmed(text);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || number < 1 || number > kNumberLimit) return 0;
    const std::string_view rest = Trimmed(text.substr(std::size_t(end - text.data())));
    return rest.empty() || rest.front() == '/' ? number : 0;
}

std::optional<double> ReplayGainDb(std::string_view text) {
    text = Trimmed(text);
    // Only a trailing "dB" in any case is dropped: "-6.20 dB" becomes "-6.20", which gives -6.2.
    // Any other suffix makes Decimal fail.
    if (text.size() >= 2) {
        const std::string_view unit = text.substr(text.size() - 2);
        if ((unit[0] == 'd' || unit[0] == 'D') && (unit[1] == 'b' || unit[1] == 'B'))
            text = Trimmed(text.substr(0, text.size() - 2));
    }
    const std::optional<double> gain = Decimal(text);
    if (!gain || std::fabs(*gain) > kGainLimitDb) return std::nullopt;
    return gain;
}

std::optional<double> ReplayGainPeak(std::string_view text) {
    const std::optional<double> peak = Decimal(Trimmed(text));
    // Zero and negative peaks are rejected, since GainFactor divides by the peak.
    if (!peak || !(*peak > 0) || *peak > kPeakLimit) return std::nullopt;
    return peak;
}

std::optional<double> R128GainDb(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int steps = 0;
    // Whole numbers only, in the signed 16-bit range. For example, "-1280" gives -5 + 5 = 0 dB,
    // and "+256" gives 1 + 5 = 6 dB.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
    if (error != std::errc() || end != text.data() + text.size() || steps < -32768 || steps > 32767)
        return std::nullopt;
    return steps / 256.0 + kR128ToReplayGainDb;
}

float GainFactor(std::optional<double> gainDb, std::optional<double> peak) {
    if (!gainDb) return 1;
    // With gain -6 dB and peak 0.988, the factor is min(0.501, 1.012) = 0.501. With +6 dB and peak
    // 0.8, it is min(1.995, 1.25) = 1.25. Without a peak the cap is 1.0.
    return float(std::min(std::pow(10.0, *gainDb / 20), peak ? 1 / *peak : 1.0));
}

std::string ImageExtension(std::string_view bytes) {
    // Each test checks the length first, so bytes too short for a signature never match. For WebP,
    // "RIFF" is at offset 0 and "WEBP" at offset 8, past the four size bytes.
    const auto starts = [&](std::string_view magic, std::size_t at = 0) {
        return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
    };
    if (starts("\xFF\xD8\xFF")) return "jpg";
    if (starts("\x89PNG\r\n\x1A\n")) return "png";
    if (starts("GIF87a") || starts("GIF89a")) return "gif";
    if (starts("RIFF") && starts("WEBP", 8)) return "webp";
    return {};
}

}  // namespace media
