/*
 * Stores a control's tab position and asks its form to reorder its controls on each change.
 */
#include "vcl/Control.h"

#include "vcl/Form.h"

namespace vcl {

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (parent_) parent_->UpdateTabOrder();
}

}  // namespace vcl
