/*
 * Builds the keyboard order of a form's controls from their tab positions.
 */
#include "vcl/Form.h"

#include <algorithm>

#include "vcl/Control.h"

namespace vcl {

void TForm::UpdateTabOrder() {
    std::vector<TControl*> ordered;
    for (auto& component : components_)
        if (auto* control = dynamic_cast<TControl*>(component.get()); control && control->TabOrder() >= 0)
            ordered.push_back(control);
    // A stable sort keeps the creation order among equal positions: two controls at position 2
    // stay in the order they were made.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    LinkTabOrder(ordered);
}

}  // namespace vcl
