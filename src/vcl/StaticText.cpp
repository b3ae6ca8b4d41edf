/*
 * Runs a label's click handler when one is set.
 */
#include "vcl/StaticText.h"

namespace vcl {

void TStaticText::Click() {
    if (OnClick) OnClick(this);
}

}  // namespace vcl
