// "Search" opens the search service's result page for the text of the search
// box, percent-encoded and within 200 characters; the fixed links open their
// targets.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <string>

#include "support/FormFixture.h"
#include "vcl/qt/Widget.h"
#include "web/LinkTargets.h"

namespace {

// The longest search address allowed, counting the whole address, not only the query.
constexpr std::size_t kCap = 200;

class WebLinks : public FormFixture {
protected:
    void Click(TUrlText* label) { QTest::mouseClick(vcl::WidgetOf(label), Qt::LeftButton); }
    // The address that a click on "Search" opens for the text.
    std::string Search(const std::string& text) {
        form->Edit1->SetText(text);
        const std::size_t before = links.opened.size();
        Click(form->UrlText3);
        EXPECT_EQ(links.opened.size(), before + 1);
        return links.opened.empty() ? "" : links.opened.back();
    }
    static std::string Repeat(const std::string& piece, std::size_t times) {
        std::string text;
        while (times--) text += piece;
        return text;
    }
};

TEST_F(WebLinks, UntouchedBoxSearchesForMusic) {
    // With no text set, the box's own default gives the query Music.
    Click(form->UrlText3);
    EXPECT_EQ(links.opened,
              std::vector<std::string>{"https://music-search.example/Search/Search.asp?aff=1024&q=Music"});
}

TEST_F(WebLinks, SearchTextIsPercentEncoded) {
    // The address for an empty query, ending in "&q=", serves as the prefix that every case's
    // encoded query is appended to.
    const std::string base = Search("");
    ASSERT_EQ(base.substr(base.size() - 3), "&q=") << "an empty box is searched all the same";
    const struct {
        const char* text;
        const char* query;
    } cases[] = {
        {"rock & roll", "rock%20%26%20roll"},
        {"AC/DC #1", "AC%2FDC%20%231"},
        {"100% a=b+c?", "100%25%20a%3Db%2Bc%3F"},
        {"Motörhead Björk", "Mot%C3%B6rhead%20Bj%C3%B6rk"},
        {"日本", "%E6%97%A5%E6%9C%AC"},
        {"\xF0\x9F\x8E\xB5", "%F0%9F%8E%B5"},
        {"Az09-._~", "Az09-._~"},
    };
    for (const auto& c : cases) EXPECT_EQ(Search(c.text), base + c.query) << c.text;
}

TEST_F(WebLinks, LongSearchIsCutBetweenCharacters) {
    const std::string base = Search("");
    // The characters left for the encoded query once the fixed part of the address is counted.
    const std::size_t room = kCap - base.size();
    // Each case: one character of the text, its escape, and how many of them fit.
    const struct {
        const char* character;
        const char* encoded;
    } cases[] = {
        {"x", "x"}, {"%", "%25"}, {"é", "%C3%A9"}, {"\xE2\x99\xAB", "%E2%99%AB"}, {"\xF0\x9F\x8E\xB5", "%F0%9F%8E%B5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const std::string encoded = c.encoded;
        const std::string address = Search(Repeat(c.character, 300));
        // Only whole escapes fit. For example, with "é" as "%C3%A9", 6 characters, a room of 140
        // holds 23 escapes, 138 characters; the 2 left over stay empty rather than hold half an
        // escape.
        EXPECT_EQ(address, base + Repeat(encoded, room / encoded.size()));
        EXPECT_LE(address.size(), kCap);
    }
    // A lead character shifts where the escapes end; the cut still falls between two of them.
    const std::string address = Search("ab" + Repeat("é", 100));
    // The two plain letters take 2 of the room first, and the escapes fill the rest in whole
    // sixes.
    EXPECT_EQ(address, base + "ab" + Repeat("%C3%A9", (room - 2) / 6));
    // A query of plain letters exactly as long as the room makes the address exactly kCap long,
    // and nothing is cut from it.
    EXPECT_EQ(Search(Repeat("y", room)).size(), kCap) << "an address of exactly the cap is kept whole";
}

TEST_F(WebLinks, EveryClickIsANewRequest) {
    Click(form->UrlText3);
    Click(form->UrlText3);
    form->Edit1->SetText("Jazz");
    Click(form->UrlText3);
    // Asserted first, because the indexing below needs three entries; the same text clicked twice
    // opens the same address twice.
    ASSERT_EQ(links.opened.size(), 3u);
    EXPECT_EQ(links.opened[0], links.opened[1]);
    EXPECT_EQ(links.opened[2].substr(links.opened[2].size() - 6), "q=Jazz");
}

TEST_F(WebLinks, FixedLinksOpenTheirTargets) {
    const struct {
        TUrlText* TForm1::*field;
        std::string target;
    } cases[] = {
        {&TForm1::UrlText1, web::kBurnLink},
        {&TForm1::UrlText2, web::kDownloadLink},
        {&TForm1::mail, web::kFooterMail},
    };
    for (const auto& c : cases) {
        links.opened.clear();
        // The member pointer picks each fixed label off the form; clearing the list beforehand
        // leaves only this click's address to compare.
        Click((*form).*c.field);
        EXPECT_EQ(links.opened, std::vector<std::string>{c.target});
    }
    // rfind with a starting position of 0 matches only at the start, so this checks that the mail
    // target begins with "mailto:".
    EXPECT_EQ(std::string(web::kFooterMail).rfind("mailto:", 0), 0u);
}

}  // namespace
