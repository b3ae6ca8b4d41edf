/*
 * EncodeFrame puts a four-byte length before the output of EncodeBody. BodyLength reads that
 * length back from a received header, and DecodeBody splits a body that was read in full into a
 * Message.
 */
#include "handover/Frame.h"

#include "rtl/FilePath.h"

namespace handover {

std::string EncodeBody(const Message& message) {
    std::string body = message.commandLine;
    body += '\0';
    body += message.workingDir;
    // An empty token leaves out the second zero byte, because DecodeBody rejects a second zero
    // byte that is followed by nothing.
    if (!message.activationToken.empty()) {
        body += '\0';
        body += message.activationToken;
    }
    return body;
}

std::string EncodeFrame(const Message& message) {
    const std::string body = EncodeBody(message);
    if (kHeaderSize + body.size() > kFrameLimit) return {};
    std::string frame;
    frame.reserve(kHeaderSize + body.size());
    // Example: a 300-byte body gives the header bytes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((body.size() >> shift) & 0xFF);
    return frame + body;
}

std::optional<std::size_t> BodyLength(const char* header) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < kHeaderSize; ++i) length = (length << 8) | static_cast<unsigned char>(header[i]);
    // A zero length is rejected, because every body holds at least one zero byte.
    if (length == 0 || kHeaderSize + length > kFrameLimit) return std::nullopt;
    return length;
}

std::optional<Message> DecodeBody(const std::string& body) {
    const std::size_t zero = body.find('\0');
    if (zero == std::string::npos) return std::nullopt;
    const std::size_t second = body.find('\0', zero + 1);
    if (second != std::string::npos && body.find('\0', second + 1) != std::string::npos) return std::nullopt;
    // With no second zero byte, second is npos, so the length wraps around and the working folder
    // runs to the end of the body.
    Message message{body.substr(0, zero), body.substr(zero + 1, second - zero - 1), {}};
    if (second != std::string::npos) {
        message.activationToken = body.substr(second + 1);
        if (message.activationToken.empty()) return std::nullopt;
    }
    if (!message.workingDir.empty() && !rtl::IsAbsolutePath(message.workingDir)) return std::nullopt;
    return message;
}

}  // namespace handover
