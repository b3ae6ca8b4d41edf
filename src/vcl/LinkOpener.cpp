#include "vcl/LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "vcl/Service.h"

namespace vcl {
namespace {

class DesktopOpener : public LinkOpenerService {
public:
    void Open(const std::string& target) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(target))); }
};

ServiceSlot<LinkOpenerService, DesktopOpener> slot;

}  // namespace

void SetLinkOpenerService(LinkOpenerService* service) { slot.Set(service); }

void OpenLink(const std::string& target) { slot.Get().Open(target); }

}  // namespace vcl
