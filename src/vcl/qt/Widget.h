#pragma once
// The Qt widgets behind the platform layer's forms and controls on Linux, for the layer's own
// Qt files, the Linux desktop glue and the Linux tests.

#include <QWidget>

#include "vcl/Control.h"
#include "vcl/Form.h"

namespace vcl {

inline THandle HandleOf(QWidget* widget) { return reinterpret_cast<THandle>(widget); }
inline QWidget* WidgetOf(THandle handle) { return reinterpret_cast<QWidget*>(handle); }
inline QWidget* WidgetOf(const TControl* control) { return WidgetOf(control->Handle()); }
inline QWidget* WidgetOf(const TForm* form) { return WidgetOf(form->Handle()); }

}  // namespace vcl
