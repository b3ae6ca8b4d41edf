/*
 * Maps TControl's geometry, enabled state, cursor and accessible name directly onto its Qt widget.
 * The control deletes that widget when it is destroyed, and the setters also keep the cursor and
 * name values in the control itself.
 */
#include "vcl/Control.h"

#include <QCursor>

#include "vcl/qt/Widget.h"

namespace vcl {

namespace {

QWidget* W(const TControl* control) { return WidgetOf(control); }

}  // namespace

TControl::TControl(TForm* parent, THandle handle) : handle_(handle), parent_(parent) {
    if (parent) W(this)->setParent(WidgetOf(parent));
    // Shown at once, so the control appears whenever its parent is shown.
    W(this)->show();
}

// Deleting the widget also deletes the Qt children it owns.
TControl::~TControl() { delete W(this); }

void TControl::SetBounds(int left, int top, int width, int height) { W(this)->setGeometry(left, top, width, height); }

int TControl::Left() const { return W(this)->x(); }
int TControl::Top() const { return W(this)->y(); }
int TControl::Width() const { return W(this)->width(); }
int TControl::Height() const { return W(this)->height(); }

bool TControl::Enabled() const { return W(this)->isEnabled(); }
void TControl::SetEnabled(bool enabled) { W(this)->setEnabled(enabled); }

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    // Only crHandPoint has a shape of its own; every other cursor value becomes the arrow.
    W(this)->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TControl::SetAccessibleName(const std::string& name) {
    accessibleName_ = name;
    W(this)->setAccessibleName(QString::fromStdString(name));
}

}  // namespace vcl
