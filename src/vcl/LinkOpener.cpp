/*
 * Opens a link through the platform's opener, unless a test has put its own service in place with
 * SetLinkOpenerService.
 */
#include "vcl/LinkOpener.h"

#include "vcl/Platform.h"
#include "vcl/Service.h"

namespace vcl {
namespace {

ServiceSlot<LinkOpenerService, PlatformLinkOpener> slot;

}  // namespace

void SetLinkOpenerService(LinkOpenerService* service) { slot.Set(service); }

void OpenLink(const std::string& target) { slot.Get().Open(target); }

}  // namespace vcl
