#pragma once
// What every text made from a tag holds to: valid UTF-8, no control character, no blank at
// either end, within the length limit.

#include <string>

#include "Check.h"
#include "media/engine/TagValues.h"

inline void CheckTagText(const std::string& text) {
    FUZZ_CHECK(text.size() <= media::kTagTextLimit);
    FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        FUZZ_CHECK(lead >= 0x20 && lead != 0x7F && !(lead >= 0x80 && lead < 0xC2) && lead <= 0xF4);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        FUZZ_CHECK(i + length <= text.size());
        for (std::size_t k = 1; k < length; ++k) FUZZ_CHECK((static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80);
        if (lead == 0xC2) FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) >= 0xA0);  // no C1 control
        if (lead == 0xE0) FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) >= 0xA0);
        if (lead == 0xED) FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (lead == 0xF0) FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) >= 0x90);
        if (lead == 0xF4) FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) < 0x90);
        i += length;
    }
}
