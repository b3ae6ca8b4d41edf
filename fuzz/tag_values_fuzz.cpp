// Our own code that turns the bytes of tags into what the desktop and the sound take: the
// first byte picks the reader, the rest is the tag's value. Whatever the bytes, the text is
// valid UTF-8 without control characters within its limit, and reading it again changes
// nothing; numbers, gains and peaks stay in their ranges; the gain factor never lets the
// stated peak pass full scale.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "TagChecks.h"
#include "media/engine/MidiName.h"
#include "media/engine/TagValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view value(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            const std::string text = media::TagText(value);
            CheckTagText(text);
            FUZZ_CHECK(media::TagText(text) == text);
            break;
        }
        case 1: {
            const int number = media::TagNumber(value);
            FUZZ_CHECK(number >= 0 && number <= 99999);
            break;
        }
        case 2: {
            const std::size_t half = value.size() / 2;
            const auto gain = media::ReplayGainDb(value.substr(0, half));
            const auto peak = media::ReplayGainPeak(value.substr(half));
            const auto r128 = media::R128GainDb(value.substr(half));
            FUZZ_CHECK(!gain || std::fabs(*gain) <= 64);
            FUZZ_CHECK(!peak || (*peak > 0 && *peak <= 100));
            FUZZ_CHECK(!r128 || std::fabs(*r128) <= 134);
            const float factor = media::GainFactor(gain, peak);
            FUZZ_CHECK(std::isfinite(factor) && factor > 0);
            FUZZ_CHECK(!peak || factor * *peak <= 1.0001 || !gain);
            FUZZ_CHECK(peak || factor <= 1.0001f);
            break;
        }
        case 3:
            CheckTagText(media::TagText(media::MidiName(value)));
            media::ImageExtension(value);
            break;
    }
    return 0;
}
