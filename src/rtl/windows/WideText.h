#pragma once
// Texts at the boundary to the Windows API: the program keeps UTF-8 inside and the
// system speaks UTF-16. Every name the system can hold round-trips, also one with a lone
// surrogate (written as its three-byte form, as WTF-8 does).

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

std::string Narrow(std::wstring_view text);
// Nothing when the bytes are no UTF-8 (or the three-byte forms of surrogates).
std::optional<std::wstring> Widen(std::string_view text);
// For texts that are shown, not looked up: a byte that is no UTF-8 stands as U+FFFD.
std::wstring WidenShown(std::string_view text);

}  // namespace rtl
