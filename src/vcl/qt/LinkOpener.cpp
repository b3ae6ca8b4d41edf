/*
 * Gives the platform's link opener, one static object that hands each target, read as a URL, to
 * the desktop's default handler.
 */
#include <QDesktopServices>
#include <QUrl>

#include "vcl/Platform.h"

namespace vcl {
namespace {

class DesktopOpener : public LinkOpenerService {
public:
    void Open(const std::string& target) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(target))); }
};

}  // namespace

LinkOpenerService& PlatformLinkOpener() {
    static DesktopOpener opener;
    return opener;
}

}  // namespace vcl
