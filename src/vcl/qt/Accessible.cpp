/*
 * Lets Qt ask any widget implementing AccessibleWidget for its own interface; for every other
 * object the factory returns null, so Qt keeps looking elsewhere.
 */
#include "vcl/qt/Accessible.h"

#include <QAccessible>

namespace vcl {
namespace {

QAccessibleInterface* MadeByWidget(const QString&, QObject* object) {
    auto* widget = dynamic_cast<AccessibleWidget*>(object);
    return widget ? widget->MakeAccessible() : nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(MadeByWidget); }

}  // namespace vcl
