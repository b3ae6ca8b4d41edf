/*
 * Turns a system error code into UTF-8 text, trimmed at its end, or into the code in hex when the
 * system has no words for it.
 */
#include "media/windows/SystemMessage.h"

#include <windows.h>

#include <cstdio>

#include "rtl/windows/WideText.h"

namespace media {

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // On failure FormatMessageW leaves text null and returns 0, so the message starts empty.
    std::wstring message(text ? text : L"", length);
    if (text) LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (!message.empty()) return rtl::Narrow(message);
    char number[32];
    // A code with no text, such as 0x1234, gives "error 0x00001234".
    std::snprintf(number, sizeof number, "error 0x%08lX", code);
    return number;
}

}  // namespace media
