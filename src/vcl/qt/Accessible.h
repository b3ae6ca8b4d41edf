#pragma once
// The platform layer's widgets in Qt's accessibility: a widget that tells assistive technology
// more than Qt's own interface for its kind (a label that is a button or a link, the check
// list's entries with their ticks) makes its own interface.

class QAccessibleInterface;

namespace vcl {

class AccessibleWidget {
public:
    virtual ~AccessibleWidget() = default;
    // A new interface for this widget, which Qt then owns.
    virtual QAccessibleInterface* MakeAccessible() = 0;
};

// Lets Qt ask the widgets above for their interfaces; called once the QApplication exists, so
// that it is asked before Qt's own interfaces for the widgets' kinds.
void InstallAccessibility();

}  // namespace vcl
