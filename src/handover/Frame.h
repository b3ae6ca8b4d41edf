#pragma once
// The message that a second copy of the program sends to the running one: four
// bytes giving the length of the body (most significant byte first), then the
// body: the second copy's command line, a zero byte, and its working folder;
// then, when the launcher gave the second copy an activation token, another zero
// byte and the token. The running copy answers a handled message with the single
// byte 1. Copies from before the token send and take bodies without it.

#include <cstddef>
#include <optional>
#include <string>

namespace handover {

constexpr std::size_t kHeaderSize = 4;
// The largest frame, header included, that a running copy reads.
constexpr std::size_t kFrameLimit = 64 * 1024;
constexpr char kHandled = 1;

struct Message {
    std::string commandLine;
    std::string workingDir;
    // What lets the running copy's window come to the front where the desktop refuses
    // windows that take the focus on their own: the second copy's XDG_ACTIVATION_TOKEN
    // (Wayland) or DESKTOP_STARTUP_ID (X11); empty when it had none.
    std::string activationToken;
};

// The body alone: where the system carries the length itself (a window message on Windows).
std::string EncodeBody(const Message& message);
// The whole frame; empty when the message does not fit within kFrameLimit.
std::string EncodeFrame(const Message& message);
// The body length that a header announces; nothing when no body could fit.
std::optional<std::size_t> BodyLength(const char* header);
// Nothing when the body is malformed: no zero byte or more than two, a working
// folder that is neither empty nor absolute (as the system writes absolute paths),
// or a token that is there but empty.
std::optional<Message> DecodeBody(const std::string& body);

}  // namespace handover
