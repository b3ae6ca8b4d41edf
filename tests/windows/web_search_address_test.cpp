// The search address from what a Windows edit box holds: its UTF-16 text, made UTF-8 at the
// boundary, is percent-encoded character by character and cut between characters.

#include <gtest/gtest.h>

#include "rtl/windows/WideText.h"
#include "web/SearchAddress.h"

namespace {

TEST(WindowsSearchAddress, TheBoxsTextIsEncodedAsUtf8) {
    const std::string base = web::SearchAddress("");
    const struct {
        const wchar_t* typed;
        const char* query;
    } cases[] = {
        {L"Mot\u00f6rhead & AC/DC", "Mot%C3%B6rhead%20%26%20AC%2FDC"},
        {L"\u65e5\u672c \U0001F3B5", "%E6%97%A5%E6%9C%AC%20%F0%9F%8E%B5"},
    };
    for (const auto& c : cases) EXPECT_EQ(web::SearchAddress(rtl::Narrow(c.typed)), base + c.query);
    // Characters beyond the basic plane are two UTF-16 units but one character: never cut inside.
    std::wstring typed(100, L'x');
    for (int i = 0; i < 50; ++i) typed += L"\U0001F3B5";
    const std::string address = web::SearchAddress(rtl::Narrow(typed));
    EXPECT_LE(address.size(), web::kMaxAddressLength);
    EXPECT_GT(address.size(), base.size() + 100);
    EXPECT_EQ((address.size() - base.size() - 100) % 12, 0u) << address;
}

}  // namespace
