#include "vcl/ProgressBar.h"

#include <algorithm>

namespace vcl {

// A new range takes the position into it, as the position may never stand outside.
void TProgressBar::SetMin(int value) {
    min_ = value;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    Show();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    Show();
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    Show();
}

}  // namespace vcl
