#include "vcl/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

#include "vcl/qt/Palette.h"
#include "vcl/qt/Widget.h"

namespace vcl {

TProgressBar::TProgressBar(TForm* parent) : TControl(parent, HandleOf(new QProgressBar)) {
    static_cast<QProgressBar*>(WidgetOf(this))->setTextVisible(false);
    Show();
}

void TProgressBar::SetBarColor(TColor color) {
    barColor_ = color;
    SetWidgetColor(WidgetOf(this), QPalette::Highlight, color);
}

void TProgressBar::Show() {
    // An empty range would make the bar show a busy animation; it shows an empty bar instead.
    auto* bar = static_cast<QProgressBar*>(WidgetOf(this));
    const int high = std::max(max_, min_ + 1);
    bar->setRange(min_, high);
    bar->setValue(max_ > min_ ? std::clamp(position_, min_, max_) : min_);
}

}  // namespace vcl
