/*
 * Converts text between UTF-8 and UTF-16 and words system error codes at the Windows API's
 * boundary. Each conversion calls the system twice: once to measure the result, then to fill a
 * string of exactly that size.
 */
#include "media/windows/WideText.h"

#include <windows.h>

#include <cstdio>

namespace media {

std::wstring Wide(const std::string& utf8) {
    // An empty string returns at once instead of asking the system to measure nothing.
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The length keeps the trailing line end; with null text it is 0 and the message is empty.
    std::wstring message(text ? text : L"", length);
    if (text) LocalFree(text);
    // Trims from the end only, so "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (!message.empty()) return Utf8(message);
    char number[32];
    std::snprintf(number, sizeof number, "error 0x%08lX", code);
    return number;
}

}  // namespace media
