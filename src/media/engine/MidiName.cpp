#include "media/engine/MidiName.h"

#include <algorithm>
#include <cstdint>

namespace media {

namespace {

std::uint32_t Little32(std::string_view b) {
    return std::uint32_t(std::uint8_t(b[0])) | std::uint32_t(std::uint8_t(b[1])) << 8 |
           std::uint32_t(std::uint8_t(b[2])) << 16 | std::uint32_t(std::uint8_t(b[3])) << 24;
}

std::uint32_t Big32(std::string_view b) {
    return std::uint32_t(std::uint8_t(b[0])) << 24 | std::uint32_t(std::uint8_t(b[1])) << 16 |
           std::uint32_t(std::uint8_t(b[2])) << 8 | std::uint32_t(std::uint8_t(b[3]));
}

// The next chunk of a RIFF list or of a Standard MIDI File: its name and its data, cut at the
// end of `data`; false when no whole chunk header is left.
bool NextChunk(std::string_view& data, bool bigEndian, std::string_view& id, std::string_view& body) {
    if (data.size() < 8) return false;
    id = data.substr(0, 4);
    const std::uint64_t size = bigEndian ? Big32(data.substr(4)) : Little32(data.substr(4));
    data.remove_prefix(8);
    body = data.substr(0, std::size_t(std::min<std::uint64_t>(size, data.size())));
    // RIFF chunks are padded to an even length.
    const std::uint64_t step = bigEndian ? size : size + (size & 1);
    data.remove_prefix(std::size_t(std::min<std::uint64_t>(step, data.size())));
    return true;
}

// A variable-length quantity; false when the data ends inside it.
bool Quantity(std::string_view& data, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4 && !data.empty(); ++i) {
        const auto byte = std::uint8_t(data.front());
        data.remove_prefix(1);
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// The first sequence or track name among the events of a track.
std::string TrackName(std::string_view events) {
    std::uint8_t status = 0;
    std::uint32_t delta = 0, length = 0;
    while (Quantity(events, delta) && !events.empty()) {
        if (std::uint8_t(events.front()) & 0x80) {
            status = std::uint8_t(events.front());
            events.remove_prefix(1);
        }
        if (status == 0xFF) {
            if (events.empty()) return {};
            const auto type = std::uint8_t(events.front());
            events.remove_prefix(1);
            if (!Quantity(events, length)) return {};
            const std::string_view text = events.substr(0, std::min<std::size_t>(length, events.size()));
            if (type == 0x03) return std::string(text);
            if (type == 0x2F) return {};
            events.remove_prefix(text.size());
            status = 0;  // meta events do not set a running status
        } else if (status == 0xF0 || status == 0xF7) {
            if (!Quantity(events, length)) return {};
            events.remove_prefix(std::min<std::size_t>(length, events.size()));
            status = 0;
        } else if (status >= 0x80) {
            const std::size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            events.remove_prefix(std::min(data, events.size()));
        } else {
            return {};  // data with no status before it
        }
    }
    return {};
}

std::string SequenceName(std::string_view smf) {
    std::string_view id, body;
    if (!NextChunk(smf, true, id, body) || id != "MThd") return {};
    while (NextChunk(smf, true, id, body))
        if (id == "MTrk") return TrackName(body);
    return {};
}

std::string StripZeros(std::string_view text) {
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::string MidiName(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "RMID") return SequenceName(file);
    std::string_view chunks = file.substr(12), id, body;
    std::string name, sequence;
    while (NextChunk(chunks, false, id, body)) {
        if (id == "data" && sequence.empty()) {
            sequence = SequenceName(body);
        } else if (id == "LIST" && body.size() >= 4 && body.substr(0, 4) == "INFO" && name.empty()) {
            std::string_view items = body.substr(4), item, text;
            while (NextChunk(items, false, item, text))
                if (item == "INAM") name = StripZeros(text);
        }
    }
    return name.empty() ? sequence : name;
}

}  // namespace media
