#pragma once
// The program's fixed links: the music search service, the two partner links
// and the footer notice with its mail address, kept together here.

namespace web {

inline constexpr const char* kSearchBase = "https://music-search.example";
inline constexpr const char* kSearchPath = "/Search/Search.asp";
inline constexpr int kAffiliateNumber = 1024;
inline constexpr const char* kBurnLink = "https://dvd-to-cd.example/";
inline constexpr const char* kDownloadLink = "https://unlimited-mp3.example/";
inline constexpr const char* kFooterNotice = "2026 Quilby MP3 Player team";
inline constexpr const char* kFooterMail = "mailto:player@quilby.example";

}  // namespace web
