/*
 * Turns byte paths into file URLs and back, percent-encoding every byte except unreserved ones and
 * '/', so that a path survives the round trip.
 */
#include "vcl/qt/FileUrl.h"

#include <filesystem>

namespace vcl {

QString FileUrl(const std::string& path) {
    std::string absolute = path;
    std::error_code error;
    // A path not starting with '/' is joined to the working folder and normalised, so "a/../b"
    // from /home becomes /home/b; if that folder can't be read, the path stays relative.
    if (path.empty() || path.front() != '/')
        if (const auto cwd = std::filesystem::current_path(error); !error)
            absolute = (cwd / path).lexically_normal().string();
    return QStringLiteral("file://") +
           QString::fromLatin1(QByteArray(absolute.data(), qsizetype(absolute.size())).toPercentEncoding("/"));
}

std::string LocalFilePath(const QUrl& url) {
    const QString host = url.host();
    if (!url.isValid() || url.scheme() != QStringLiteral("file") || !(host.isEmpty() || host == "localhost")) return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace vcl
