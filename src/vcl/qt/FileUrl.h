#pragma once
// File URLs and the byte paths they stand for. Every byte of a path that is not
// unreserved in a URL is percent-encoded, so that any path, UTF-8 or not, goes
// out and comes back exactly.

#include <QString>
#include <QUrl>
#include <string>

namespace vcl {

// The file URL of a path; a relative path is taken from the working folder.
QString FileUrl(const std::string& path);

// The path of a local file URL (scheme "file", no host or "localhost"); empty for any other URL.
std::string LocalFilePath(const QUrl& url);

}  // namespace vcl
